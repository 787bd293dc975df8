// The database layer's error.
#include "db/dberror.h"

namespace zemra::db {

EDbError::EDbError(QString message, QString sqlState, int nativeError)
    : FMessage(std::move(message)), FSqlState(std::move(sqlState)), FNativeError(nativeError),
      FUtf8(FMessage.toUtf8())
{
}

QString ErrorText(const std::exception &AError)
{
    if (const auto *e = dynamic_cast<const EDbError *>(&AError))
        return e->Message();
    // The program's own errors carry their message as UTF-8.
    return QString::fromUtf8(AError.what());
}

} // namespace zemra::db
