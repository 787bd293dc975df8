// Consistency of the Save Snapshot options: "All" excludes the other two;
// without "All" at least one of them stays checked.
#include "ui/snapshotoptions.h"

namespace zemra::ui {

TZemra_SnapshotOptions::TZemra_SnapshotOptions(QWidget *parent) : QListWidget(parent)
{
    const QString texts[] = {QStringLiteral("All"), QStringLiteral("Filtered"),
                             QStringLiteral("Selected (without regard to Filter)")};
    for (const QString &t : texts) {
        auto *it = new QListWidgetItem(t, this);
        it->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        it->setCheckState(Qt::Unchecked);
    }
    // These calls bring the rows in line with the starting values of m_checks, which are true,
    // false, false.
    entry(All)->setCheckState(Qt::Checked);
    setOptionEnabled(Filtered, false);
    setOptionEnabled(Selected, false);
    setPartialSaveAvailable(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three rows high.
    setFixedHeight(sizeHintForRow(0) * 3 + 2 * frameWidth());
    // Connected last, so that the checks set above do not run onItemChanged while the list is
    // being built.
    connect(this, &QListWidget::itemChanged, this, &TZemra_SnapshotOptions::onItemChanged);
}

bool TZemra_SnapshotOptions::isChecked(Option option) const
{
    // The answer comes from m_checks, which onItemChanged and setCheckQuietly keep in step with
    // the rows.
    return m_checks[option];
}

bool TZemra_SnapshotOptions::isOptionEnabled(Option option) const
{
    return entry(option)->flags().testFlag(Qt::ItemIsEnabled);
}

void TZemra_SnapshotOptions::setChecked(Option option, bool checked)
{
    // Goes through itemChanged on purpose: onItemChanged then adjusts the other rows as it does
    // after a click.
    entry(option)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TZemra_SnapshotOptions::setPartialSaveAvailable(bool available)
{
    m_partialAvailable = available;
    QListWidgetItem *all = entry(All);
    Qt::ItemFlags f = all->flags();
    f.setFlag(Qt::ItemIsUserCheckable, available);
    // Only the user's click is taken away; setChecked can still change the row from code.
    m_adjusting = true;
    all->setFlags(f);
    m_adjusting = false;
}

void TZemra_SnapshotOptions::setOptionEnabled(Option option, bool enabled)
{
    QListWidgetItem *it = entry(option);
    Qt::ItemFlags f = it->flags();
    f.setFlag(Qt::ItemIsEnabled, enabled);
    // The former value is put back rather than false, so a caller that is already adjusting stays
    // protected.
    const bool was = m_adjusting;
    m_adjusting = true;
    it->setFlags(f);
    m_adjusting = was;
}

void TZemra_SnapshotOptions::setCheckQuietly(Option option, bool checked)
{
    const bool was = m_adjusting;
    m_adjusting = true;
    entry(option)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_checks[option] = checked;
    m_adjusting = was;
}

void TZemra_SnapshotOptions::onItemChanged(QListWidgetItem *changed)
{
    if (m_adjusting)
        return;
    const Option option = static_cast<Option>(row(changed));
    const bool checked = changed->checkState() == Qt::Checked;
    if (checked == m_checks[option])
        return; // a change of text or flags, not of the check
    m_checks[option] = checked;

    // Unchecking "All" turns the checks from true, false, false into false, true, true, and both
    // part rows become enabled. Checking it again reverses that.
    if (option == All) {
        // Without "All" both part options apply; with it neither does.
        setCheckQuietly(Filtered, !checked);
        setCheckQuietly(Selected, !checked);
        setOptionEnabled(Filtered, !checked);
        setOptionEnabled(Selected, !checked);
        return;
    }
    const Option other = option == Filtered ? Selected : Filtered;
    // With only Filtered checked, unchecking it checks Selected, so the list does not end up with
    // no choice at all.
    if (!checked && !m_checks[other] && !m_checks[All])
        setCheckQuietly(other, true);
}

} // namespace zemra::ui
