// The connection dialog.
#include "ui/connection/getconnectionparam.h"

#include "ui/connection/buttonedit.h"
#include "ui/connection/connectionstringeditor.h"
#include "ui/connection/historyviewer.h"
#include "ui/prompter.h"

#include "connections/history.h"
#include "db/connstring.h"
#include "db/dberror.h"
#include "model/database.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zemra::ui {

using namespace zemra::connections;

namespace {

// Both lists follow the column order of the row that Next_KClick adds: login kind, provider, user,
// password, server, database, string, time.
const QStringList kCaptions{"WinNT", "Provider", "User Id", "Password", "Server", "Database", "Connection", "Time"};
// Pairs with kCaptions by position, so a column added to one list needs its flag here. User Id,
// Password, WinNT and Time stay out of view, though the row still carries them for History_KClick.
const QList<bool> kVisibles{false, true, false, false, true, true, true, false};
// Grid columns of the history: text i is column i + 1.
constexpr int kServerColumn = chServer + 1;
constexpr int kDatabaseColumn = chDatabase + 1;
constexpr int kTimeColumn = chTime + 1;
// How long acceptance waits for the secret store to take a password.
constexpr int kSecretWriteWait = 20000;

// Shared by all dialogs of the process, so the notice in Next_KClick appears at most once per run.
bool g_toldNotRemembered = false;

// The password is deliberately not read through this: Fields() takes it untrimmed, as blanks at
// its ends may belong to it.
QString Trimmed(const QLineEdit *e) { return e->text().trimmed(); }

} // namespace

// Fills the fields from the last remembered connection. The string goes in first and the entry's
// own fields after it, so the entry's values win. Those later setText calls run outside a batch,
// so a value that differs from what the string gave clears FConnectionString through fieldEdited.
// The string therefore survives only while it agrees with the fields. The password is asked for
// last and may arrive later.
TZemra_GetConnectionParam::TZemra_GetConnectionParam(TZemra_Prompter &prompter, ConnectionStore &store,
                                                     SecretStore &secrets, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_store(store), m_secrets(secrets)
{
    // The default editor; setStringEditor can replace it, and EditConnectionString calls whichever
    // is set.
    m_stringEditor = [this](QWidget *p, QString &cs) { return TZemra_ConnectionStringEditor::Edit(p, cs, m_prompter); };
    buildWindow();

    const ConnectionEntry last = m_store.ReadIndex(m_store.LastIdx());
    SetConnectionString(last.ConnectionString);
    Provider_E->setText(last.Provider);
    WinNT_E->setChecked(last.WinNT);
    UserId_E->setText(last.UserId);
    Password_E->clear();
    Server_E->setText(last.Server);
    Database_E->setText(last.Database);
    readPasswordOf(last);

    LoadConnectionHistory(m_store);
    MoveOldPasswords(m_store, m_secrets);
    // The handler captures this dialog, which is why the destructor has to take it away again.
    HistorySetOnDelete(GetHistoryKey(),
                       [this](THistoryItem *item, bool &canDelete) { HistoryOnDelete(item, canDelete); });
    History_K->setVisible(HistoryHasData(GetHistoryKey()));
}

TZemra_GetConnectionParam::~TZemra_GetConnectionParam()
{
    // The history outlives the dialog.
    HistorySetOnDelete(GetHistoryKey(), {});
}

// Builds the controls, then wires them. The event filter goes in after the last control is
// created, because it reaches only the widgets that exist at that moment, and updateLoginFields
// runs last to bring the login row in line with the unchecked box.
void TZemra_GetConnectionParam::buildWindow()
{
    setObjectName(QStringLiteral("Zemra_GetConnectionParam"));
    setWindowTitle(QStringLiteral("Database Connection Setup"));

    Connection_P = new QGroupBox(QStringLiteral("  Database Connection  "), this);
    Connection_P->setObjectName(QStringLiteral("Connection_P"));
    auto *grid = new QGridLayout(Connection_P);
    const auto label = [&](const QString &text, int row, QWidget *buddy) {
        auto *l = new QLabel(text, Connection_P);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };

    Server_E = new TZemra_ButtonEdit(Connection_P);
    Server_E->setObjectName(QStringLiteral("Server_E"));
    Server_E->addButton(QStringLiteral("H"), QStringLiteral("History"));
    Server_E->addButton(QStringLiteral("…"), QStringLiteral("Connection setting"));
    Server_E->edit()->setToolTip(QStringLiteral("Server name: HOST, HOST\\INSTANCE or HOST,PORT"));
    label(QStringLiteral("Server :"), 0, Server_E);
    grid->addWidget(Server_E, 0, 1, 1, 2);

    WinNT_E = new QCheckBox(QStringLiteral("Use Windows NT Integrated Sequrity"), Connection_P);
    WinNT_E->setObjectName(QStringLiteral("WinNT_E"));
    WinNT_E->setToolTip(QStringLiteral(
        "Integrated authentication here means Kerberos through the ODBC driver. It needs a Kerberos ticket "
        "for your account (kinit), a server that accepts Kerberos logins, and a driver built with Kerberos "
        "(GSSAPI) support; without them the test connection fails."));
    grid->addWidget(WinNT_E, 1, 1, 1, 2);
    WinNTHint_C = new QLabel(QStringLiteral("Kerberos: needs a ticket (kinit) and a driver built for it."),
                             Connection_P);
    WinNTHint_C->setObjectName(QStringLiteral("WinNTHint_C"));
    WinNTHint_C->setToolTip(WinNT_E->toolTip());
    {
        QFont small = WinNTHint_C->font();
        // Nine tenths of the normal size, so a 10 point font gives a 9 point hint.
        small.setPointSizeF(small.pointSizeF() * 0.9);
        small.setItalic(true);
        WinNTHint_C->setFont(small);
    }
    grid->addWidget(WinNTHint_C, 2, 1, 1, 2);

    Provider_E = new QLineEdit(Connection_P);
    Provider_E->setObjectName(QStringLiteral("Provider_E"));
    // The user can't type here; the text comes from code. It still takes part in the textChanged
    // loop below, as setText on it changes the connection too.
    Provider_E->setEnabled(false);
    Provider_E->setToolTip(QStringLiteral("Taken from connection strings and the history"));
    label(QStringLiteral("Provider :"), 3, Provider_E);
    grid->addWidget(Provider_E, 3, 1, 1, 2);

    UserId_E = new QLineEdit(Connection_P);
    UserId_E->setObjectName(QStringLiteral("UserId_E"));
    label(QStringLiteral("User Id :"), 4, UserId_E);
    grid->addWidget(UserId_E, 4, 1, 1, 2);

    Password_E = new QLineEdit(Connection_P);
    Password_E->setObjectName(QStringLiteral("Password_E"));
    Password_E->setEchoMode(QLineEdit::Password);
    label(QStringLiteral("Password :"), 5, Password_E);
    grid->addWidget(Password_E, 5, 1);
    ShowPass_K = new QToolButton(Connection_P);
    ShowPass_K->setObjectName(QStringLiteral("ShowPass_K"));
    ShowPass_K->setText(QStringLiteral("Show"));
    ShowPass_K->setToolTip(QStringLiteral("Shows or hides the password"));
    // Without focus of its own the button is left out of the Tab and Enter order, so the keyboard
    // goes from the password straight to the database.
    ShowPass_K->setFocusPolicy(Qt::NoFocus);
    ShowPass_K->setFixedHeight(Password_E->sizeHint().height());
    grid->addWidget(ShowPass_K, 5, 2);

    Database_E = new TZemra_ButtonEdit(Connection_P);
    Database_E->setObjectName(QStringLiteral("Database_E"));
    Database_E->addButton(QStringLiteral("H"), QStringLiteral("History"));
    Database_E->addButton(QStringLiteral("▾"), QStringLiteral("Server databases"));
    Database_E->addButton(QStringLiteral("Test"), QStringLiteral("Connection setting"));
    label(QStringLiteral("Database :"), 6, Database_E);
    grid->addWidget(Database_E, 6, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    History_K = new QToolButton(this);
    History_K->setObjectName(QStringLiteral("History_K"));
    History_K->setText(QStringLiteral("History"));
    History_K->setToolTip(QStringLiteral("History Ctrl+H"));
    History_K->setFocusPolicy(Qt::NoFocus);
    Next_K = new QPushButton(QStringLiteral("Next"), this);
    Next_K->setObjectName(QStringLiteral("Next_K"));
    // Enter moves between fields in this dialog, so the button must not become the one that
    // QDialog presses on Enter.
    Next_K->setAutoDefault(false);
    Next_K->setToolTip(QStringLiteral("Tests the connection and accepts it"));

    Menu = new QMenu(this);
    Menu->setObjectName(QStringLiteral("Menu"));
    // Qt merges neighbouring separators and hides those at the ends by default. Keeping them shows
    // an empty age group as a gap, so the user can still tell which group an entry is in.
    Menu->setSeparatorsCollapsible(false);
    // Undoes the disabling done in showMenu, whether an entry was picked or the menu was
    // dismissed.
    connect(Menu, &QMenu::aboutToHide, this, [this] { Database_E->setButtonsEnabled(true); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(History_K);
    buttons->addStretch(1);
    buttons->addWidget(Next_K);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Connection_P);
    layout->addLayout(buttons);
    // The hint row comes and goes with the box: the window follows.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    Connection_P->setMinimumWidth(400);

    // textChanged fires for setText as well as for typing, so values filled in by code also drop
    // the whole string unless FBatchSet is on.
    for (QLineEdit *e : {Server_E->edit(), Provider_E, UserId_E, Password_E, Database_E->edit()})
        connect(e, &QLineEdit::textChanged, this, &TZemra_GetConnectionParam::fieldEdited);
    // textEdited fires only for the user's typing. Raising the counter makes a secret-store answer
    // still on its way arrive too late to overwrite what was typed.
    connect(Password_E, &QLineEdit::textEdited, this, [this] { ++m_passwordRequest; });
    connect(WinNT_E, &QCheckBox::toggled, this, [this] {
        fieldEdited();
        updateLoginFields();
    });
    connect(ShowPass_K, &QToolButton::clicked, this, &TZemra_GetConnectionParam::ShowPass_KClick);
    connect(History_K, &QToolButton::clicked, this, &TZemra_GetConnectionParam::History_KClick);
    connect(Next_K, &QPushButton::clicked, this, &TZemra_GetConnectionParam::Next_KClick);
    // The index follows the order of the addButton calls above: 0 is the history, anything else
    // opens the string editor.
    connect(Server_E, &TZemra_ButtonEdit::buttonClicked, this, [this](int i) {
        if (i == 0)
            RecentServers();
        else
            EditConnectionString();
    });
    // Again by addButton order: 0 recent databases, 1 the server's list, 2 the string editor.
    connect(Database_E, &TZemra_ButtonEdit::buttonClicked, this, [this](int i) {
        if (i == 0)
            RecentDatabases();
        else if (i == 1)
            ServerDatabasesMenu();
        else
            EditConnectionString();
    });
    // Takes in nested widgets such as the inner line edits of the button edits, which is how
    // eventFilter sees keys before they do.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    updateLoginFields();
}

// The position is worked out after the base class call and again on each show event. The available
// geometry leaves out panels and task bars.
void TZemra_GetConnectionParam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the desktop, not on the window that opened it.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// Any edit outside a batch means that the string taken as a whole no longer matches the fields.
// Emptying it makes ApplyTo build the connection from the fields instead.
void TZemra_GetConnectionParam::fieldEdited()
{
    if (!FBatchSet)
        FConnectionString.clear();
}

// Integrated login needs no user or password, so those fields are only disabled and keep their
// text. A user who unticks the box gets the earlier values back.
void TZemra_GetConnectionParam::updateLoginFields()
{
    const bool login = !WinNT_E->isChecked();
    UserId_E->setEnabled(login);
    Password_E->setEnabled(login);
    ShowPass_K->setEnabled(login);
    WinNTHint_C->setVisible(!login);
}

// Takes a string as a whole and spreads it over the fields. FBatchSet must stay on until the last
// setText, or the first field that changes would clear the string just stored. Raising
// m_passwordRequest first discards a pending secret-store answer, which belongs to the connection
// being replaced.
void TZemra_GetConnectionParam::SetConnectionString(const QString &Value)
{
    FBatchSet = true;
    ++m_passwordRequest;
    const ConnectionFields f = FieldsOfConnectionString(Value);
    FConnectionString = Value;
    WinNT_E->setChecked(f.WinNT);
    Server_E->setText(f.Server);
    Database_E->setText(f.Database);
    UserId_E->setText(f.UserId);
    Password_E->setText(f.Password);
    Provider_E->setText(f.Provider);
    FBatchSet = false;
}

// Sets plain values without a batch, so a field that changes clears FConnectionString just as
// typing would. The counter is raised so that a late remembered password can't replace the
// caller's one.
void TZemra_GetConnectionParam::SetFields(bool AWinAuthenticate, const QString &AServerName,
                                          const QString &ADatabaseName, const QString &AUserName,
                                          const QString &AUserPassword)
{
    ++m_passwordRequest;
    Provider_E->setText(QLatin1String(kDefaultProvider));
    WinNT_E->setChecked(AWinAuthenticate);
    Server_E->setText(AServerName);
    Database_E->setText(ADatabaseName);
    UserId_E->setText(AUserName);
    Password_E->setText(AUserPassword);
}

ConnectionFields TZemra_GetConnectionParam::Fields() const
{
    ConnectionFields f;
    f.WinNT = WinNT_E->isChecked();
    f.Provider = Trimmed(Provider_E);
    f.UserId = Trimmed(UserId_E);
    f.Password = Password_E->text();
    f.Server = Server_E->text().trimmed();
    f.Database = Database_E->text().trimmed();
    return f;
}

// Asks the secret store for the entry's password; the answer may come at once or after this method
// has returned. Each request takes a new number, and the answer counts only while that number is
// still the latest. In the constructor SetConnectionString makes the counter 1 and this request
// takes 2; if the user then types a password the counter becomes 3, and the answer for 2 is
// dropped.
void TZemra_GetConnectionParam::readPasswordOf(const ConnectionEntry &entry)
{
    const int ticket = ++m_passwordRequest;
    // The dialog may be gone when the answer comes, so the callback holds a guarded pointer, which
    // turns null by itself, rather than a bare this.
    QPointer<TZemra_GetConnectionParam> self(this);
    ReadEntryPassword(m_secrets, entry, [self, ticket](const SecretResult &r) {
        if (!self || ticket != self->m_passwordRequest || r.status != SecretResult::Ok || r.password.isEmpty())
            return;
        // The remembered password completes what was read, without
        // counting as an edit.
        self->FBatchSet = true;
        // An empty or failed answer never gets here, so the field keeps what it had.
        self->Password_E->setText(r.password);
        // A remembered string is kept without its password, so the pair is put back to let ApplyTo
        // hand out a complete string. An empty string stays empty, because then the fields make
        // the connection.
        if (!self->FConnectionString.isEmpty())
            self->FConnectionString = WithPasswordPair(self->FConnectionString, r.password);
        self->FBatchSet = false;
    });
}

// Masks whatever the password field holds now, so the password behind a message must already be in
// the field when the message is shown.
QString TZemra_GetConnectionParam::withoutPassword(const QString &message) const
{
    return db::HidePassword(message, Password_E->text());
}

void TZemra_GetConnectionParam::showFailure(const QString &message) { m_prompter.showError(this, withoutPassword(message)); }

// Runs the work on this thread with the dialog locked. While m_busy is set, closing, cancelling
// and the button slots do nothing. A std::exception becomes a message and the result false; all
// controls and the cursor are restored before it is shown, so the message box doesn't appear under
// a wait cursor.
bool TZemra_GetConnectionParam::runBusy(const std::function<void()> &work)
{
    m_busy = true;
    Connection_P->setEnabled(false);
    Next_K->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        work();
    } catch (const std::exception &e) {
        failure = db::ErrorText(e);
    }
    QApplication::restoreOverrideCursor();
    Connection_P->setEnabled(true);
    Next_K->setEnabled(true);
    m_busy = false;
    if (failure.isEmpty())
        return true;
    showFailure(failure);
    return false;
}

// The field checks come first and stop at the first failure, so no trip to the server is made with
// a missing server, database or user. An empty password is let through, as a login may have none.
bool TZemra_GetConnectionParam::IsValid(bool AFocus)
{
    const auto fail = [&](const QString &message, QWidget *field) {
        m_prompter.showError(this, message);
        if (AFocus)
            field->setFocus();
        return false;
    };
    if (Server_E->text().trimmed().isEmpty())
        return fail(QStringLiteral("Server not defined."), Server_E);
    // The database is required only when it has to exist already.
    if (FForceExisting && Database_E->text().trimmed().isEmpty())
        return fail(QStringLiteral("Database not defined."), Database_E);
    if (!WinNT_E->isChecked() && Trimmed(UserId_E).isEmpty())
        return fail(QStringLiteral("User Id  not defined."), UserId_E);
    ConnectionFields f = Fields();
    // Without FForceExisting the database name may be one the server doesn't have yet, so the test
    // connects without naming it.
    if (!FForceExisting)
        f.Database.clear();
    const QString cs = ConnectionStringOfFields(f);
    return runBusy([&cs] { TestConnection(cs); });
}

// Tests the connection, adds it to the history, remembers it, and only then accepts. Trouble with
// remembering is reported but doesn't stop the acceptance, since the connection itself has been
// proved to work.
void TZemra_GetConnectionParam::Next_KClick()
{
    if (m_busy || !Next_K->isEnabled())
        return;
    if (!IsValid(true))
        return;
    // One time for both the history row and the remembered entry, so the two agree.
    const QString time = HistoryTimeNow();
    const ConnectionFields f = Fields();
    // The password column is left empty and the string is stripped of its password, so the history
    // never holds one. The texts True and False are what History_KClick compares against.
    AddItemToHistory(GetHistoryKey(), {f.WinNT ? QStringLiteral("True") : QStringLiteral("False"), f.Provider,
                                       f.UserId, QString(), f.Server, f.Database,
                                       ConnectionStore::WithoutPassword(FConnectionString), time});
    struct Outcome
    {
        bool done = false;
        bool remembered = true;
        QEventLoop *loop = nullptr;
    };
    // Shared with the callback because the answer may come after the wait has run out and this
    // method has returned; locals would be gone by then.
    auto outcome = std::make_shared<Outcome>();
    QString syncError;
    RememberConnection(
        m_store, m_secrets, f, FConnectionString, time,
        [outcome](const SecretResult &r) {
            outcome->done = true;
            outcome->remembered = r.remembered && r.status == SecretResult::Ok;
            // No loop is set when the answer comes before the wait begins or after it has ended;
            // then recording the outcome is enough.
            if (outcome->loop)
                outcome->loop->quit();
        },
        &syncError);
    // If the callback already ran inside RememberConnection there is nothing to wait for, and a
    // loop started now would only end with the timer.
    if (!outcome->done) {
        // The store may ask the user to unlock it; the window keeps running.
        m_busy = true;
        Connection_P->setEnabled(false);
        Next_K->setEnabled(false);
        QEventLoop loop;
        outcome->loop = &loop;
        // The wait ends after 20 seconds at the latest, with done still false. The loop is the
        // timer's context object, so a timer left over after an early answer can't touch a loop
        // that no longer exists.
        QTimer::singleShot(kSecretWriteWait, &loop, &QEventLoop::quit);
        loop.exec();
        // Must happen before the loop goes out of scope, as a late callback would otherwise call
        // quit on a destroyed object.
        outcome->loop = nullptr;
        Connection_P->setEnabled(true);
        Next_K->setEnabled(true);
        m_busy = false;
    }
    if (!syncError.isEmpty())
        m_prompter.showError(this, syncError);
    // With integrated login or an empty password there is nothing to remember, so the notice would
    // be pointless.
    const bool hasPassword = !f.WinNT && !f.Password.isEmpty();
    if (hasPassword && (!outcome->done || !outcome->remembered) && !g_toldNotRemembered) {
        g_toldNotRemembered = true;
        m_prompter.showMessage(this, QStringLiteral("No secret store is reachable, so the password will not be "
                                                    "remembered: it is kept only until the program ends."));
    }
    accept();
}

// Runs when a row is deleted in the history list, through the handler set in the constructor.
// CanDelete is left as it came, so an error while forgetting the entry is shown but doesn't veto
// the deletion of the row.
void TZemra_GetConnectionParam::HistoryOnDelete(THistoryItem *Item, bool &CanDelete)
{
    QString syncError;
    ForgetConnection(m_store, m_secrets, Item->Text(chServer), Item->Text(chProvider), Item->Text(chDatabase),
                     &syncError);
    if (!syncError.isEmpty())
        m_prompter.showError(this, syncError);
    Q_UNUSED(CanDelete);
}

// Opens the history list under the button and copies the chosen row into the fields. Picking
// nothing leaves the fields as they were.
void TZemra_GetConnectionParam::History_KClick()
{
    if (m_busy || !History_K->isEnabled())
        return;
    History_K->setEnabled(false);
    // The list waits in an event loop: the dialog must not close meanwhile.
    m_busy = true;
    THistoryItem *item = HistorySelect(GetHistoryKey(), {}, kCaptions, kVisibles, false, History_K, false,
                                       Qt::Tool, kTimeColumn, true, m_prompter);
    m_busy = false;
    History_K->setEnabled(true);
    // The list may have lost its last row.
    History_K->setVisible(HistoryHasData(GetHistoryKey()));
    if (!item)
        return;
    WinNT_E->setChecked(item->Text(chWinNT) == QLatin1String("True"));
    Provider_E->setText(item->Text(chProvider));
    UserId_E->setText(item->Text(chUserId));
    Password_E->clear();
    Server_E->setText(item->Text(chServer));
    Database_E->setText(item->Text(chDatabase));
    // The row holds no password: the remembered entry's one, when it is
    // for the same user.
    const int n = m_store.FindEntry(item->Text(chServer), item->Text(chProvider), item->Text(chDatabase));
    // Entries are found by server, provider and database, without the user. A row for another user
    // of the same database finds the same entry, so the user has to be compared before its
    // password is fetched.
    if (n >= 0) {
        const ConnectionEntry e = m_store.ReadIndex(n);
        if (e.UserId == item->Text(chUserId))
            readPasswordOf(e);
    }
    Next_K->setFocus();
}

void TZemra_GetConnectionParam::ShowPass_KClick()
{
    const bool hidden = Password_E->echoMode() == QLineEdit::Password;
    Password_E->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    ShowPass_K->setText(hidden ? QStringLiteral("Hide") : QStringLiteral("Show"));
    Password_E->setFocus();
}

// Sorts once and then picks the age groups out of the sorted list, so each group is in text order.
// For example b aged 0 days, a aged 3 and c aged 9 give b, separator, a, separator, c. Both
// separators are added even when a group is empty.
QList<TZemra_MenuEntry> TZemra_GetConnectionParam::RecentMenuEntries(const QList<THistoryValue> &values,
                                                                     const QString &current)
{
    QCollator collator;
    // The collator sorts by the rules of the locale and ignores case; the stable sort leaves names
    // it holds equal in their incoming order.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<THistoryValue> sorted = values;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const THistoryValue &a, const THistoryValue &b) { return collator.compare(a.Text, b.Text) < 0; });
    QList<TZemra_MenuEntry> r;
    const auto group = [&](int from, int to) {
        for (const THistoryValue &v : sorted)
            if (v.Age >= from && v.Age <= to)
                r << TZemra_MenuEntry{v.Text, v.Text.compare(current, Qt::CaseInsensitive) == 0, true};
    };
    // A time ahead of the clock counts as today.
    group(std::numeric_limits<int>::min(), 0);
    r << TZemra_MenuEntry{QStringLiteral("-"), false, false};
    group(1, 7);
    r << TZemra_MenuEntry{QStringLiteral("-"), false, false};
    group(8, std::numeric_limits<int>::max());
    return r;
}

// Two passes keep the server's own order inside each group. If Sales and Archive are user
// databases, the list master, Sales, tempdb, Archive becomes Sales, Archive, separator, master,
// tempdb. The separator is added just before the first system database, so a list of user ones
// alone has none.
QList<TZemra_MenuEntry> TZemra_GetConnectionParam::ServerMenuEntries(const QList<ServerDatabase> &databases,
                                                                     const QString &current)
{
    QList<TZemra_MenuEntry> r;
    const auto entry = [&](const ServerDatabase &d) {
        return TZemra_MenuEntry{d.Name, d.Name.compare(current, Qt::CaseInsensitive) == 0, true};
    };
    for (const ServerDatabase &d : databases)
        if (d.IsUser())
            r << entry(d);
    bool first = true;
    for (const ServerDatabase &d : databases) {
        if (d.IsUser())
            continue;
        if (first)
            r << TZemra_MenuEntry{QStringLiteral("-"), false, false};
        first = false;
        r << entry(d);
    }
    return r;
}

void TZemra_GetConnectionParam::showMenu(const QList<TZemra_MenuEntry> &entries, QWidget *field, QLineEdit *target)
{
    Menu->clear();
    for (const TZemra_MenuEntry &e : entries) {
        // A separator needs both the dash and the disabled flag, so a database really named "-"
        // still appears as an entry.
        if (e.Text == QLatin1String("-") && !e.Enabled) {
            Menu->addSeparator();
            continue;
        }
        QAction *a = Menu->addAction(e.Text);
        a->setCheckable(true);
        a->setChecked(e.Checked);
        a->setEnabled(e.Enabled);
        const QString text = e.Text;
        // Captures a copy of the text, as the entries may be gone when the user picks. Setting it
        // raises textChanged, so the choice counts as an edit and drops the whole string.
        connect(a, &QAction::triggered, target, [target, text] { target->setText(text); });
    }
    // The buttons stay off while the menu is open, also when it belongs to the server field; the
    // aboutToHide handler turns them on again.
    Database_E->setButtonsEnabled(false);
    Menu->popup(field->mapToGlobal(QPoint(field->width(), 0)));
}

void TZemra_GetConnectionParam::RecentServers()
{
    if (m_busy)
        return;
    QList<THistoryValue> values;
    if (!HistoryGetValues(GetHistoryKey(), QString(), -1, kServerColumn, values, kTimeColumn))
        return;
    showMenu(RecentMenuEntries(values, Server_E->text()), Server_E, Server_E->edit());
}

// Shows the databases used before on the chosen server, limited to those that are still there. The
// history is read first, so when it yields nothing no trip to the server is made.
void TZemra_GetConnectionParam::RecentDatabases()
{
    if (m_busy)
        return;
    QList<THistoryValue> values;
    if (!HistoryGetValues(GetHistoryKey(), Server_E->text(), kServerColumn, kDatabaseColumn, values, kTimeColumn))
        return;
    QList<ServerDatabase> databases;
    if (!readServerDatabases(databases))
        return;
    QList<THistoryValue> existing;
    for (const THistoryValue &v : values) {
        bool found = false;
        // Only user databases count, compared without regard to case, so a remembered "sales"
        // matches "Sales" on the server.
        for (const ServerDatabase &d : databases)
            found = found || (d.IsUser() && d.Name.compare(v.Text, Qt::CaseInsensitive) == 0);
        if (found)
            existing << v;
    }
    showMenu(RecentMenuEntries(existing, Database_E->text()), Database_E, Database_E->edit());
}

void TZemra_GetConnectionParam::ServerDatabasesMenu()
{
    if (m_busy)
        return;
    QList<ServerDatabase> databases;
    if (readServerDatabases(databases))
        showMenu(ServerMenuEntries(databases, Database_E->text()), Database_E, Database_E->edit());
}

bool TZemra_GetConnectionParam::readServerDatabases(QList<ServerDatabase> &oDatabases)
{
    ConnectionFields f = Fields();
    // Every SQL Server has a master database, so the list can be read while the database field is
    // still empty or names one that doesn't exist.
    f.Database = QStringLiteral("MASTER");
    const QString cs = ConnectionStringOfFields(f);
    Database_E->setButtonsEnabled(false);
    const bool ok = runBusy([&] { oDatabases = ServerDatabases(cs); });
    Database_E->setButtonsEnabled(true);
    return ok;
}

// Hands a string made from the fields to the editor and takes back either an edited string or the
// name of a data-link file. A cancelled editor or an unreadable file leaves the fields untouched.
void TZemra_GetConnectionParam::EditConnectionString()
{
    if (m_busy)
        return;
    QString cs = ConnectionStringOfFields(Fields());
    Database_E->setButtonsEnabled(false);
    const bool edited = m_stringEditor(this, cs);
    Database_E->setButtonsEnabled(true);
    if (!edited)
        return;
    const QString file = DataLinkFileName(cs);
    if (!file.isEmpty()) {
        QString error;
        const QString linked = ReadDataLinkFile(file, &error);
        if (linked.isEmpty()) {
            m_prompter.showError(this, error);
            return;
        }
        // From here on the string read from the file stands in for the "FILE NAME=" one.
        cs = linked;
    }
    SetConnectionString(cs);
    // Comes after SetConnectionString so that the password field already holds this string's
    // password and showFailure can mask it. A failed test is only shown; the string stays in the
    // fields.
    runBusy([&cs] { TestConnection(cs); });
}

// Sees key presses before the child widgets do. Ctrl+H opens the history, and Enter moves on to
// the next field, or back with Shift. The pop-up menu also has this filter, but it is a window of
// its own and isAncestorOf is false for it, so Enter there still picks an entry.
bool TZemra_GetConnectionParam::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isAncestorOf(qobject_cast<QWidget *>(watched)))
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is ignored, while Shift or Alt held together with Ctrl makes it a different
    // key.
    if (key->key() == Qt::Key_H && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        History_KClick();
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != Next_K) {
        focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Catches an Enter that reaches the dialog itself. QDialog would look for a default button to
// press; here it moves the focus as in eventFilter.
void TZemra_GetConnectionParam::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TZemra_GetConnectionParam::closeEvent(QCloseEvent *event)
{
    // A trip to the server is under way.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape arrives here and not in closeEvent, so the busy check is needed in both places.
void TZemra_GetConnectionParam::reject()
{
    if (!m_busy)
        QDialog::reject();
}

// Uses the whole string while it still stands, which keeps keywords that have no field in this
// dialog. Once a field was edited the string is empty and the record is built from the fields.
void TZemra_GetConnectionParam::ApplyTo(TZemra_ConnectionParam &param) const
{
    const ConnectionFields f = Fields();
    if (!FConnectionString.isEmpty()) {
        // The summary list shows the fields; the string is used as taken.
        param.WinAuthenticate = f.WinNT;
        param.ServerName = f.Server;
        param.DatabaseName = f.Database;
        param.UserName = f.UserId;
        param.UserPassword = f.Password;
        param.Provider = Provider_E->text();
        param.ConnectionString = FConnectionString;
        return;
    }
    param.Initial(f.WinNT, f.Server, f.Database, f.UserId, f.Password, Provider_E->text());
}

bool TZemra_GetConnectionParam::Get(TZemra_ConnectionParam &param, bool AForceExisting,
                                    const QString &AConnectionString, TZemra_Prompter &prompter, QWidget *parent)
{
    ConnectionStore store;
    // The dialog keeps a reference to the store, so the store is declared first and is destroyed
    // after it.
    TZemra_GetConnectionParam dialog(prompter, store, DefaultSecretStore(), parent);
    dialog.SetForceExisting(AForceExisting);
    // With an empty argument the dialog stays on the last remembered connection that its
    // constructor loaded.
    if (!AConnectionString.isEmpty())
        dialog.SetConnectionString(AConnectionString);
    prompter.showModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    dialog.ApplyTo(param);
    return true;
}

bool TZemra_GetConnectionParam::Get(TZemra_ConnectionParam &param, bool AForceExisting, bool AWinAuthenticate,
                                    const QString &AServerName, const QString &ADatabaseName,
                                    const QString &AUserName, const QString &AUserPassword,
                                    TZemra_Prompter &prompter, QWidget *parent)
{
    ConnectionStore store;
    TZemra_GetConnectionParam dialog(prompter, store, DefaultSecretStore(), parent);
    dialog.SetForceExisting(AForceExisting);
    // One filled value is enough to replace all the fields. When all four are empty the remembered
    // connection stays, and AWinAuthenticate is not used.
    if (!AServerName.isEmpty() || !ADatabaseName.isEmpty() || !AUserName.isEmpty() || !AUserPassword.isEmpty())
        dialog.SetFields(AWinAuthenticate, AServerName, ADatabaseName, AUserName, AUserPassword);
    prompter.showModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    const ConnectionFields f = dialog.Fields();
    param.Initial(f.WinNT, f.Server, f.Database, f.UserId, f.Password, dialog.Provider_E->text());
    return true;
}

} // namespace zemra::ui
