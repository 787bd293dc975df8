// The database layer's error.
#include "db/dberror.h"

namespace zemra::db {

EDbError::EDbError(QString message, QString sqlState, int nativeError)
    : FMessage(std::move(message)), FSqlState(std::move(sqlState)), FNativeError(nativeError),
      FUtf8(FMessage.toUtf8())
{
}

} // namespace zemra::db
