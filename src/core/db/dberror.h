// The error raised by the database access layer: a server's message, a
// driver failure or a misuse of a connection.
#pragma once

#include <QString>
#include <exception>

namespace zemra::db {

class EDbError : public std::exception
{
public:
    explicit EDbError(QString message, QString sqlState = {}, int nativeError = 0);

    const QString &Message() const { return FMessage; }
    // Five-character ODBC state of the first diagnostic, empty when not from a driver.
    const QString &SqlState() const { return FSqlState; }
    // The server's error number, 0 when there is none.
    int NativeError() const { return FNativeError; }
    // True when the statement was cancelled (a stop, a query time-out).
    bool IsCancelled() const { return FSqlState == QLatin1String("HY008"); }

    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QString FSqlState;
    int FNativeError = 0;
    QByteArray FUtf8;
};

// The text of any exception: a database or program error's message, the
// what() of any other.
QString ErrorText(const std::exception &AError);

} // namespace zemra::db
