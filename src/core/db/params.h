// Statement parameters written as ":Name" markers, turned into ODBC "?"
// markers bound in order of appearance.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace zemra::db {

struct ParsedParameters
{
    QString Text;      // the statement with every marker replaced by "?"
    QStringList Names; // the markers' names in order of appearance (repeats included)
};

// Markers are ":" followed by a letter or "_" and then letters, digits, "_",
// "@", "#" or "$". Nothing inside string literals, quoted or bracketed names
// and comments is a marker, and "::" stays as it is.
ParsedParameters ParseParameters(const QString &sql);

// A value as the log shows it: empty for NULL.
QString ParameterValueText(const QVariant &value);

// "-- Parameters: " followed by " :Name=[value]," for every declared marker
// that receives a value, without the last ","; empty when there is none.
QString ParameterLogLine(const QString &sql, const QVariantList &values);

} // namespace zemra::db
