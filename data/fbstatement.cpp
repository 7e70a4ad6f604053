// Statements of the client layer: metadata, typed values both ways, cursors.
#include "data/fbclient.h"
#include "data/fbinternal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace kx {

using namespace fbinternal;

// -------------------------------------------------------------------------------- ColumnInfo

bool ColumnInfo::isText() const
{
    // Only CHAR and VARCHAR count as text here; a text blob is a blob, and isTextBlob covers it.
    return sqlType == SQL_TEXT || sqlType == SQL_VARYING;
}
bool ColumnInfo::isNumeric() const
{
    // Scaled integers (NUMERIC and DECIMAL stored as SMALLINT, INTEGER or BIGINT) count as numeric
    // too. isInteger below rejects them through their scale: a NUMERIC(9,2) column is an SQL_LONG
    // with scale -2, so it is numeric but not an integer.
    return sqlType == SQL_SHORT || sqlType == SQL_LONG || sqlType == SQL_INT64
        || sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE || sqlType == SQL_D_FLOAT;
}
bool ColumnInfo::isInteger() const
{
    return (sqlType == SQL_SHORT || sqlType == SQL_LONG || sqlType == SQL_INT64) && scale == 0;
}
bool ColumnInfo::isDate() const
{
    return sqlType == SQL_TYPE_DATE;
}
bool ColumnInfo::isTime() const
{
    return sqlType == SQL_TYPE_TIME;
}
bool ColumnInfo::isTimestamp() const
{
    return sqlType == SQL_TIMESTAMP;
}
bool ColumnInfo::isBlob() const
{
    return sqlType == SQL_BLOB;
}
bool ColumnInfo::isTextBlob() const
{
    // Subtype 1 is the text subtype of a blob; any other subtype is read as raw bytes.
    return sqlType == SQL_BLOB && subType == 1;
}

// --------------------------------------------------------------------------------- Statement

// The texts a column repeats from row to row (a customer's name on each of its invoices, a
// salesperson, a shipping method) are read as one shared string each: the column keeps the
// texts it has read in a small hash table (open addressing, up to kMaxTexts of them) and gives
// the table up when, after kTrial reads, too few of them repeated (document numbers, remarks).
struct Statement::TextCache
{
    // Caps the entries stored. Once count reaches it, new texts are still returned but no longer
    // inserted, while lookups of the stored ones go on.
    static constexpr unsigned kMaxTexts = 4096;
    // The trial is judged on the read whose lookup count reaches kTrial and finds no entry. With
    // fewer than kTrial / 4 (256) hits by then, the column switches the cache off.
    static constexpr unsigned kTrial = 1024;
    struct Entry
    {
        // Empty texts are never stored, because text() returns early when size is 0, so a stored
        // entry is never null.
        QString text; // null: the slot is free
        // The FNV-1a hash of the text's bytes. Keeping it lets probes skip most string compares
        // and lets grow() place entries again without rehashing.
        unsigned hash = 0;
    };
    std::unique_ptr<Entry[]> table; // made at the column's second text: one-row reads skip it
    unsigned capacity = 0; // a power of two, at least twice count
    // The number of stored entries, kept at most half of capacity so that a probe always ends at a
    // free slot.
    unsigned count = 0;
    unsigned lookups = 0;
    unsigned hits = 0;
    // Once set, the column decodes every text directly for the rest of the cursor. open() makes
    // fresh caches, so each cursor runs its own trial.
    bool off = false;

    // Doubles the table (the first table has 64 slots) and moves each entry to its new home by
    // linear probing. Because capacity is a power of two, `& (capacity - 1)` takes the place of a
    // modulo.
    void grow()
    {
        const unsigned oldCapacity = capacity;
        std::unique_ptr<Entry[]> old = std::move(table);
        capacity = oldCapacity ? oldCapacity * 2 : 64;
        table = std::make_unique<Entry[]>(capacity);
        for (unsigned i = 0; i < oldCapacity; ++i)
            if (!old[i].text.isNull()) {
                unsigned j = old[i].hash & (capacity - 1);
                while (!table[j].text.isNull())
                    j = (j + 1) & (capacity - 1);
                table[j] = std::move(old[i]);
            }
    }
};

namespace {

// Copies each field's metadata into a ColumnInfo, in message order. A null metadata pointer gives
// an empty list, so a statement without inputs or outputs describes no columns.
QList<ColumnInfo> describe(IMessageMetadata *meta)
{
    QList<ColumnInfo> out;
    if (!meta)
        return out;
    Status st;
    const unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(meta->getField(&st, i));
        c.alias = QString::fromUtf8(meta->getAlias(&st, i));
        c.relation = QString::fromUtf8(meta->getRelation(&st, i));
        // The low bit of a Firebird type marks the field as nullable. Clearing it lets sqlType
        // compare directly with the SQL_* constants, while nullability is kept separately.
        c.sqlType = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.scale = meta->getScale(&st, i);
        c.length = meta->getLength(&st, i);
        c.nullable = meta->isNullable(&st, i);
        // Without an alias the field name stands in, so columnIndex can search aliases first and
        // still find every column.
        if (c.alias.isEmpty())
            c.alias = c.name;
        out << c;
    }
    return out;
}

// Returns 1 for n <= 0. Callers pass the negated scale: scale -2 gives 100, and scale 0 gives 1.
double pow10(int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Reads the blob in pieces of at most 32 KB. RESULT_SEGMENT reports a piece cut short by the
// buffer, and its bytes are appended just like a whole segment. Any other result, such as the end
// of data, stops the loop.
QByteArray readBlob(IAttachment *att, ITransaction *tra, ISC_QUAD id)
{
    QByteArray out;
    Status st;
    IBlob *blob = att->openBlob(&st, tra, &id, 0, nullptr);
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof buf, buf, &got);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
            out.append(buf, int(got));
        else
            break;
    }
    blob->close(&st);
    return out;
}

// Creates a blob in the given transaction and writes it in segments of 32 KB. For example, 70000
// bytes go out as 32768, 32768 and 2464. Empty data writes no segment. The returned id is what the
// input message carries.
ISC_QUAD writeBlob(IAttachment *att, ITransaction *tra, const QByteArray &data)
{
    ISC_QUAD id;
    Status st;
    IBlob *blob = att->createBlob(&st, tra, &id, 0, nullptr);
    const int chunk = 32768;
    for (int pos = 0; pos < data.size(); pos += chunk) {
        const int len = std::min(chunk, int(data.size()) - pos);
        blob->putSegment(&st, unsigned(len), data.constData() + pos);
    }
    blob->close(&st);
    return id;
}

// How a column is read from the output message, chosen once per prepared statement.
enum ReadKind : unsigned {
    // Covers types without a reader. read() returns a null QVariant for it, through its default
    // case.
    ReadNull,
    ReadChar,
    ReadVarchar,
    ReadShort,
    ReadLong,
    ReadInt64,
    // The scaled kinds are read as doubles divided by the reader's divisor, instead of as
    // integers.
    ReadScaledShort,
    ReadScaledLong,
    ReadScaledInt64,
    ReadFloat,
    ReadDouble,
    ReadBoolean,
    ReadDate,
    ReadTime,
    ReadTimestamp,
    ReadBlob,
    ReadTextBlob,
};

// Picks the reader kind once per column at prepare. Any nonzero scale selects the scaled variant,
// SQL_D_FLOAT is read as a double, and blob subtype 1 is decoded as text.
ReadKind readKindOf(const ColumnInfo &c)
{
    switch (c.sqlType) {
    case SQL_TEXT:
        return ReadChar;
    case SQL_VARYING:
        return ReadVarchar;
    case SQL_SHORT:
        return c.scale ? ReadScaledShort : ReadShort;
    case SQL_LONG:
        return c.scale ? ReadScaledLong : ReadLong;
    case SQL_INT64:
        return c.scale ? ReadScaledInt64 : ReadInt64;
    case SQL_FLOAT:
        return ReadFloat;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ReadDouble;
    case SQL_BOOLEAN:
        return ReadBoolean;
    case SQL_TYPE_DATE:
        return ReadDate;
    case SQL_TYPE_TIME:
        return ReadTime;
    case SQL_TIMESTAMP:
        return ReadTimestamp;
    case SQL_BLOB:
        return c.subType == 1 ? ReadTextBlob : ReadBlob;
    default:
        return ReadNull;
    }
}

// Copies the bytes out instead of casting the pointer, so a value can be read at any offset of the
// message buffer without depending on its alignment.
template<typename T> T load(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A DATE is the number of days since 17 November 1858 (the modified Julian day), a TIME the
// number of ten-thousandths of a second since midnight; both on the proleptic Gregorian
// calendar, as QDate counts.
QDate dateOf(ISC_DATE d)
{
    // Modified Julian day 0, 17 November 1858, is Julian day number 2400001, so adding that
    // constant converts the count: d = 0 gives QDate 1858-11-17.
    return QDate::fromJulianDay(qint64(d) + 2400001);
}

QTime timeOf(ISC_TIME t)
{
    // Dividing by 10 turns ten-thousandths into milliseconds and drops the last digit. For
    // example, 450015000 becomes 45001500 ms, which is 12:30:01.500.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// A SELECT ... FOR UPDATE counts as a Select. Every statement type not listed here becomes Other.
Statement::Kind kindOf(unsigned t)
{
    switch (t) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
        return Statement::Kind::Select;
    case isc_info_sql_stmt_insert:
        return Statement::Kind::Insert;
    case isc_info_sql_stmt_update:
        return Statement::Kind::Update;
    case isc_info_sql_stmt_delete:
        return Statement::Kind::Delete;
    case isc_info_sql_stmt_exec_procedure:
        return Statement::Kind::ExecProcedure;
    case isc_info_sql_stmt_ddl:
        return Statement::Kind::Ddl;
    default:
        return Statement::Kind::Other;
    }
}

} // namespace

// Only binds the database; there is no server statement until prepare().
Statement::Statement(Database &db)
    : m_db(db)
{ }

// Errors from release() are swallowed so the destructor cannot throw. The fetch status is disposed
// here rather than in release(), because it is kept for reuse across prepares.
Statement::~Statement()
{
    try {
        release();
    } catch (...) { }
    if (m_fetchStatus)
        m_fetchStatus->dispose();
}

// Closes the cursor before freeing the statement, then drops all described state so the object can
// be prepared again. If free() throws, release() drops the local reference instead. m_tr and m_sql
// keep their values.
void Statement::release()
{
    close();
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_stmt) {
        try {
            Status st;
            m_stmt->free(&st);
        } catch (const FbException &) {
            m_stmt->release();
        }
        m_stmt = nullptr;
    }
    m_params.clear();
    m_columns.clear();
    m_readers.clear();
    m_paramValues.clear();
    m_hasRow = false;
}

void Statement::prepare(Transaction &tr, const QString &sql)
{
    // The previous statement, its cursor and its parameter values are discarded before anything
    // else, even if the new prepare then fails.
    release();
    if (!m_db.isAttached())
        throw DbError(QStringLiteral("Database is not connected"));
    tr.startIfNeeded();
    m_tr = &tr;
    m_sql = sql;
    guard([&] {
        Status st;
        // The 3 is the SQL dialect. PREPARE_PREFETCH_METADATA makes the server return the
        // statement type and both metadata sets together with the prepare.
        m_stmt = m_db.handle()->prepare(&st, tr.handle(), 0, sql.toUtf8().constData(), 3,
                                        IStatement::PREPARE_PREFETCH_METADATA);
        m_kind = kindOf(m_stmt->getType(&st));
        m_inMeta = m_stmt->getInputMetadata(&st);
        m_outMeta = m_stmt->getOutputMetadata(&st);
        // The output buffer is sized once per prepare and reused. Each fetch or execute overwrites
        // the previous row, and value() always reads the current contents.
        m_outBuf = QByteArray(int(m_outMeta->getMessageLength(&st)), '\0');
    });
    m_params = describe(m_inMeta);
    m_columns = describe(m_outMeta);
    m_readers.clear();
    m_readers.reserve(m_columns.size());
    guard([&] {
        Status st;
        for (int i = 0; i < m_columns.size(); ++i) {
            const ColumnInfo &c = m_columns[i];
            Reader r;
            r.kind = readKindOf(c);
            r.offset = m_outMeta->getOffset(&st, unsigned(i));
            r.nullOffset = m_outMeta->getNullOffset(&st, unsigned(i));
            r.length = c.length;
            // The scale is negative or zero. For example, scale -2 gives divisor 100, so a stored
            // 12345 is read back as 123.45.
            r.divisor = pow10(-c.scale);
            m_readers << r;
        }
    });
    // Every parameter starts as an invalid QVariant, so an unset parameter is sent as NULL.
    m_paramValues = QVariantList(m_params.size());
}

// Searches aliases first, then field names, both case-insensitively; the first match wins. It
// returns -1 when nothing matches, and value(name) turns that into a null value.
int Statement::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].alias.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Indices are zero-based. Values persist across executions until clearParams() or the next
// prepare, and are only encoded when execute() or open() runs.
void Statement::setParam(int index, const QVariant &value)
{
    if (index < 0 || index >= m_paramValues.size())
        throw DbError(QStringLiteral("Parameter index %1 out of range").arg(index));
    m_paramValues[index] = value;
}

// Keeps the number of parameters and resets each value to NULL.
void Statement::clearParams()
{
    for (QVariant &v : m_paramValues)
        v = QVariant();
}

// Builds the input message. The described parameter types are replaced by the natural type of
// each value (text as VARCHAR, integers as BIGINT, numbers as DOUBLE PRECISION, dates, times and
// timestamps as such, blobs as blob ids), and the server converts to the column's type, so a
// text "12.50" reaches a NUMERIC column exactly and conversion errors are the database's own.
void Statement::writeParams()
{
    // With no parameters the buffer stays empty, and execute() and open() pass a null message.
    if (m_inMeta == nullptr || m_params.isEmpty()) {
        m_inBuf.clear();
        return;
    }
    Status st;
    IMetadataBuilder *builder = m_inMeta->getBuilder(&st);
    // Holds each parameter's bytes between the two passes: the first pass needs their length to
    // size the VARCHAR, and the second copies them.
    QList<QByteArray> texts(m_params.size());
    for (int i = 0; i < m_params.size(); ++i) {
        const QVariant &v = m_paramValues[i];
        const ColumnInfo &c = m_params[i];
        const unsigned idx = unsigned(i);
        // A null keeps the described type, marked nullable. An untyped parameter (SQL_NULL or 0)
        // gets a one-byte VARCHAR so the message still has a valid field for it.
        if (v.isNull() || !v.isValid()) {
            if (c.sqlType == SQL_NULL || c.sqlType == 0) {
                builder->setType(&st, idx, SQL_VARYING | 1);
                builder->setLength(&st, idx, 1);
            } else {
                builder->setType(&st, idx, c.sqlType | 1);
            }
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            // Integers bound for text or blob columns are sent as their decimal text instead of as
            // a BIGINT.
            if (c.isBlob() || c.isText())
                goto asText;
            builder->setType(&st, idx, SQL_INT64 | 1);
            builder->setScale(&st, idx, 0);
            builder->setLength(&st, idx, sizeof(ISC_INT64));
            break;
        // BOOLEAN columns get a native boolean; any other column gets 0 or 1 as a BIGINT.
        case QMetaType::Bool:
            if (c.sqlType == SQL_BOOLEAN) {
                builder->setType(&st, idx, SQL_BOOLEAN | 1);
                builder->setLength(&st, idx, 1);
            } else {
                builder->setType(&st, idx, SQL_INT64 | 1);
                builder->setScale(&st, idx, 0);
                builder->setLength(&st, idx, sizeof(ISC_INT64));
            }
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            if (c.isBlob() || c.isText())
                goto asText;
            // For example, 3.14159 for a NUMERIC(9,2) column is sent with scale -2 as
            // round(314.159) = 314, which the server reads as 3.14.
            if (c.scale < 0) {
                // Exact: send the value scaled to the column's decimals as a scaled BIGINT.
                builder->setType(&st, idx, SQL_INT64 | 1);
                builder->setScale(&st, idx, c.scale);
                builder->setLength(&st, idx, sizeof(ISC_INT64));
            } else {
                builder->setType(&st, idx, SQL_DOUBLE | 1);
                builder->setScale(&st, idx, 0);
                builder->setLength(&st, idx, sizeof(double));
            }
            break;
        case QMetaType::QDate:
            builder->setType(&st, idx, SQL_TYPE_DATE | 1);
            builder->setLength(&st, idx, sizeof(ISC_DATE));
            break;
        case QMetaType::QTime:
            builder->setType(&st, idx, SQL_TYPE_TIME | 1);
            builder->setLength(&st, idx, sizeof(ISC_TIME));
            break;
        case QMetaType::QDateTime:
            builder->setType(&st, idx, SQL_TIMESTAMP | 1);
            builder->setLength(&st, idx, sizeof(ISC_TIMESTAMP));
            break;
        case QMetaType::QByteArray:
            // Raw bytes for a blob column become a blob with that column's subtype. For any other
            // column they become a VARCHAR with character set 0. The declared length is at least
            // 1, while an empty array is still sent with length 0.
            if (c.isBlob()) {
                builder->setType(&st, idx, SQL_BLOB | 1);
                builder->setSubType(&st, idx, c.subType);
                builder->setLength(&st, idx, sizeof(ISC_QUAD));
            } else {
                texts[i] = v.toByteArray();
                builder->setType(&st, idx, SQL_VARYING | 1);
                builder->setCharSet(&st, idx, 0);
                builder->setLength(&st, idx, unsigned(std::max<qsizetype>(1, texts[i].size())));
            }
            break;
        default:
        // QString and every other type, plus numbers bound for text or blob columns, arrive here
        // and are sent as the UTF-8 of toString().
        asText:
            texts[i] = v.toString().toUtf8();
            if (c.isBlob()) {
                builder->setType(&st, idx, SQL_BLOB | 1);
                builder->setSubType(&st, idx, c.subType);
                builder->setLength(&st, idx, sizeof(ISC_QUAD));
            } else {
                builder->setType(&st, idx, SQL_VARYING | 1);
                builder->setCharSet(&st, idx, 0);
                builder->setLength(&st, idx, unsigned(std::max<qsizetype>(1, texts[i].size())));
            }
            break;
        }
    }
    // The built metadata replaces the described one as m_inMeta. Both execute() and open() pass it
    // with the buffer, so the server reads the message in this layout.
    IMessageMetadata *meta = builder->getMetadata(&st);
    builder->release();
    m_inMeta->release();
    m_inMeta = meta;

    // Second pass: the buffer is sized for the new layout, and every offset below comes from the
    // built metadata.
    m_inBuf = QByteArray(int(meta->getMessageLength(&st)), '\0');
    unsigned char *buf = reinterpret_cast<unsigned char *>(m_inBuf.data());
    IUtil *util = master()->getUtilInterface();
    for (int i = 0; i < m_params.size(); ++i) {
        const QVariant &v = m_paramValues[i];
        const unsigned idx = unsigned(i);
        // The null indicator is -1 for NULL and 0 for a present value.
        short *nullInd = reinterpret_cast<short *>(buf + meta->getNullOffset(&st, idx));
        unsigned char *p = buf + meta->getOffset(&st, idx);
        if (v.isNull() || !v.isValid()) {
            *nullInd = -1;
            continue;
        }
        *nullInd = 0;
        // The switch follows the type chosen in the first pass, not the value's type, so the
        // encoding always matches the declared field.
        const unsigned type = meta->getType(&st, idx) & ~1u;
        switch (type) {
        case SQL_INT64: {
            const int scale = meta->getScale(&st, idx);
            ISC_INT64 iv;
            if (scale < 0) {
                // A value beyond the 64-bit range would wrap around into another number.
                const double scaled = std::round(v.toDouble() * pow10(-scale));
                // The bounds are -2^63, inclusive, and 2^63, exclusive. NaN fails both
                // comparisons, so it is rejected too.
                if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
                    throw DbError(QStringLiteral("%1 is too large a number for parameter %2")
                                      .arg(v.toString(), QString::number(i + 1)));
                iv = ISC_INT64(scaled);
            } else if (v.typeId() == QMetaType::Bool) {
                iv = v.toBool() ? 1 : 0;
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                // std::round rounds halves away from zero, so 2.5 is sent as 3 and -2.5 as -3.
                const double d = std::round(v.toDouble());
                if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
                    throw DbError(QStringLiteral("%1 is too large a number for parameter %2")
                                      .arg(v.toString(), QString::number(i + 1)));
                iv = ISC_INT64(d);
            } else {
                iv = v.toLongLong();
            }
            std::memcpy(p, &iv, sizeof iv);
            break;
        }
        case SQL_BOOLEAN:
            *p = v.toBool() ? 1 : 0;
            break;
        case SQL_DOUBLE: {
            const double d = v.toDouble();
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate d = v.toDate();
            const ISC_DATE id
                = util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime t = v.toTime();
            // Milliseconds times 10 are ten-thousandths: 500 ms is sent as 5000.
            const ISC_TIME it = util->encodeTime(unsigned(t.hour()), unsigned(t.minute()),
                                                 unsigned(t.second()), unsigned(t.msec() * 10));
            std::memcpy(p, &it, sizeof it);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = util->encodeDate(
                unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
            ts.timestamp_time
                = util->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                   unsigned(dt.time().second()), unsigned(dt.time().msec() * 10));
            std::memcpy(p, &ts, sizeof ts);
            break;
        }
        // The blob is created in the statement's transaction before the statement runs. Raw bytes
        // go as they are; anything else goes as the UTF-8 text from the first pass.
        case SQL_BLOB: {
            const QByteArray data
                = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : texts[i];
            const ISC_QUAD id = writeBlob(m_db.handle(), m_tr->handle(), data);
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_VARYING: {
            // The VARCHAR layout is a two-byte length followed by the bytes, matching the length
            // declared in the first pass.
            const QByteArray &t = texts[i];
            const unsigned short len = static_cast<unsigned short>(t.size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + 2, t.constData(), size_t(t.size()));
            break;
        }
        default:
            *nullInd = -1;
            break;
        }
    }
}

// Runs a statement without a cursor after closing any open one. Only a procedure call with output
// columns receives a row into m_outBuf, which value() and row() then read. A SELECT run this way
// yields no row.
void Statement::execute()
{
    if (!m_stmt)
        throw DbError(QStringLiteral("Statement is not prepared"));
    close();
    m_tr->startIfNeeded();
    guard([&] {
        writeParams();
        Status st;
        const bool hasOutput = m_kind == Kind::ExecProcedure && !m_columns.isEmpty();
        m_stmt->execute(&st, m_tr->handle(), m_inMeta, m_inBuf.isEmpty() ? nullptr : m_inBuf.data(),
                        hasOutput ? m_outMeta : nullptr, hasOutput ? m_outBuf.data() : nullptr);
        m_hasRow = hasOutput;
    });
}

// Opens a cursor; rows then come one at a time from fetch(). Each open() sends the parameter
// values current at that moment.
void Statement::open()
{
    if (!m_stmt)
        throw DbError(QStringLiteral("Statement is not prepared"));
    close();
    m_tr->startIfNeeded();
    guard([&] {
        writeParams();
        Status st;
        m_cursor = m_stmt->openCursor(&st, m_tr->handle(), m_inMeta,
                                      m_inBuf.isEmpty() ? nullptr : m_inBuf.data(), m_outMeta, 0);
    });
    // One text cache per column, new for each cursor, so texts of an earlier result are never
    // reused.
    m_texts = std::vector<TextCache>(size_t(m_readers.size()));
}

// Returns false without a cursor or at the end of data. Each successful call overwrites the
// previous row in m_outBuf.
bool Statement::fetch()
{
    if (!m_cursor)
        return false;
    // One status object serves every row: the fetch loop allocates nothing of its own.
    if (!m_fetchStatus)
        m_fetchStatus = master()->getStatus();
    ThrowStatusWrapper st(m_fetchStatus);
    try {
        const int rc = m_cursor->fetchNext(&st, m_outBuf.data());
        m_hasRow = rc == IStatus::RESULT_OK;
        return m_hasRow;
    } catch (const FbException &e) {
        m_hasRow = false;
        // The error is built before init() resets the shared status, which would otherwise erase
        // the error's details.
        const DbError error = toDbError(e.getStatus());
        m_fetchStatus->init();
        throw error;
    }
}

// Clears the row flag and the text caches even when no cursor is open. m_cursor is cleared before
// closing, so a failed close leaves no stale pointer; the cursor is then released instead.
void Statement::close()
{
    m_hasRow = false;
    m_texts.clear();
    if (!m_cursor)
        return;
    IResultSet *rs = m_cursor;
    m_cursor = nullptr;
    try {
        Status st;
        rs->close(&st);
    } catch (const FbException &) {
        rs->release();
    }
}

// Hashes the bytes while checking that all are ASCII. Any byte of 0x80 or above sends the text to
// decodeText uncached. The cache therefore holds only ASCII, where Latin-1 decoding gives the
// right text. Columns with no cache (after execute()), empty texts and switched-off columns are
// decoded directly.
QString Statement::text(int column, const char *data, int size) const
{
    unsigned hash = 2166136261u;
    for (int i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80)
            return decodeText(data, size);
        hash = (hash ^ c) * 16777619u;
    }
    if (size == 0 || size_t(column) >= m_texts.size() || m_texts[size_t(column)].off)
        return QString::fromLatin1(data, size);
    TextCache &cache = m_texts[size_t(column)];
    // The column's first text is decoded without building a table, so a cursor that yields one row
    // never allocates one.
    if (cache.lookups++ == 0)
        return QString::fromLatin1(data, size);
    if (!cache.table)
        cache.grow();
    const QLatin1StringView bytes(data, size);
    unsigned i = hash & (cache.capacity - 1);
    for (; !cache.table[i].text.isNull(); i = (i + 1) & (cache.capacity - 1)) {
        const TextCache::Entry &e = cache.table[i];
        if (e.hash == hash && e.text.size() == size && bytes == e.text) {
            ++cache.hits;
            return e.text;
        }
    }
    const QString text = QString::fromLatin1(data, size);
    // For example, a column whose 1024th lookup misses after only 200 hits is switched off and its
    // table freed.
    if (cache.lookups == TextCache::kTrial && cache.hits < TextCache::kTrial / 4) {
        cache.off = true;
        cache.table.reset();
        return text;
    }
    if (cache.count < TextCache::kMaxTexts) {
        cache.table[i] = {text, hash};
        // The load stays at most one half: the 33rd entry in 64 slots makes 66 > 64, so the table
        // grows to 128.
        if (++cache.count * 2 > cache.capacity)
            cache.grow();
    }
    return text;
}

// A nonzero null indicator gives an invalid QVariant. Otherwise the reader's kind decides the
// decoding, at the offset fixed during prepare.
QVariant Statement::read(int column, const Reader &r, const unsigned char *buf) const
{
    if (load<short>(buf + r.nullOffset))
        return QVariant();
    const unsigned char *p = buf + r.offset;
    switch (r.kind) {
    case ReadChar: {
        // CHAR values arrive padded with spaces to the column length, so a CHAR(10) holding "ABC"
        // is returned as "ABC".
        int len = int(r.length);
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return text(column, reinterpret_cast<const char *>(p), len);
    }
    case ReadVarchar:
        return text(column, reinterpret_cast<const char *>(p + 2), load<unsigned short>(p));
    case ReadShort:
        return int(load<short>(p));
    case ReadLong:
        return int(load<ISC_LONG>(p));
    case ReadInt64:
        return qlonglong(load<ISC_INT64>(p));
    case ReadScaledShort:
        // Scaled values become doubles: 12345 with divisor 100 gives 123.45.
        return load<short>(p) / r.divisor;
    case ReadScaledLong:
        return load<ISC_LONG>(p) / r.divisor;
    case ReadScaledInt64:
        return double(load<ISC_INT64>(p)) / r.divisor;
    case ReadFloat:
        return double(load<float>(p));
    case ReadDouble:
        return load<double>(p);
    case ReadBoolean:
        return bool(*p);
    case ReadDate:
        return dateOf(load<ISC_DATE>(p));
    case ReadTime:
        return timeOf(load<ISC_TIME>(p));
    case ReadTimestamp: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        return QDateTime(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time));
    }
    case ReadBlob:
    case ReadTextBlob: {
        const QByteArray data
            = guard([&] { return readBlob(m_db.handle(), m_tr->handle(), load<ISC_QUAD>(p)); });
        if (r.kind == ReadTextBlob)
            return decodeText(data.constData(), int(data.size()));
        return data;
    }
    default:
        return QVariant();
    }
}

QVariant Statement::value(int column) const
{
    // Out-of-range columns, including the -1 from an unknown name, and the state with no current
    // row, all give a null value.
    if (!m_hasRow || column < 0 || column >= m_readers.size())
        return QVariant();
    return read(column, m_readers[column],
                reinterpret_cast<const unsigned char *>(m_outBuf.constData()));
}

QVariant Statement::value(const QString &name) const
{
    return value(columnIndex(name));
}

// out must hold at least as many elements as there are columns. Without a current row, each
// element is set to null.
void Statement::readRow(QVariant *out) const
{
    const auto *buf = reinterpret_cast<const unsigned char *>(m_outBuf.constData());
    const qsizetype n = m_readers.size();
    if (!m_hasRow) {
        std::fill(out, out + n, QVariant());
        return;
    }
    for (qsizetype i = 0; i < n; ++i)
        out[i] = read(int(i), m_readers[i], buf);
}

QVariantList Statement::row() const
{
    QVariantList out(m_readers.size());
    readRow(out.data());
    return out;
}

} // namespace kx
