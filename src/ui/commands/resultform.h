// The result window of an update or a collation change: the outcome
// message and every record of the execution log that carries an error or
// a message, with the export of that list to an Excel workbook.
#pragma once

#include "update/logmessages.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace zemra::db {
class TSQLSaver;
}

namespace zemra::ui {

class TZemra_Prompter;

// The listed records as a table: Type, Time, Duration, Text and the
// record's whole text (hidden in the window, exported).
class TZemra_LogMessagesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColType, ColTime, ColDuration, ColText, ColCommand, ColumnCount };

    explicit TZemra_LogMessagesModel(QList<update::TZemra_LogMessage> AMessages, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<update::TZemra_LogMessage> &messages() const { return m_messages; }

private:
    QList<update::TZemra_LogMessage> m_messages;
};

class TResultForm : public QDialog
{
    Q_OBJECT
public:
    // Filled from the message (or "Some Error Occurred." when it is empty)
    // and the log's records; not shown yet.
    TResultForm(const QString &AProcessResult, const db::TSQLSaver &ASQLSaver, TZemra_Prompter &APrompter,
                QWidget *parent = nullptr);
    ~TResultForm() override;

    // Creates the window, fills it and shows it modally; the caller keeps it.
    static std::unique_ptr<TResultForm> Show(const QString &AProcessResult, const db::TSQLSaver &ASQLSaver,
                                             TZemra_Prompter &APrompter, QWidget *parent = nullptr);
    // Shows the window modally again.
    void Show();

    // Proposed export name: Messages_yyyymmdd_hhmm.xlsx.
    static QString MessagesFileName(const QDateTime &AAt);

    QString resultText() const;
    const TZemra_LogMessagesModel &messages() const { return *m_model; }
    QTableView *grid() const { return Msg_V; }

    // The clock of the proposed name; tests set it.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

public slots:
    // Asks for a file and writes the messages; the button is disabled
    // meanwhile. "Result messages saved as ..." only once the file exists.
    void Save_KClick();
    // The selected rows as tab-separated lines on the clipboard.
    void copySelection();

private:
    TZemra_Prompter &m_prompter;
    std::unique_ptr<TZemra_LogMessagesModel> m_model;
    QLabel *Result_C = nullptr;
    QTableView *Msg_V = nullptr;
    QPushButton *Save_K = nullptr;
};

} // namespace zemra::ui
