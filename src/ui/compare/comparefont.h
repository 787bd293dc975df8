// The fixed-pitch font of the compare lists and the single-line texts.
#pragma once

#include <QFont>

namespace zemra::ui {

inline QFont CompareFont()
{
    QFont f(QStringLiteral("Courier New"), 8);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

} // namespace zemra::ui
