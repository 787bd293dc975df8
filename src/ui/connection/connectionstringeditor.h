// The connection-string editor: the keywords of an OLE DB connection
// string as fields, with a test button and data-link files.
#pragma once

#include "connections/remembered.h"
#include "db/connstring.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zemra::ui {

class TZemra_Prompter;

class TZemra_ConnectionStringEditor : public QDialog
{
    Q_OBJECT
public:
    TZemra_ConnectionStringEditor(const QString &connectionString, TZemra_Prompter &prompter,
                                  QWidget *parent = nullptr);

    // Shows the editor on the string; true with the edited one on OK. A
    // chosen data-link file comes back as "FILE NAME=path".
    static bool Edit(QWidget *parent, QString &connectionString, TZemra_Prompter &prompter);

    // The string the fields make; keys the editor has no field for are kept.
    QString connectionString() const;
    // The result: connectionString(), or the chosen data-link file.
    QString result() const { return m_result; }

    QComboBox *Provider_E = nullptr;
    QLineEdit *Host_E = nullptr;
    QLineEdit *Instance_E = nullptr;
    QSpinBox *Port_E = nullptr;
    QCheckBox *Integrated_E = nullptr;
    QLineEdit *UserId_E = nullptr;
    QLineEdit *Password_E = nullptr;
    QLineEdit *Catalog_E = nullptr;
    QSpinBox *Timeout_E = nullptr;
    QCheckBox *Encrypt_E = nullptr;
    QPushButton *Test_K = nullptr;
    QPushButton *DataLink_K = nullptr;

public slots:
    void Test_KClick();
    void DataLink_KClick();
    void accept() override;

private:
    TZemra_Prompter &m_prompter;
    QList<db::ConnectionStringPair> m_otherPairs;
    QString m_result;
};

} // namespace zemra::ui
