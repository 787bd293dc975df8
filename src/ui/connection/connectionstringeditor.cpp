// The connection-string editor.
#include "ui/connection/connectionstringeditor.h"

#include "ui/prompter.h"

#include "connections/servercheck.h"
#include "db/dberror.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zemra::ui {

using namespace zemra::connections;

namespace {

bool IsKey(const QString &key, std::initializer_list<const char *> names)
{
    const QString k = key.simplified();
    for (const char *n : names)
        if (k.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TZemra_ConnectionStringEditor::TZemra_ConnectionStringEditor(const QString &connectionString,
                                                             TZemra_Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("ConnectionStringEditor"));
    setWindowTitle(QStringLiteral("Connection String"));

    Provider_E = new QComboBox(this);
    Provider_E->setEditable(true);
    Provider_E->addItems({QStringLiteral("SQLOLEDB.1"), QStringLiteral("SQLNCLI11"), QStringLiteral("MSOLEDBSQL"),
                          QStringLiteral("MSOLEDBSQL19")});
    Provider_E->setToolTip(QStringLiteral("Kept in the connection string; the ODBC driver does the connecting"));
    Host_E = new QLineEdit(this);
    Host_E->setToolTip(QStringLiteral("Host name or address; \".\" or \"(local)\" for this machine"));
    Instance_E = new QLineEdit(this);
    Instance_E->setToolTip(QStringLiteral("Named instance; empty for the default one"));
    Port_E = new QSpinBox(this);
    Port_E->setRange(0, 65535);
    Port_E->setSpecialValueText(QStringLiteral("default"));
    Port_E->setToolTip(QStringLiteral("TCP port; a port given wins over the instance name"));
    Integrated_E = new QCheckBox(QStringLiteral("Integrated security (Kerberos)"), this);
    Integrated_E->setToolTip(QStringLiteral("Needs a Kerberos ticket (kinit) and a driver with Kerberos support"));
    UserId_E = new QLineEdit(this);
    Password_E = new QLineEdit(this);
    Password_E->setEchoMode(QLineEdit::Password);
    Catalog_E = new QLineEdit(this);
    Timeout_E = new QSpinBox(this);
    Timeout_E->setRange(0, 3600);
    Timeout_E->setSuffix(QStringLiteral(" s"));
    Timeout_E->setSpecialValueText(QStringLiteral("default"));
    Encrypt_E = new QCheckBox(QStringLiteral("Encrypt the connection"), this);
    Encrypt_E->setToolTip(QStringLiteral("Requires an encrypted connection (TLS) to the server"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Provider :"), Provider_E);
    form->addRow(QStringLiteral("Host :"), Host_E);
    auto *where = new QHBoxLayout;
    where->addWidget(Instance_E, 1);
    where->addWidget(new QLabel(QStringLiteral("Port :"), this));
    where->addWidget(Port_E);
    form->addRow(QStringLiteral("Instance :"), where);
    form->addRow(QString(), Integrated_E);
    form->addRow(QStringLiteral("User Id :"), UserId_E);
    form->addRow(QStringLiteral("Password :"), Password_E);
    form->addRow(QStringLiteral("Database :"), Catalog_E);
    form->addRow(QStringLiteral("Connect timeout :"), Timeout_E);
    form->addRow(QString(), Encrypt_E);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Test_K = buttons->addButton(QStringLiteral("Test Connection"), QDialogButtonBox::ActionRole);
    DataLink_K = buttons->addButton(QStringLiteral("Data Link File…"), QDialogButtonBox::ActionRole);
    DataLink_K->setToolTip(QStringLiteral("Takes the connection string of a .udl file"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TZemra_ConnectionStringEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Test_K, &QPushButton::clicked, this, &TZemra_ConnectionStringEditor::Test_KClick);
    connect(DataLink_K, &QPushButton::clicked, this, &TZemra_ConnectionStringEditor::DataLink_KClick);
    connect(Integrated_E, &QCheckBox::toggled, this, [this](bool on) {
        UserId_E->setEnabled(!on);
        Password_E->setEnabled(!on);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    Provider_E->setCurrentText(QLatin1String(kDefaultProvider));
    for (const db::ConnectionStringPair &p : db::ParseConnectionString(connectionString)) {
        if (IsKey(p.Key, {"provider"})) {
            Provider_E->setCurrentText(p.Value);
        } else if (IsKey(p.Key, {"data source", "server", "address", "addr", "network address"})) {
            const db::ServerAddress a = db::ParseDataSource(p.Value);
            Host_E->setText(a.Host);
            Instance_E->setText(a.Instance);
            Port_E->setValue(a.Port);
        } else if (IsKey(p.Key, {"initial catalog", "database"})) {
            Catalog_E->setText(p.Value);
        } else if (IsKey(p.Key, {"user id", "uid"})) {
            UserId_E->setText(p.Value);
        } else if (IsKey(p.Key, {"password", "pwd"})) {
            Password_E->setText(p.Value);
        } else if (IsKey(p.Key, {"integrated security", "trusted_connection"})) {
            Integrated_E->setChecked(db::IsTrueConnectionValue(p.Value));
        } else if (IsKey(p.Key, {"connect timeout", "connection timeout"})) {
            Timeout_E->setValue(p.Value.toInt());
        } else if (IsKey(p.Key, {"use encryption for data", "encrypt"})) {
            Encrypt_E->setChecked(db::IsTrueConnectionValue(p.Value));
        } else {
            m_otherPairs << p;
        }
    }
}

QString TZemra_ConnectionStringEditor::connectionString() const
{
    QStringList pairs;
    const auto add = [&pairs](const QString &key, const QString &value) {
        if (!value.isEmpty())
            pairs << key + u'=' + db::QuotedConnectionValue(value);
    };
    add(QStringLiteral("Provider"), Provider_E->currentText().trimmed());
    if (Integrated_E->isChecked())
        add(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"));
    for (const db::ConnectionStringPair &p : m_otherPairs)
        add(p.Key, p.Value);
    if (!Integrated_E->isChecked()) {
        add(QStringLiteral("Password"), Password_E->text());
        add(QStringLiteral("User ID"), UserId_E->text().trimmed());
    }
    add(QStringLiteral("Initial Catalog"), Catalog_E->text().trimmed());
    QString source = Host_E->text().trimmed();
    if (!Instance_E->text().trimmed().isEmpty())
        source += u'\\' + Instance_E->text().trimmed();
    if (Port_E->value() > 0)
        source += u',' + QString::number(Port_E->value());
    add(QStringLiteral("Data Source"), source);
    if (Timeout_E->value() > 0)
        add(QStringLiteral("Connect Timeout"), QString::number(Timeout_E->value()));
    if (Encrypt_E->isChecked())
        add(QStringLiteral("Use Encryption for Data"), QStringLiteral("True"));
    return pairs.join(u';');
}

void TZemra_ConnectionStringEditor::Test_KClick()
{
    Test_K->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        TestConnection(connectionString());
    } catch (const db::EDbError &e) {
        failure = e.Message();
    }
    QApplication::restoreOverrideCursor();
    Test_K->setEnabled(true);
    const QString p = Password_E->text();
    if (p.size() >= 4)
        failure.replace(p, QLatin1String("***"));
    if (failure.isEmpty())
        m_prompter.showMessage(this, QStringLiteral("Test connection succeeded."));
    else
        m_prompter.showError(this, failure);
}

void TZemra_ConnectionStringEditor::DataLink_KClick()
{
    TZemra_FileDialogOptions o;
    o.caption = QStringLiteral("Data Link File");
    o.filter = QStringLiteral("Data Link Files (*.udl);;All Files (*)");
    const QString file = m_prompter.openFileName(this, o);
    if (file.isEmpty())
        return;
    m_result = QLatin1String("FILE NAME=") + file;
    QDialog::accept();
}

void TZemra_ConnectionStringEditor::accept()
{
    m_result = connectionString();
    QDialog::accept();
}

bool TZemra_ConnectionStringEditor::Edit(QWidget *parent, QString &connectionString, TZemra_Prompter &prompter)
{
    TZemra_ConnectionStringEditor editor(connectionString, prompter, parent);
    if (editor.exec() != QDialog::Accepted)
        return false;
    connectionString = editor.result();
    return true;
}

} // namespace zemra::ui
