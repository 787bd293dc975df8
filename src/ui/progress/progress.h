// TProgress: the progress window of long operations, with its gauge, the
// step's item and names, and the "Stop Process" button with its Yes/No
// confirmation.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_ItemClass;
}

namespace zemra::ui {

class TProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TProgress(QWidget *parent = nullptr);
    ~TProgress() override;

    // The window enabled again when the user closes this one.
    QWidget *BaseForm() const { return m_baseForm; }
    void SetBaseForm(QWidget *form) { m_baseForm = form; }

    // Title, gauge 0 of ACount, stop flag cleared.
    void ResetGauge(const QString &ActionTitle, int ACount);
    // Shows one step; the window is shown (not modally) when hidden.
    void BetweenProcess(const QString &ActionTitle, model::TZemra_BaseItem *Sender, const model::TZemra_ItemClass *AType,
                        const QString &ASchema, const QStringList &ANames, int AProcessedCount);
    bool StopProcess() const { return m_stopProcess; }
    // Hides the window at the end of an operation; unlike a close by the
    // user this asks nothing to stop.
    void Finish();

    // What the window shows, for tests.
    QString actionText() const;
    QString typeText() const;
    QString ownerText() const;
    QString namesText() const;
    QString countText() const;
    int gaugeValue() const;
    int gaugeMaximum() const;
    bool isConfirmationShown() const;

    QPushButton *StopProcess_K = nullptr;
    QPushButton *Yes_K = nullptr;
    QPushButton *No_K = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

private:
    void askToStop();
    void answerNo();
    void answerYes();
    void showCount();

    bool m_stopProcess = false;
    bool m_closingByProgram = false;
    QPointer<QWidget> m_baseForm;
    QLabel *Action_C = nullptr;
    QProgressBar *Gauge = nullptr;
    QLabel *Count_C = nullptr;
    QLabel *Type_E = nullptr;
    QLabel *Owner_E = nullptr;
    QLabel *Names_E = nullptr;
    QWidget *StopProcess_P = nullptr;
};

} // namespace zemra::ui
