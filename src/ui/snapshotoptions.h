// The option list of Save Snapshot: save the whole tree, or only the rows
// that pass the grid's filter and/or only the selected rows.
#pragma once

#include <QListWidget>

namespace zemra::ui {

class TZemra_SnapshotOptions : public QListWidget
{
    Q_OBJECT
public:
    enum Option { All = 0, Filtered = 1, Selected = 2 };

    explicit TZemra_SnapshotOptions(QWidget *parent = nullptr);

    bool isChecked(Option option) const;
    // Sets one check as a click would and keeps the list consistent.
    void setChecked(Option option, bool checked);
    bool isOptionEnabled(Option option) const;

    // Whether the user may uncheck "All". Saving a part of the tree needs
    // the object grid; without it "All" stays the only choice.
    void setPartialSaveAvailable(bool available);
    bool isPartialSaveAvailable() const { return m_partialAvailable; }

private:
    QListWidgetItem *entry(Option option) const { return item(option); }
    void setOptionEnabled(Option option, bool enabled);
    void setCheckQuietly(Option option, bool checked);
    void onItemChanged(QListWidgetItem *changed);

    bool m_checks[3] = {true, false, false};
    bool m_partialAvailable = false;
    bool m_adjusting = false;
};

} // namespace zemra::ui
