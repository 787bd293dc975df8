// Sample auxiliary procedures: one template per kind (menu caption, hint,
// name prefix, procedure text), the batch that creates the next free one on
// a server database, and the command that creates it and reads it back.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zemra::model {
class TZemra_SQLServer;
class TZemra_BaseItem;
} // namespace zemra::model

namespace zemra::update {

enum class TZemra_AuxTemplateKind { AfterUpdate, BeforeUpdate, InNewTran, DoNotUpdate };

struct TZemra_AuxTemplate
{
    TZemra_AuxTemplateKind Kind;
    QString MenuName;  // the menu entry's object name
    QString Caption;   // the menu entry's text
    QString Hint;      // also the description line of the text
    QString Prefix;    // the procedure name before its number
    QStringList Notes; // kind-specific lines of the comment header
    QStringList Body;  // kind-specific lines of the procedure body
};

// The four templates in menu order (a separator follows the second).
const QList<TZemra_AuxTemplate> &AuxTemplates();
const TZemra_AuxTemplate &AuxTemplate(TZemra_AuxTemplateKind AKind);

// The procedure text for a name, every line ended by CR LF.
QString AuxProcedureText(const TZemra_AuxTemplate &ATemplate, const QString &AName);

// The batch that finds the next free name prefix + 1, 2, ... among the
// procedures owned by dbo, creates the procedure under it by dynamic SQL and
// selects its Name (no row when the creation failed).
QString AuxCreateBatch(const TZemra_AuxTemplate &ATemplate);

// "Do you want to add sample auxiliary procedures to "SERVER.DB" database?" CR LF hint ".".
QString AuxQuestion(const model::TZemra_SQLServer &ADatabase, const TZemra_AuxTemplate &ATemplate);

struct TZemra_AuxCreateResult
{
    QString Name;    // the created procedure, empty when none came back
    QString Message; // the success message, empty otherwise
    model::TZemra_BaseItem *Item = nullptr; // the procedure read back and added to the tree
};

// Clears the database's execution log, runs the batch, and when a name
// comes back reads that procedure from the catalog, appends it to the tree
// and, when the database is shown, to its viewer. Server errors are left in
// the log (the statement runner records them) and reported by
// AuxReportText; they do not raise.
TZemra_AuxCreateResult CreateAuxProcedure(model::TZemra_SQLServer &ADatabase, const TZemra_AuxTemplate &ATemplate);

} // namespace zemra::update
