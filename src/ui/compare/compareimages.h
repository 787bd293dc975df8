// The images of the compare panel, drawn in code so that they scale:
// 0 to 4 the line values (0 equal: none; 1 placeholder; 3 own line; 4
// changed; 2 unused by the lists), 5 condensed view, 6 line numbers,
// 7 previous change, 8 next change; and the two glyphs of each small
// area button.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace zemra::ui {

QPixmap CompareImage(int index, int size, qreal dpr = 1.0);
QIcon CompareIcon(int index);

// The show-change-script button: 0 both areas shown, 1 one area shown.
QIcon ShowChangeScriptIcon(int glyph);
// The change-script height button: 0 grown, 1 collapsed (image 1 restores).
QIcon ChangeScriptHeightIcon(int glyph);

} // namespace zemra::ui
