// The ODBC driver manager (unixODBC's libodbc) is opened at the first ODBC
// call instead of at every start of every program: libodbc and libltdl cost
// a short command's start-up even when it never connects. The functions
// below are the ODBC calls the connection makes; the linker takes them from
// here instead of from libodbc, which is not linked. Each looks its real
// function up once and forwards the call. Without the library every call
// answers SQL_ERROR (the connection then reports that the driver manager
// cannot be started).
#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>

namespace {

// Global, as a linked libodbc would be: drivers it loads may look its
// symbols up.
void *library()
{
    static void *const handle = dlopen(ZEMRA_ODBC_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    return handle;
}

// The library's own function of the stand-in's type; null without it.
template <typename F>
F real(F, const char *name)
{
    void *const h = library();
    return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

} // namespace

// Each stand-in: its real function, found at the first call, or SQL_ERROR.
#define ZEMRA_ODBC_CALL(name, ...)                                                                                   \
    static const auto f = real(&name, #name);                                                                       \
    return f ? f(__VA_ARGS__) : SQL_ERROR

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE *output)
{
    ZEMRA_ODBC_CALL(SQLAllocHandle, type, input, output);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    ZEMRA_ODBC_CALL(SQLFreeHandle, type, handle);
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    ZEMRA_ODBC_CALL(SQLSetEnvAttr, env, attribute, value, length);
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    ZEMRA_ODBC_CALL(SQLSetConnectAttr, dbc, attribute, value, length);
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    ZEMRA_ODBC_CALL(SQLSetStmtAttr, stmt, attribute, value, length);
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND window, SQLWCHAR *in, SQLSMALLINT inLength, SQLWCHAR *out,
                                    SQLSMALLINT outSize, SQLSMALLINT *outLength, SQLUSMALLINT completion)
{
    ZEMRA_ODBC_CALL(SQLDriverConnectW, dbc, window, in, inLength, out, outSize, outLength, completion);
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC dbc)
{
    ZEMRA_ODBC_CALL(SQLDisconnect, dbc);
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion)
{
    ZEMRA_ODBC_CALL(SQLEndTran, type, handle, completion);
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT stmt, SQLWCHAR *text, SQLINTEGER length)
{
    ZEMRA_ODBC_CALL(SQLExecDirectW, stmt, text, length);
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT valueType,
                                   SQLSMALLINT parameterType, SQLULEN columnSize, SQLSMALLINT digits,
                                   SQLPOINTER value, SQLLEN bufferLength, SQLLEN *indicator)
{
    ZEMRA_ODBC_CALL(SQLBindParameter, stmt, number, ioType, valueType, parameterType, columnSize, digits, value,
                    bufferLength, indicator);
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT *count)
{
    ZEMRA_ODBC_CALL(SQLNumResultCols, stmt, count);
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT stmt, SQLUSMALLINT column, SQLWCHAR *name, SQLSMALLINT nameSize,
                                  SQLSMALLINT *nameLength, SQLSMALLINT *type, SQLULEN *size, SQLSMALLINT *digits,
                                  SQLSMALLINT *nullable)
{
    ZEMRA_ODBC_CALL(SQLDescribeColW, stmt, column, name, nameSize, nameLength, type, size, digits, nullable);
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT stmt)
{
    ZEMRA_ODBC_CALL(SQLFetch, stmt);
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value,
                             SQLLEN bufferLength, SQLLEN *indicator)
{
    ZEMRA_ODBC_CALL(SQLGetData, stmt, column, type, value, bufferLength, indicator);
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT stmt, SQLLEN *count)
{
    ZEMRA_ODBC_CALL(SQLRowCount, stmt, count);
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT stmt)
{
    ZEMRA_ODBC_CALL(SQLMoreResults, stmt);
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT stmt)
{
    ZEMRA_ODBC_CALL(SQLCancel, stmt);
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR *state,
                                 SQLINTEGER *nativeError, SQLWCHAR *message, SQLSMALLINT messageSize,
                                 SQLSMALLINT *messageLength)
{
    ZEMRA_ODBC_CALL(SQLGetDiagRecW, type, handle, record, state, nativeError, message, messageSize, messageLength);
}

} // extern "C"
