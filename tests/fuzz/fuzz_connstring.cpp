// Connection strings from outside: parsing, masking, the ODBC translation
// and the checks must neither crash nor leak a password through the mask.
#include "db/connstring.h"
#include "db/dberror.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace zemra::db;

namespace {

bool IsSecretKey(const QString &key)
{
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // Every password pair of the masked string reads "***" or nothing.
    const QString masked = MaskPassword(text);
    for (const ConnectionStringPair &p : ParseConnectionString(masked))
        if (IsSecretKey(p.Key) && !p.Value.isEmpty() && p.Value != QLatin1String("***"))
            std::abort();
    // Masking is idempotent.
    if (MaskPassword(masked) != masked)
        std::abort();

    QString why;
    const bool usable = CheckConnectionString(text, &why);
    if (usable != why.isEmpty())
        std::abort();
    (void)ParseDataSource(ConnectionStringValue(text, QStringLiteral("Data Source")));
    (void)LoginTimeout(text, 0);
    (void)GetConnectionStringPart(QStringLiteral("Password="), text);
    (void)ReplaceConnectionStringPart(text, QStringLiteral("Initial Catalog="), QStringLiteral("x"));
    for (bool freeTds : {true, false}) {
        try {
            (void)OleDbToOdbc(text, OdbcDriver{QStringLiteral("FreeTDS"), freeTds});
        } catch (const EDbError &) {
            // a value the driver can not take: refused, as it should be
        }
    }
    return 0;
}
