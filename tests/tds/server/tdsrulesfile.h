// Rules for the test server read from a JSON file, for the standalone
// program and for tests that keep long scripted answers in files.
//
// {"rules": [
//   {"exact": "SELECT 1",
//    "reply": [{"results": {"columns": [{"name": "n", "type": "int"}], "rows": [[1]]}}]},
//   {"prefix": "UPDATE", "reply": [{"rowCount": 3}]},
//   {"regex": "(?i)^select .* from missing",
//    "reply": [{"error": {"number": 208, "text": "Invalid object name 'missing'.", "severity": 16}}]},
//   {"exact": "dbo.p", "returnStatus": 1, "outputs": {"1": 42},
//    "reply": [{"info": {"number": 50001, "text": "hello"}}, {"delayMs": 500}]}
// ]}
//
// Column types: nvarchar(n|max), varchar(n|max), int, bigint, smallint,
// tinyint, bit, decimal(p,s), datetime, uniqueidentifier; "nullable"
// defaults to true. Values: null, numbers, true/false, and strings (also
// for decimals, datetimes as ISO text, uniqueidentifiers, and integers
// beyond 2^53 - 1, which JSON numbers cannot hold exactly). Output keys
// are declared names ("@P1") or 1-based positions ("1").
#pragma once

#include "tdsrule.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zemra::tds {

// False, with `error` naming the place, when the text is not a valid rules file.
bool parseRules(const QByteArray &json, QList<Rule> *rules, QString *error);
bool loadRulesFile(const QString &path, QList<Rule> *rules, QString *error);

// "nvarchar(20)", "decimal(10,2)", ... into a column's type fields.
bool parseColumnType(const QString &text, Column *column);

} // namespace zemra::tds
