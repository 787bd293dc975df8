// ODBC: connecting, transactions, statements with parameters, reading every
// result of a batch, diagnostics with the server's own text, cancelling.
#include "db/odbcconnection.h"

#include "db/dberror.h"
#include "db/params.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace zemra::db {

// Runs SQL through an ODBC driver and turns what comes back into data sets, row counts and
// messages, or into an EDbError with the driver's diagnostics. DoOpen creates the environment and
// connection handles that the other methods use until DoClose frees them. DoExecute allocates a
// statement for each command, binds its parameters, and walks through the results with the Read
// functions. FActive holds the running statement under FActiveLock, so that DoCancel can reach it.
// Texts pass to and from the driver as UTF-16 without conversion, which this assertion makes
// possible.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be UTF-16");

namespace {

// SQL Server's own types that ODBC does not name.
constexpr SQLSMALLINT kSsVariant = -150;
constexpr SQLSMALLINT kSsXml = -152;
constexpr SQLSMALLINT kSsTime2 = -154;
constexpr SQLSMALLINT kSsTimestampOffset = -155;

// The pointer refers to the string's own storage: the QString must outlive the ODBC call and stay
// unchanged during it. The const is cast away only because the ODBC signatures ask for it.
SQLWCHAR *W(const QString &s) { return reinterpret_cast<SQLWCHAR *>(const_cast<ushort *>(s.utf16())); }

struct Diagnostics
{
    QStringList errors;
    QStringList infos;
    // State and native number of the first error, not of the first record: a warning ahead of it
    // does not fill them.
    QString firstState;
    int firstNative = 0;
};

// Collects the records a handle keeps from its last ODBC call. The next call on the same handle
// discards them, so this has to run before anything else uses the handle.
Diagnostics ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    Diagnostics d;
    for (SQLSMALLINT rec = 1;; ++rec) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, rec, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
        // The length reported is that of the full message without its terminator. A message of
        // 1500 characters does not fit the 1024 of the first try, so the buffer grows to 1501 and
        // the same record is read again.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
            text.resize(length + 1);
            rc = SQLGetDiagRecW(type, handle, rec, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
        }
        // SQL_NO_DATA after the last record ends the loop, and so does a failure to read one.
        if (!SQL_SUCCEEDED(rc))
            break;
        const QString st = QString::fromUtf16(reinterpret_cast<const char16_t *>(state), 5);
        const QString msg = OdbcConnection::StripDriverPrefixes(
            QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data()), qMin<int>(length, int(text.size()) - 1)));
        // States of class 01 are warnings and server messages, such as the output of PRINT; any
        // other class counts as an error.
        if (st.startsWith(QLatin1String("01"))) {
            d.infos << msg;
        } else {
            if (d.errors.isEmpty()) {
                d.firstState = st;
                d.firstNative = native;
            }
            // A text that repeats an earlier error is dropped, so the joined message says it once.
            if (!d.errors.contains(msg))
                d.errors << msg;
        }
    }
    return d;
}

// What a failed connect says. The driver manager reports a driver it can
// not load as a mere warning, and a login time-out only as "Timeout
// expired": both are said in plain words.
QString ConnectFailureMessage(const Diagnostics &d, const QString &server, int loginTimeout, const QString &driver,
                              bool encrypted, bool integrated)
{
    // Warnings are searched and shown as well, because the cause of a failed connect may stand
    // only there.
    const QStringList all = d.errors + d.infos;
    const QString text = all.join(QStringLiteral("\r\n"));
    // States starting with IM come from the driver manager itself. This test goes first: without a
    // driver no server was contacted, and the explanations below would mislead.
    const bool driverMissing = d.firstState.startsWith(QLatin1String("IM"))
                               || text.contains(QLatin1String("Can't open lib"), Qt::CaseInsensitive)
                               || text.contains(QLatin1String("Data source name not found"), Qt::CaseInsensitive);
    if (driverMissing)
        return QStringLiteral("The ODBC driver \"%1\" could not be loaded (set ZEMRA_ODBC_DRIVER to a driver "
                              "registered in odbcinst.ini or to the path of its library): %2")
            .arg(driver, text.isEmpty() ? QStringLiteral("no message") : text);
    if (d.firstState == QLatin1String("HYT00"))
        return QStringLiteral("The server \"%1\" did not answer the login within %2 seconds (Connect Timeout): %3")
            .arg(server)
            .arg(loginTimeout)
            .arg(text);
    // FreeTDS says no more than this when the server offers no encryption
    // or the TLS handshake fails.
    if (encrypted && text.contains(QLatin1String("Adaptive Server connection failed"), Qt::CaseInsensitive))
        return QStringLiteral("The server \"%1\" could not be reached with encryption, which the connection string "
                              "asks for (Encrypt): the server offers none or the TLS handshake failed: %2")
            .arg(server, text);
    // FreeTDS gives the same text for a refused encryption and a refused Kerberos login. When the
    // string asks for both, the encryption test above wins.
    if (integrated && text.contains(QLatin1String("Adaptive Server connection failed"), Qt::CaseInsensitive))
        return QStringLiteral("The server \"%1\" did not accept the integrated (Kerberos) login: it needs a ticket "
                              "(kinit), the server's name as Kerberos knows it (not its address) and its service "
                              "name MSSQLSvc/host:port registered: %2")
            .arg(server, text);
    if (text.isEmpty())
        return QStringLiteral("Can not connect to server \"%1\".").arg(server);
    return text;
}

// Raises the errors of the diagnostics, or the fallback when they hold none.
[[noreturn]] void Raise(const Diagnostics &d, const QString &fallback)
{
    // Without an error record the exception carries the fallback text, an empty state and the
    // number 0.
    if (d.errors.isEmpty())
        throw EDbError(fallback);
    throw EDbError(d.errors.join(QStringLiteral("\r\n")), d.firstState, d.firstNative);
}

[[noreturn]] void Raise(SQLSMALLINT type, SQLHANDLE handle, const QString &fallback)
{
    Raise(ReadDiagnostics(type, handle), fallback);
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const QString &what)
{
    // SQL_NO_DATA passes as no error, so a caller that needs to tell it apart tests rc itself.
    // Success with info passes too, and its messages are not read here.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        Raise(type, handle, what);
}

// One bound parameter's storage; it must stay put until execution ends.
struct ParamBuffer
{
    std::vector<char> data;
    // The byte length of the value, or SQL_NULL_DATA for NULL. The driver reads it through a
    // pointer when the statement executes, not when it is bound.
    SQLLEN indicator = 0;
};

FieldType TypeOfSql(SQLSMALLINT t)
{
    switch (t) {
    case SQL_BIT:
        return FieldType::Boolean;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return FieldType::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return FieldType::Float;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return FieldType::Decimal;
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
        return FieldType::DateTime;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
    // SQL Server's time type has its own code here, beside the standard one; both are then read as
    // text by ReadValue.
    case kSsTime2:
        return FieldType::Time;
    case SQL_GUID:
        return FieldType::Guid;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return FieldType::Binary;
    // Everything not listed is read as text, among it character types, XML, sql_variant and
    // datetimeoffset.
    default:
        return FieldType::String;
    }
}

// Reads a text of any length in pieces, since each SQLGetData call on the same column continues
// where the last one stopped. For 5000 characters the first call delivers 4095 and the second the
// remaining 905. NULL returns a null variant that still has the type QString, while an empty text
// returns an empty string.
QVariant ReadText(SQLHSTMT stmt, SQLUSMALLINT col)
{
    QString r;
    SQLWCHAR buf[4096];
    bool any = false;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_STMT, stmt, QStringLiteral("Can not read a text field."));
        if (ind == SQL_NULL_DATA)
            return QVariant(QMetaType(QMetaType::QString));
        any = true;
        // One place of the buffer is taken by the terminator the driver writes, leaving 4095
        // characters.
        const qsizetype room = qsizetype(sizeof buf / sizeof buf[0]) - 1;
        // The indicator counts bytes, and on a cut piece it gives what was left before this call,
        // not what was delivered. It is therefore halved and limited to the room.
        qsizetype chars = (ind == SQL_NO_TOTAL || ind / 2 > room) ? room : qsizetype(ind / 2);
        // In these cases the indicator does not tell the length of this piece, so the characters
        // up to the terminator are counted instead.
        if (ind == SQL_NO_TOTAL || rc == SQL_SUCCESS_WITH_INFO) {
            // a full buffer ends with its terminator
            chars = 0;
            while (chars < room && buf[chars])
                ++chars;
        }
        r += QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), chars);
        // Plain success means that this was the last piece; success with info means more may
        // follow.
        if (rc == SQL_SUCCESS)
            break;
    }
    return any ? QVariant(r) : QVariant(QString());
}

QVariant ReadBinary(SQLHSTMT stmt, SQLUSMALLINT col)
{
    QByteArray r;
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt, col, SQL_C_BINARY, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_STMT, stmt, QStringLiteral("Can not read a binary field."));
        if (ind == SQL_NULL_DATA)
            return QVariant(QMetaType(QMetaType::QByteArray));
        // Binary pieces have no terminator, so a full piece fills the whole buffer. For 20000
        // bytes the indicator says 20000, 11808 and 3616, and the pieces are 8192, 8192 and 3616
        // bytes.
        const qsizetype n = (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof buf)) ? qsizetype(sizeof buf) : qsizetype(ind);
        r.append(buf, n);
        if (rc == SQL_SUCCESS)
            break;
    }
    return r;
}

// Reads a value of fixed size into `value` and returns false for NULL. T must be the C type that
// `ctype` stands for, since the driver writes through the pointer by that code.
template<typename T>
bool ReadFixed(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT ctype, T &value)
{
    SQLLEN ind = 0;
    const SQLRETURN rc = SQLGetData(stmt, col, ctype, &value, sizeof value, &ind);
    Check(rc, SQL_HANDLE_STMT, stmt, QStringLiteral("Can not read a field."));
    return ind != SQL_NULL_DATA;
}

// Converts one field of the fetched row. NULL becomes a null variant of the field's type. Decimals
// and GUIDs fall to the default and stay text, which keeps every digit of a decimal.
QVariant ReadValue(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT sqlType)
{
    switch (TypeOfSql(sqlType)) {
    case FieldType::Boolean: {
        unsigned char v = 0;
        return ReadFixed(stmt, col, SQL_C_BIT, v) ? QVariant(v != 0) : QVariant(QMetaType(QMetaType::Bool));
    }
    case FieldType::Integer: {
        SQLBIGINT v = 0;
        return ReadFixed(stmt, col, SQL_C_SBIGINT, v) ? QVariant(qlonglong(v)) : QVariant(QMetaType(QMetaType::LongLong));
    }
    case FieldType::Float: {
        double v = 0;
        return ReadFixed(stmt, col, SQL_C_DOUBLE, v) ? QVariant(v) : QVariant(QMetaType(QMetaType::Double));
    }
    case FieldType::DateTime:
    case FieldType::Date: {
        SQL_TIMESTAMP_STRUCT t{};
        // A date is fetched as a timestamp as well, and only its date part is returned.
        if (!ReadFixed(stmt, col, SQL_C_TYPE_TIMESTAMP, t))
            return QVariant(QMetaType(QMetaType::QDateTime));
        const QDate d(t.year, t.month, t.day);
        if (TypeOfSql(sqlType) == FieldType::Date)
            return d;
        // Server times carry no zone; UTC keeps the wall-clock value as read.
        return QDateTime(d, QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)), Qt::UTC);
    }
    case FieldType::Time: {
        const QVariant s = ReadText(stmt, col);
        if (s.isNull())
            return QVariant(QMetaType(QMetaType::QTime));
        QString text = s.toString();
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        // QTime keeps three decimals, so the rest is cut off: "13:45:10.1234567" becomes
        // "13:45:10.123".
        if (dot >= 0)
            text = text.left(dot + 4);
        QTime t = QTime::fromString(text, dot >= 0 ? QStringLiteral("HH:mm:ss.z") : QStringLiteral("HH:mm:ss"));
        // A text that does not parse as a time is handed on as it came rather than lost.
        return t.isValid() ? QVariant(t) : s;
    }
    case FieldType::Binary:
        return ReadBinary(stmt, col);
    default:
        return ReadText(stmt, col);
    }
}

// Describes the columns first and then fetches to the end, so the statement is ready for
// SQLMoreResults. An error while fetching throws and drops the rows read so far.
DataSet ReadResultSet(SQLHSTMT stmt, SQLSMALLINT columns)
{
    QList<FieldDef> fields;
    // The driver's own type codes are kept beside the fields, because ReadValue chooses its
    // conversion by them.
    std::vector<SQLSMALLINT> types;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        Check(SQLDescribeColW(stmt, c, name, SQLSMALLINT(sizeof name / sizeof name[0]), &nameLength, &type, &size,
                              &digits, &nullable),
              SQL_HANDLE_STMT, stmt, QStringLiteral("Can not describe a result column."));
        // The length reported is that of the full name, even when the buffer held only its first
        // 511 characters.
        const int n = qMin<int>(nameLength, int(sizeof name / sizeof name[0]) - 1);
        fields << FieldDef{QString::fromUtf16(reinterpret_cast<const char16_t *>(name), n), TypeOfSql(type)};
        types.push_back(type);
    }
    DataSet ds(fields);
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_STMT, stmt, QStringLiteral("Can not fetch a row."));
        QVariantList row;
        row.reserve(columns);
        // ODBC counts columns from 1 and the vector from 0. The fields are read from left to
        // right, the order in which drivers in general support SQLGetData.
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c)
            row << ReadValue(stmt, c, types[c - 1]);
        ds.AppendRow(std::move(row));
    }
    return ds;
}

// Copies the value into `b` and gives the driver pointers into it. The driver reads them only at
// execution, so `b` must be neither moved nor changed until then. Parameter numbers count from 1.
void BindParameter(SQLHSTMT stmt, SQLUSMALLINT number, const QVariant &value, ParamBuffer &b)
{
    SQLSMALLINT ctype = SQL_C_WCHAR, sqltype = SQL_WVARCHAR, digits = 0;
    SQLULEN size = 1;
    auto store = [&b](const void *p, size_t n) {
        b.data.assign(static_cast<const char *>(p), static_cast<const char *>(p) + n);
        b.indicator = SQLLEN(n);
    };
    // NULL carries no type here, so it goes as a text of size 1; the indicator alone makes it
    // NULL.
    if (value.isNull()) {
        b.data.assign(2, 0);
        b.indicator = SQL_NULL_DATA;
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool: {
            const unsigned char v = value.toBool() ? 1 : 0;
            store(&v, sizeof v);
            ctype = SQL_C_BIT;
            sqltype = SQL_BIT;
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: {
            const SQLBIGINT v = value.toLongLong();
            store(&v, sizeof v);
            ctype = SQL_C_SBIGINT;
            // The smallest fitting type is declared: 5 goes as an integer of 10 digits, 3000000000
            // as a bigint of 19.
            sqltype = (v >= INT32_MIN && v <= INT32_MAX) ? SQL_INTEGER : SQL_BIGINT;
            size = sqltype == SQL_INTEGER ? 10 : 19;
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double v = value.toDouble();
            store(&v, sizeof v);
            ctype = SQL_C_DOUBLE;
            sqltype = SQL_FLOAT;
            size = 15;
            break;
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            // A date without a time is sent as midnight of that day.
            const QDateTime dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                     : value.toDateTime();
            SQL_TIMESTAMP_STRUCT t{};
            t.year = SQLSMALLINT(dt.date().year());
            t.month = SQLUSMALLINT(dt.date().month());
            t.day = SQLUSMALLINT(dt.date().day());
            t.hour = SQLUSMALLINT(dt.time().hour());
            t.minute = SQLUSMALLINT(dt.time().minute());
            t.second = SQLUSMALLINT(dt.time().second());
            // Milliseconds to nanoseconds: 250 becomes 250000000.
            t.fraction = SQLUINTEGER(dt.time().msec()) * 1000000u;
            store(&t, sizeof t);
            ctype = SQL_C_TYPE_TIMESTAMP;
            sqltype = SQL_TYPE_TIMESTAMP;
            // The 23 characters of "yyyy-mm-dd hh:mm:ss.fff", three of them decimals.
            size = 23;
            digits = 3;
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray v = value.toByteArray();
            store(v.constData(), size_t(v.size()));
            ctype = SQL_C_BINARY;
            // 8000 bytes is the most a sized varbinary holds on SQL Server; longer values are
            // declared as the long type.
            sqltype = v.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            size = SQLULEN(qMax<qsizetype>(v.size(), 1));
            break;
        }
        // Texts and all types not named above, QTime among them, go as their string form.
        default: {
            const QString v = value.toString();
            store(v.utf16(), size_t(v.size()) * 2);
            // Two zero bytes end the text but are not part of its length: "ab" fills 6 bytes while
            // the indicator says 4.
            b.data.push_back(0);
            b.data.push_back(0);
            // The limit is 4000 characters, the same 8000 bytes at two bytes each.
            sqltype = v.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            // The declared size is at least 1 even for an empty text; the indicator of 0 keeps the
            // value itself empty.
            size = SQLULEN(qMax<qsizetype>(v.size(), 1));
            break;
        }
        }
    }
    Check(SQLBindParameter(stmt, number, SQL_PARAM_INPUT, ctype, sqltype, size, digits, b.data.data(),
                           SQLLEN(b.data.size()), &b.indicator),
          SQL_HANDLE_STMT, stmt, QStringLiteral("Can not bind parameter %1.").arg(number));
}

// Frees the statement handle on every way out and forgets it as the active one.
class StatementGuard
{
public:
    // Takes over the handle and makes it visible to DoCancel. The lock and the pointer belong to
    // the connection, which must outlive the guard.
    StatementGuard(SQLHSTMT stmt, QMutex &lock, void *&active) : FStmt(stmt), FLock(lock), FActive(active)
    {
        QMutexLocker l(&FLock);
        FActive = FStmt;
    }
    ~StatementGuard()
    {
        {
            // The handle is withdrawn under the lock before it is freed. In the other order
            // DoCancel could call SQLCancel on a handle that no longer exists.
            QMutexLocker l(&FLock);
            FActive = nullptr;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
    }

private:
    SQLHSTMT FStmt;
    QMutex &FLock;
    void *&FActive;
};

} // namespace

// The driver is chosen once, when the object is made, and DoOpen uses that choice.
OdbcConnection::OdbcConnection() : FDriver(OdbcDriverFromSetting()) {}

OdbcConnection::~OdbcConnection()
{
    Close();
    // Handles are set to null once freed, so this call does nothing when they are already gone.
    DoClose();
}

QString OdbcConnection::StripDriverPrefixes(const QString &message)
{
    // Removes only the tags at the start: "[FreeTDS][SQL Server]Invalid object name 'x'." becomes
    // "Invalid object name 'x'.", and brackets later in the message stay.
    static const QRegularExpression tags(QStringLiteral("^\\s*(\\[[^\\]]*\\]\\s*)+"));
    QString r = message;
    r.remove(tags);
    return r.trimmed();
}

void OdbcConnection::DoOpen()
{
    // Frees what an earlier open left behind, so the members never lose a live handle.
    DoClose();
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EDbError(QStringLiteral("Can not start the ODBC driver manager."));
    // Each handle goes into its member as soon as it exists, so that DoClose can free it whichever
    // later step fails.
    FEnv = env;
    // ODBC wants the version declared before a connection handle is allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        DoClose();
        throw EDbError(QStringLiteral("Can not create an ODBC connection."));
    }
    FDbc = dbc;
    // A server that takes the connection and never answers must not hang
    // the login for ever.
    const int loginTimeout = LoginTimeout(ConnectionString(), ConnectionTimeout());
    // The login time-out has an effect only when set before connecting.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeout)), 0);
    SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(0, ConnectionTimeout()))), 0);
    // This throws for a value the driver can not take. The handles then stay in the members until
    // the next DoOpen or the destructor frees them.
    const QString odbc = OleDbToOdbc(ConnectionString(), FDriver);
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, W(odbc), SQLSMALLINT(odbc.size()), nullptr, 0, &outLength,
                                           SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics belong to the connection handle, so they are read before DoClose frees
        // it.
        Diagnostics d = ReadDiagnostics(SQL_HANDLE_DBC, dbc);
        DoClose();
        const QString server = ConnectionStringValue(ConnectionString(), QStringLiteral("Data Source"));
        // Looks at the translated string, since the keyword depends on the driver: Encryption for
        // FreeTDS, Encrypt for Microsoft's. "Encrypt=no" does not match. The leading ";" ties the
        // match to the start of a keyword.
        const bool encrypted = odbc.contains(QLatin1String(";Encryption="), Qt::CaseInsensitive)
                               || odbc.contains(QLatin1String(";Encrypt=yes"), Qt::CaseInsensitive)
                               || odbc.contains(QLatin1String(";Encrypt=strict"), Qt::CaseInsensitive);
        const bool integrated = odbc.contains(QLatin1String(";Trusted_Connection=Yes"), Qt::CaseInsensitive);
        throw EDbError(ConnectFailureMessage(d, server, loginTimeout, FDriver.Name, encrypted, integrated),
                       d.firstState, d.firstNative);
    }
}

void OdbcConnection::DoClose()
{
    if (FDbc) {
        // The order is fixed by ODBC: disconnect, free the connection, and only then the
        // environment it was allocated from.
        SQLDisconnect(static_cast<SQLHDBC>(FDbc));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(FDbc));
        FDbc = nullptr;
    }
    if (FEnv) {
        SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(FEnv));
        FEnv = nullptr;
    }
}

// ODBC has no call that begins a transaction: with auto-commit off, the next statement opens one.
// Switching it on again commits whatever is open, so commit and rollback end the transaction
// first.
void OdbcConnection::SetAutoCommit(bool on)
{
    const auto dbc = static_cast<SQLHDBC>(FDbc);
    Check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, dbc, QStringLiteral("Can not change the transaction mode."));
}

void OdbcConnection::DoBeginTrans()
{
    SetAutoCommit(false);
}

void OdbcConnection::DoCommitTrans()
{
    const auto dbc = static_cast<SQLHDBC>(FDbc);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc)) {
        // Auto-commit stays off: switching it on would commit what is still
        // open. The rollback that follows a failed commit switches it on.
        Raise(SQL_HANDLE_DBC, dbc, QStringLiteral("Can not commit the transaction."));
    }
    SetAutoCommit(true);
}

void OdbcConnection::DoRollbackTrans()
{
    const auto dbc = static_cast<SQLHDBC>(FDbc);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) {
        // Read before the next call on this handle, which would replace the reason for the
        // failure.
        const Diagnostics d = ReadDiagnostics(SQL_HANDLE_DBC, dbc);
        // The result is not checked, so that the error raised is that of the rollback.
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
        Raise(d, QStringLiteral("Can not roll back the transaction."));
    }
    SetAutoCommit(true);
}

void OdbcConnection::DoApplyIsolation()
{
    SQLULEN level = 0;
    switch (Isolation()) {
    case IsolationLevel::Unspecified:
        // Leaves the level the connection already has.
        return;
    case IsolationLevel::ReadUncommitted:
        level = SQL_TXN_READ_UNCOMMITTED;
        break;
    case IsolationLevel::ReadCommitted:
        level = SQL_TXN_READ_COMMITTED;
        break;
    case IsolationLevel::RepeatableRead:
        level = SQL_TXN_REPEATABLE_READ;
        break;
    case IsolationLevel::Serializable:
        level = SQL_TXN_SERIALIZABLE;
        break;
    }
    const auto dbc = static_cast<SQLHDBC>(FDbc);
    // ODBC requires that no transaction is open on the connection when the level changes.
    Check(SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(level), SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, dbc, QStringLiteral("Can not set the isolation level."));
}

// Runs a command and gathers everything its batch returns. Result sets and row counts go into
// separate lists, so an UPDATE followed by a SELECT gives one entry in each. A failure in any
// statement throws, and the results gathered before it are not returned.
ExecResult OdbcConnection::DoExecute(const SqlCommand &command)
{
    const auto dbc = static_cast<SQLHDBC>(FDbc);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, QStringLiteral("Can not create a statement."));
    // From here on the guard owns the handle, so each throw below frees it.
    StatementGuard guard(stmt, FActiveLock, FActive);
    // A cancel that came before the handle was known cannot reach the driver.
    if (CancelRequested())
        throw EDbError(QStringLiteral("Operation canceled"), QStringLiteral("HY008"));
    // 0 means no limit, and a negative time-out is treated the same.
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(0, CommandTimeout()))), 0);

    QString text = command.Text;
    std::vector<ParamBuffer> buffers;
    // A command without parameters is sent as written and is not parsed for markers.
    if (!command.Parameters.isEmpty()) {
        const ParsedParameters parsed = ParseParameters(command.Text);
        text = parsed.Text;
        // Sized in full before the first bind: growing the vector later would move the buffers and
        // leave the driver with stale pointers.
        buffers.resize(size_t(parsed.Names.size()));
        for (qsizetype i = 0; i < parsed.Names.size(); ++i) {
            // A marker without a value is sent as NULL.
            const QVariant v = i < command.Parameters.size() ? command.Parameters[i] : QVariant();
            BindParameter(stmt, SQLUSMALLINT(i + 1), v, buffers[size_t(i)]);
        }
    }

    ExecResult result;
    // Has to run right after the call that returned rc, while the statement still holds that
    // call's messages.
    auto collectInfos = [&](SQLRETURN rc) {
        if (rc == SQL_SUCCESS_WITH_INFO)
            result.Messages << ReadDiagnostics(SQL_HANDLE_STMT, stmt).infos;
    };
    SQLRETURN rc = SQLExecDirectW(stmt, W(text), SQLINTEGER(text.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        Raise(SQL_HANDLE_STMT, stmt, QStringLiteral("The statement failed."));
    collectInfos(rc);
    // An UPDATE or DELETE that touches no row may end in SQL_NO_DATA. It then adds no row count,
    // but the loop still goes on to the rest of the batch.
    bool hasResult = rc != SQL_NO_DATA;
    for (;;) {
        if (hasResult) {
            SQLSMALLINT columns = 0;
            Check(SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt, QStringLiteral("Can not read the result."));
            // A statement that returns rows has columns, even when no row matches; one without
            // columns can only report a count.
            if (columns > 0) {
                result.ResultSets << ReadResultSet(stmt, columns);
            } else {
                SQLLEN rows = -1;
                // A count of -1 means the driver has none to give, as under SET NOCOUNT ON, and is
                // left out.
                if (SQL_SUCCEEDED(SQLRowCount(stmt, &rows)) && rows >= 0)
                    result.RowCounts << qint64(rows);
            }
        }
        rc = SQLMoreResults(stmt);
        if (rc == SQL_NO_DATA)
            break;
        // An error in a later statement of the batch shows up here, not in SQLExecDirectW.
        if (!SQL_SUCCEEDED(rc))
            Raise(SQL_HANDLE_STMT, stmt, QStringLiteral("The statement failed."));
        collectInfos(rc);
        hasResult = true;
    }
    return result;
}

void OdbcConnection::DoCancel()
{
    // Meant to be called from another thread while DoExecute waits. The lock is held through
    // SQLCancel, so the guard can not free the handle meanwhile; with no active statement nothing
    // happens. The cancelled call fails in its own thread, where DoExecute raises the error.
    QMutexLocker l(&FActiveLock);
    if (FActive)
        SQLCancel(static_cast<SQLHSTMT>(FActive));
}

} // namespace zemra::db
