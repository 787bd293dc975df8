// The progress window: gauge, step texts and the stop confirmation.
#include "ui/progress/progress.h"

#include "model/baseitem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace zemra::ui {

namespace {

// Top alignment keeps a caption level with the first line of a value that wraps, such as the
// names.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return l;
}

} // namespace

// Builds the dialog without showing it; BetweenProcess() shows it at the first step. It is not
// modal, so it does not block other windows by itself.
TProgress::TProgress(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Progress"));
    setMinimumSize(500, 200);
    setModal(false);

    auto *column = new QVBoxLayout(this);
    Action_C = new QLabel(this);
    Action_C->setObjectName(QStringLiteral("Action_C"));
    QFont bold = Action_C->font();
    bold.setBold(true);
    Action_C->setFont(bold);
    Action_C->setWordWrap(true);
    column->addWidget(Action_C);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    QLabel *done = caption(QStringLiteral("Done:"), this);
    done->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(done, 0, 0);
    auto *gaugeRow = new QHBoxLayout;
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setTextVisible(false);
    // An empty range makes QProgressBar show a busy indicator until a count is known.
    Gauge->setRange(0, 0);
    {
        QPalette p = Gauge->palette();
        p.setColor(QPalette::Highlight, QColor(0, 0, 0x80));
        Gauge->setPalette(p);
    }
    gaugeRow->addWidget(Gauge, 1);
    Count_C = new QLabel(this);
    Count_C->setObjectName(QStringLiteral("Count_C"));
    Count_C->setMinimumWidth(90);
    Count_C->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gaugeRow->addWidget(Count_C);
    grid->addLayout(gaugeRow, 0, 1);
    grid->addWidget(caption(QStringLiteral("Type:"), this), 1, 0);
    Type_E = new QLabel(this);
    Type_E->setObjectName(QStringLiteral("Type_E"));
    grid->addWidget(Type_E, 1, 1);
    grid->addWidget(caption(QStringLiteral("Owner:"), this), 2, 0);
    Owner_E = new QLabel(this);
    Owner_E->setObjectName(QStringLiteral("Owner_E"));
    grid->addWidget(Owner_E, 2, 1);
    grid->addWidget(caption(QStringLiteral("Names:"), this), 3, 0);
    Names_E = new QLabel(this);
    Names_E->setObjectName(QStringLiteral("Names_E"));
    Names_E->setWordWrap(true);
    Names_E->setEnabled(false);
    Names_E->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Names_E->setTextInteractionFlags(Qt::NoTextInteraction);
    grid->addWidget(Names_E, 3, 1);
    grid->setRowStretch(3, 1);
    column->addLayout(grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    StopProcess_P = new QWidget(this);
    StopProcess_P->setObjectName(QStringLiteral("StopProcess_P"));
    auto *confirm = new QHBoxLayout(StopProcess_P);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->addWidget(new QLabel(QStringLiteral("Do you really want to stop process?"), StopProcess_P));
    Yes_K = new QPushButton(QStringLiteral("Yes"), StopProcess_P);
    Yes_K->setObjectName(QStringLiteral("Yes_K"));
    No_K = new QPushButton(QStringLiteral("No"), StopProcess_P);
    No_K->setObjectName(QStringLiteral("No_K"));
    confirm->addWidget(Yes_K);
    confirm->addWidget(No_K);
    StopProcess_P->hide();
    buttons->addWidget(StopProcess_P);
    StopProcess_K = new QPushButton(QStringLiteral("Stop Process"), this);
    StopProcess_K->setObjectName(QStringLiteral("StopProcess_K"));
    // Keeps Enter in the dialog from pressing the stop button by default.
    StopProcess_K->setAutoDefault(false);
    buttons->addWidget(StopProcess_K);
    column->addLayout(buttons);

    connect(StopProcess_K, &QPushButton::clicked, this, &TProgress::askToStop);
    connect(No_K, &QPushButton::clicked, this, &TProgress::answerNo);
    connect(Yes_K, &QPushButton::clicked, this, &TProgress::answerYes);
}

TProgress::~TProgress() = default;

// Starts an operation: clears the stop request of the previous one and puts the confirmation away.
// An ACount of 0 or less gives the range 0 to 0, which shows as busy. The range is set before the
// value because QProgressBar ignores a value outside its range.
void TProgress::ResetGauge(const QString &ActionTitle, int ACount)
{
    Action_C->setText(ActionTitle);
    Gauge->setRange(0, std::max(0, ACount));
    Gauge->setValue(0);
    m_stopProcess = false;
    StopProcess_P->hide();
    StopProcess_K->setEnabled(true);
    showCount();
}

// Reports one step. An empty ActionTitle keeps the title already shown, while type, owner and
// names are replaced each time, even by empty texts. AType and Sender may both be null, which
// leaves the type empty.
void TProgress::BetweenProcess(const QString &ActionTitle, model::TZemra_BaseItem *Sender,
                               const model::TZemra_ItemClass *AType, const QString &ASchema, const QStringList &ANames,
                               int AProcessedCount)
{
    if (!ActionTitle.isEmpty())
        Action_C->setText(ActionTitle);
    // A count past the maximum stretches the gauge rather than leaving it stuck.
    if (AProcessedCount > Gauge->maximum())
        Gauge->setMaximum(AProcessedCount);
    // The maximum had to be raised first, or the bar would ignore the value. After ResetGauge with
    // 10, a count of 12 gives the range 0 to 12 and the text "12/12".
    Gauge->setValue(std::max(0, AProcessedCount));
    // The class being read names the step better than the database that reads it.
    const model::TZemra_ItemClass *cls = AType ? AType : (Sender ? Sender->ClassType() : nullptr);
    Type_E->setText(cls ? cls->Name() : QString());
    Owner_E->setText(ASchema);
    Names_E->setText(model::TZemra_BaseItem::ArrToStr(ANames, false));
    showCount();
    // Also true after the user has closed the window, so a further step brings it back.
    if (!isVisible()) {
        if (m_baseForm) {
            // Forces the native window to be created, since windowHandle() is null before that.
            // The transient parent, set before show(), keeps the dialog above the main window.
            winId();
            if (QWindow *own = windowHandle(); own && m_baseForm->window()->windowHandle())
                own->setTransientParent(m_baseForm->window()->windowHandle());
        }
        show();
    }
}

// Ends the operation from the program's side. The flag is raised around close(), which runs
// closeEvent() before it returns, so this close is not taken for a stop request. m_stopProcess is
// left alone: a stop asked for earlier stays set until the next ResetGauge().
void TProgress::Finish()
{
    m_closingByProgram = true;
    StopProcess_P->hide();
    StopProcess_K->setEnabled(true);
    close();
    m_closingByProgram = false;
}

void TProgress::showCount()
{
    // A reset QProgressBar reports its minimum minus one, here -1, which is shown as 0.
    Count_C->setText(QStringLiteral("%1/%2").arg(Gauge->value() < 0 ? 0 : Gauge->value()).arg(Gauge->maximum()));
}

// Only asks: m_stopProcess stays unchanged until Yes is pressed or the window is closed. Focus
// goes to No, so a stray key press does not confirm the stop.
void TProgress::askToStop()
{
    StopProcess_K->setEnabled(false);
    StopProcess_P->show();
    No_K->setFocus();
}

void TProgress::answerNo()
{
    StopProcess_P->hide();
    StopProcess_K->setEnabled(true);
}

// Sets the stop request, then closes through closeEvent(), which also enables m_baseForm again.
// Nothing is interrupted here; the flag only records the request.
void TProgress::answerYes()
{
    StopProcess_P->hide();
    StopProcess_K->setEnabled(true);
    m_stopProcess = true;
    close();
}

// Reached from the title bar, Escape, the Yes button and Finish(). All but Finish() count as the
// user's wish to stop.
void TProgress::closeEvent(QCloseEvent *event)
{
    if (!m_closingByProgram) {
        // The user closed the window: the operation is asked to stop.
        m_stopProcess = true;
        // Gives the main form back to the user at once, without waiting for Finish().
        if (m_baseForm)
            m_baseForm->setEnabled(true);
    }
    // Not QDialog's handler: it closes through reject(), which closes again
    // from inside this close, and then refuses the close.
    event->accept();
}

// Going through close() brings Escape to closeEvent(), so it sets the stop request too.
void TProgress::reject()
{
    // Escape closes the window as the title-bar button does.
    close();
}

void TProgress::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Clearing the state below raises another WindowStateChange, but without the minimized bit, so
    // this branch is not entered again.
    if (windowState() & Qt::WindowMinimized) {
        // Minimising the progress minimises the program; the window itself
        // comes back as it was.
        if (m_baseForm)
            m_baseForm->window()->showMinimized();
        // Runs from the event loop once this change has been handled. Only the minimized bit is
        // cleared, so a maximized window stays maximized.
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
    }
}

QString TProgress::actionText() const { return Action_C->text(); }
QString TProgress::typeText() const { return Type_E->text(); }
QString TProgress::ownerText() const { return Owner_E->text(); }
QString TProgress::namesText() const { return Names_E->text(); }
QString TProgress::countText() const { return Count_C->text(); }
int TProgress::gaugeValue() const { return Gauge->value(); }
int TProgress::gaugeMaximum() const { return Gauge->maximum(); }
// isHidden() looks at the strip's own state. isVisible() would also be false whenever the dialog
// itself is not shown.
bool TProgress::isConfirmationShown() const { return !StopProcess_P->isHidden(); }

} // namespace zemra::ui
