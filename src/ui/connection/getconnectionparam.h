// The connection dialog: server, login and database, checked by a test
// connection, remembered in the settings file (passwords in the secret
// store), with the history list and the recent servers and databases.
#pragma once

#include "connections/connectionparam.h"
#include "connections/history.h"
#include "connections/remembered.h"
#include "connections/servercheck.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace zemra::ui {

class TZemra_ButtonEdit;
class TZemra_Prompter;

// One entry of the dialog's pop-up menu.
struct TZemra_MenuEntry
{
    QString Text; // "-" for a separator
    bool Checked = false;
    bool Enabled = true;
    bool operator==(const TZemra_MenuEntry &) const = default;
};

class TZemra_GetConnectionParam : public QDialog
{
    Q_OBJECT
public:
    // Reads the last entry and the history from the store.
    TZemra_GetConnectionParam(TZemra_Prompter &prompter, connections::ConnectionStore &store,
                              connections::SecretStore &secrets, QWidget *parent = nullptr);
    ~TZemra_GetConnectionParam() override;

    // The dialog as the main window uses it, over the program's settings
    // file and secret store, shown through the prompter. True when the
    // user accepted; then `param` holds the connection.
    static bool Get(connections::TZemra_ConnectionParam &param, bool AForceExisting,
                    const QString &AConnectionString, TZemra_Prompter &prompter, QWidget *parent = nullptr);
    static bool Get(connections::TZemra_ConnectionParam &param, bool AForceExisting, bool AWinAuthenticate,
                    const QString &AServerName, const QString &ADatabaseName, const QString &AUserName,
                    const QString &AUserPassword, TZemra_Prompter &prompter, QWidget *parent = nullptr);
    // After acceptance: the connection into the record.
    void ApplyTo(connections::TZemra_ConnectionParam &param) const;

    bool ForceExisting() const { return FForceExisting; }
    void SetForceExisting(bool value) { FForceExisting = value; }
    // The string taken as a whole; empty once a field was edited.
    const QString &ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString &Value);
    // Fills the fields (provider "SQLOLEDB.1") as a caller's values.
    void SetFields(bool AWinAuthenticate, const QString &AServerName, const QString &ADatabaseName,
                   const QString &AUserName, const QString &AUserPassword);
    connections::ConnectionFields Fields() const;

    // The three checks and a test connection; a failure is shown, and the
    // field focused when AFocus.
    bool IsValid(bool AFocus);
    static QString GetHistoryKey() { return connections::kConnectionHistoryKey; }
    // Deletes the remembered entry of a history row.
    void HistoryOnDelete(connections::THistoryItem *Item, bool &CanDelete);

    // The recent-servers and recent-databases menus: three age groups (0,
    // 1 to 7, 8 and more days) split by two separators, each in text order.
    static QList<TZemra_MenuEntry> RecentMenuEntries(const QList<connections::THistoryValue> &values,
                                                     const QString &current);
    // The server's databases: user ones, then a separator and the system ones.
    static QList<TZemra_MenuEntry> ServerMenuEntries(const QList<connections::ServerDatabase> &databases,
                                                     const QString &current);

    // The editor of a connection string; true with the edited string on OK.
    using StringEditor = std::function<bool(QWidget *parent, QString &connectionString)>;
    void setStringEditor(StringEditor editor) { m_stringEditor = std::move(editor); }

    // Controls.
    QGroupBox *Connection_P = nullptr;
    TZemra_ButtonEdit *Server_E = nullptr;
    QCheckBox *WinNT_E = nullptr;
    QLabel *WinNTHint_C = nullptr;
    QLineEdit *Provider_E = nullptr;
    QLineEdit *UserId_E = nullptr;
    QLineEdit *Password_E = nullptr;
    QToolButton *ShowPass_K = nullptr;
    TZemra_ButtonEdit *Database_E = nullptr;
    QToolButton *History_K = nullptr;
    QPushButton *Next_K = nullptr;
    QMenu *Menu = nullptr;

public slots:
    void Next_KClick();
    void History_KClick();
    void ShowPass_KClick();
    void RecentServers();
    void RecentDatabases();
    void ServerDatabasesMenu();
    void EditConnectionString();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void buildWindow();
    void fieldEdited();
    void updateLoginFields();
    void readPasswordOf(const connections::ConnectionEntry &entry);
    void showMenu(const QList<TZemra_MenuEntry> &entries, QWidget *field, QLineEdit *target);
    void showFailure(const QString &message);
    QString withoutPassword(const QString &message) const;
    // Runs a trip to the server with the database field's buttons off.
    bool runBusy(const std::function<void()> &work);
    // The databases of the chosen server (read through its master database);
    // false when the trip failed (the failure shown).
    bool readServerDatabases(QList<connections::ServerDatabase> &oDatabases);

    TZemra_Prompter &m_prompter;
    connections::ConnectionStore &m_store;
    connections::SecretStore &m_secrets;
    StringEditor m_stringEditor;
    bool FForceExisting = true;
    QString FConnectionString;
    bool FBatchSet = false;
    bool m_busy = false;
    // The password field was set by the user or a caller since the
    // dialog asked the secret store.
    int m_passwordRequest = 0;
};

} // namespace zemra::ui
