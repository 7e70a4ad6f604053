#pragma once

// A thin layer over the Firebird client's object interfaces (firebird/Interface.h).
// One Database is one attachment; several Transactions run on it; Statements are prepared
// in a transaction and exchange typed values as QVariant:
//   SMALLINT/INTEGER -> int, BIGINT -> qlonglong, NUMERIC/DECIMAL with a scale -> double,
//   FLOAT/DOUBLE -> double, CHAR (right-trimmed)/VARCHAR -> QString, DATE -> QDate,
//   TIME -> QTime, TIMESTAMP -> QDateTime, text BLOB -> QString, other BLOB -> QByteArray,
//   BOOLEAN -> bool; SQL NULL <-> an invalid (null) QVariant.
// Text is sent as UTF-8 and read as UTF-8 (falling back to Latin-1 for bytes that are not
// UTF-8), since the connection character set is NONE and the database keeps bytes as given.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
class IStatus;
} // namespace Firebird

namespace kx {

// The one exception type for database failures. message() is the database's own text as the
// client formats it (several lines joined with "\n"); gdsCode() the first error code of the
// status vector and sqlCode() the SQLCODE derived from it.
class DbError : public std::runtime_error
{
public:
    DbError(const QString &message, long gdsCode = 0, int sqlCode = 0);
    QString message() const { return m_message; }
    long gdsCode() const { return m_gdsCode; }
    int sqlCode() const { return m_sqlCode; }

private:
    QString m_message;
    long m_gdsCode;
    int m_sqlCode;
};

// The database log-in every connection of the program uses: the start-up connection, backup
// and restore, kxdb and kxreport by default. The one place to change it.
// A database file opened embedded always uses the fixed log-in (SYSDBA, the program's password).
// A data source on a server ("host:path") uses the user and password the settings file names,
// when it names them (set at start-up through setConfiguredServerLogin), and the fixed log-in
// otherwise. serverLogin() without a data source answers the fixed log-in.
struct ServerLogin
{
    QString user;
    QString password;
};
ServerLogin serverLogin(const QString &dataSource = QString());
ServerLogin fixedServerLogin();
// The log-in for server data sources from the settings; an empty user clears it.
void setConfiguredServerLogin(const ServerLogin &login);

// The text a failure shows, wherever it is caught: the database's own message for a DbError,
// the exception's text otherwise.
QString errorText(const std::exception &e);

class Transaction;

class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the database: a plain file path opens it embedded (in-process engine), "host:path"
    // goes to a server. Throws DbError.
    void attach(const QString &path,
                const QString &user,
                const QString &password,
                const QString &charset = QStringLiteral("NONE"));
    void detach();
    bool isAttached() const { return m_attachment != nullptr; }
    QString path() const { return m_path; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }

    // Creates a new, empty database file (SQL dialect 3, page size 8192, default character set
    // NONE) and leaves this object attached to it. Throws DbError.
    void create(const QString &path, const QString &user, const QString &password);

    // Runs one statement that takes no parameters and returns no rows (DDL, SET GENERATOR ...).
    void executeImmediate(Transaction &tr, const QString &sql);

    Firebird::IAttachment *handle() const { return m_attachment; }

private:
    void open(const QString &path,
              const QString &user,
              const QString &password,
              const QString &charset,
              bool create);

    Firebird::IAttachment *m_attachment = nullptr;
    QString m_path;
    QString m_user;
    QString m_password;
};

class Transaction
{
public:
    enum class Mode { ReadOnly, ReadWrite };
    // Every transaction of the program is read committed, record versions, no wait.
    Transaction(Database &db, Mode mode);
    ~Transaction(); // rolls back when still active
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();
    void startIfNeeded()
    {
        if (!isActive())
            start();
    }
    bool isActive() const { return m_handle != nullptr; }
    void commit();
    void rollback();
    Mode mode() const { return m_mode; }
    Database &database() const { return m_db; }
    Firebird::ITransaction *handle() const { return m_handle; }

private:
    Database &m_db;
    Mode m_mode;
    Firebird::ITransaction *m_handle = nullptr;
};

// Starts a transaction if it is not running and rolls back what it started unless commit() was
// called: the scoped unit of work for writes.
class TransactionScope
{
public:
    explicit TransactionScope(Transaction &tr);
    ~TransactionScope();
    void commit();

private:
    Transaction &m_tr;
    bool m_done = false;
};

struct ColumnInfo
{
    QString name; // field name (for expressions the engine's alias)
    QString alias; // alias as written in the select
    QString relation; // table the column comes from, empty for expressions
    unsigned sqlType = 0; // SQL_xxx without the null bit
    int subType = 0; // blob sub type (1 text)
    int scale = 0; // negative for NUMERIC/DECIMAL
    unsigned length = 0; // bytes in the message buffer
    bool nullable = true;

    bool isText() const;
    bool isNumeric() const; // any number, scaled or not
    bool isInteger() const; // integer type without scale
    bool isDate() const;
    bool isTime() const;
    bool isTimestamp() const;
    bool isBlob() const;
    bool isTextBlob() const;
};

class Statement
{
public:
    enum class Kind { Select, Insert, Update, Delete, ExecProcedure, Ddl, Other };

    explicit Statement(Database &db);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Prepares a statement with positional markers ("?"). Throws DbError.
    void prepare(Transaction &tr, const QString &sql);
    bool isPrepared() const { return m_stmt != nullptr; }
    QString sql() const { return m_sql; }
    Kind kind() const { return m_kind; }

    const QList<ColumnInfo> &params() const { return m_params; }
    const QList<ColumnInfo> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // -1 when absent, case-insensitive

    void setParam(int index, const QVariant &value);
    void clearParams();

    // Runs a statement that returns at most one row (insert, update, delete, EXECUTE PROCEDURE);
    // output values of an executed procedure are then read with value().
    void execute();
    // Opens the cursor of a select; fetch() moves to the next row and returns false at the end.
    void open();
    bool fetch();
    bool isOpen() const { return m_cursor != nullptr; }
    void close(); // closes the cursor, keeps the statement prepared

    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    QVariantList row() const;
    // The current row into out[0 .. columns().size()-1]: the fetch loop's way, converting each
    // value once without building a list.
    void readRow(QVariant *out) const;

    Transaction *transaction() const { return m_tr; }

private:
    void writeParams();
    void release();

    Database &m_db;
    Transaction *m_tr = nullptr;
    QString m_sql;
    Kind m_kind = Kind::Other;
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    QList<ColumnInfo> m_params;
    QList<ColumnInfo> m_columns;
    QVariantList m_paramValues;
    QByteArray m_inBuf;
    QByteArray m_outBuf;
    // How each output column is read from the message buffer, worked out once at prepare.
    struct Reader
    {
        unsigned kind = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
        unsigned length = 0;
        double divisor = 1; // 10^-scale of an exact numeric
    };
    QVariant read(int column, const Reader &r, const unsigned char *buf) const;
    QString text(int column, const char *data, int size) const;
    QList<Reader> m_readers;
    struct TextCache;
    mutable std::vector<TextCache> m_texts; // per output column, while the cursor is open
    Firebird::IStatus *m_fetchStatus = nullptr; // reused by every fetch of the cursor
    bool m_hasRow = false;
};

// Next value of a generator, drawn through tr and committed at once (generators stand outside
// transactions, so the value is taken whatever becomes of the row it is for).
qint64 nextGeneratorValue(Database &db, Transaction &tr, const QString &generator);

} // namespace kx
