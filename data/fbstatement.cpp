// Statements of the client layer: metadata, typed values both ways, cursors.
#include "data/fbclient.h"
#include "data/fbinternal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace kx {

using namespace fbinternal;

// -------------------------------------------------------------------------------- ColumnInfo

bool ColumnInfo::isText() const
{
    return sqlType == SQL_TEXT || sqlType == SQL_VARYING;
}
bool ColumnInfo::isNumeric() const
{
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
    return sqlType == SQL_BLOB && subType == 1;
}

// --------------------------------------------------------------------------------- Statement

namespace {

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
        c.sqlType = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.scale = meta->getScale(&st, i);
        c.length = meta->getLength(&st, i);
        c.nullable = meta->isNullable(&st, i);
        if (c.alias.isEmpty())
            c.alias = c.name;
        out << c;
    }
    return out;
}

double pow10(int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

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

QVariant readValue(const ColumnInfo &c,
                   const unsigned char *buf,
                   unsigned offset,
                   unsigned nullOffset,
                   IAttachment *att,
                   ITransaction *tra)
{
    if (*reinterpret_cast<const short *>(buf + nullOffset))
        return QVariant();
    const unsigned char *p = buf + offset;
    IUtil *util = master()->getUtilInterface();
    switch (c.sqlType) {
    case SQL_TEXT: {
        int len = int(c.length);
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return decodeText(reinterpret_cast<const char *>(p), len);
    }
    case SQL_VARYING: {
        const unsigned short len = *reinterpret_cast<const unsigned short *>(p);
        return decodeText(reinterpret_cast<const char *>(p + 2), len);
    }
    case SQL_SHORT: {
        const short v = *reinterpret_cast<const short *>(p);
        return c.scale ? QVariant(v / pow10(-c.scale)) : QVariant(int(v));
    }
    case SQL_LONG: {
        const ISC_LONG v = *reinterpret_cast<const ISC_LONG *>(p);
        return c.scale ? QVariant(v / pow10(-c.scale)) : QVariant(int(v));
    }
    case SQL_INT64: {
        const ISC_INT64 v = *reinterpret_cast<const ISC_INT64 *>(p);
        return c.scale ? QVariant(double(v) / pow10(-c.scale)) : QVariant(qlonglong(v));
    }
    case SQL_FLOAT:
        return double(*reinterpret_cast<const float *>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return *reinterpret_cast<const double *>(p);
    case SQL_BOOLEAN:
        return bool(*p);
    case SQL_TYPE_DATE: {
        unsigned y, m, d;
        util->decodeDate(*reinterpret_cast<const ISC_DATE *>(p), &y, &m, &d);
        return QDate(int(y), int(m), int(d));
    }
    case SQL_TYPE_TIME: {
        unsigned h, mi, s, f;
        util->decodeTime(*reinterpret_cast<const ISC_TIME *>(p), &h, &mi, &s, &f);
        return QTime(int(h), int(mi), int(s), int(f / 10));
    }
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP *ts = reinterpret_cast<const ISC_TIMESTAMP *>(p);
        unsigned y, m, d, h, mi, s, f;
        util->decodeDate(ts->timestamp_date, &y, &m, &d);
        util->decodeTime(ts->timestamp_time, &h, &mi, &s, &f);
        return QDateTime(QDate(int(y), int(m), int(d)),
                         QTime(int(h), int(mi), int(s), int(f / 10)));
    }
    case SQL_BLOB: {
        const QByteArray data = readBlob(att, tra, *reinterpret_cast<const ISC_QUAD *>(p));
        if (c.subType == 1)
            return decodeText(data.constData(), int(data.size()));
        return data;
    }
    case SQL_NULL:
        return QVariant();
    default:
        return QVariant();
    }
}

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

Statement::Statement(Database &db)
    : m_db(db)
{ }

Statement::~Statement()
{
    try {
        release();
    } catch (...) { }
}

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
    m_paramValues.clear();
    m_hasRow = false;
}

void Statement::prepare(Transaction &tr, const QString &sql)
{
    release();
    if (!m_db.isAttached())
        throw DbError(QStringLiteral("Database is not connected"));
    tr.startIfNeeded();
    m_tr = &tr;
    m_sql = sql;
    guard([&] {
        Status st;
        m_stmt = m_db.handle()->prepare(&st, tr.handle(), 0, sql.toUtf8().constData(), 3,
                                        IStatement::PREPARE_PREFETCH_METADATA);
        m_kind = kindOf(m_stmt->getType(&st));
        m_inMeta = m_stmt->getInputMetadata(&st);
        m_outMeta = m_stmt->getOutputMetadata(&st);
        m_outBuf = QByteArray(int(m_outMeta->getMessageLength(&st)), '\0');
    });
    m_params = describe(m_inMeta);
    m_columns = describe(m_outMeta);
    m_offsets.clear();
    m_nullOffsets.clear();
    guard([&] {
        Status st;
        for (int i = 0; i < m_columns.size(); ++i) {
            m_offsets << m_outMeta->getOffset(&st, unsigned(i));
            m_nullOffsets << m_outMeta->getNullOffset(&st, unsigned(i));
        }
    });
    m_paramValues = QVariantList(m_params.size());
}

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

void Statement::setParam(int index, const QVariant &value)
{
    if (index < 0 || index >= m_paramValues.size())
        throw DbError(QStringLiteral("Parameter index %1 out of range").arg(index));
    m_paramValues[index] = value;
}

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
    if (m_inMeta == nullptr || m_params.isEmpty()) {
        m_inBuf.clear();
        return;
    }
    Status st;
    IMetadataBuilder *builder = m_inMeta->getBuilder(&st);
    QList<QByteArray> texts(m_params.size());
    for (int i = 0; i < m_params.size(); ++i) {
        const QVariant &v = m_paramValues[i];
        const ColumnInfo &c = m_params[i];
        const unsigned idx = unsigned(i);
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
            if (c.isBlob() || c.isText())
                goto asText;
            builder->setType(&st, idx, SQL_INT64 | 1);
            builder->setScale(&st, idx, 0);
            builder->setLength(&st, idx, sizeof(ISC_INT64));
            break;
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
    IMessageMetadata *meta = builder->getMetadata(&st);
    builder->release();
    m_inMeta->release();
    m_inMeta = meta;

    m_inBuf = QByteArray(int(meta->getMessageLength(&st)), '\0');
    unsigned char *buf = reinterpret_cast<unsigned char *>(m_inBuf.data());
    IUtil *util = master()->getUtilInterface();
    for (int i = 0; i < m_params.size(); ++i) {
        const QVariant &v = m_paramValues[i];
        const unsigned idx = unsigned(i);
        short *nullInd = reinterpret_cast<short *>(buf + meta->getNullOffset(&st, idx));
        unsigned char *p = buf + meta->getOffset(&st, idx);
        if (v.isNull() || !v.isValid()) {
            *nullInd = -1;
            continue;
        }
        *nullInd = 0;
        const unsigned type = meta->getType(&st, idx) & ~1u;
        switch (type) {
        case SQL_INT64: {
            const int scale = meta->getScale(&st, idx);
            ISC_INT64 iv;
            if (scale < 0)
                iv = ISC_INT64(std::llround(v.toDouble() * pow10(-scale)));
            else if (v.typeId() == QMetaType::Bool)
                iv = v.toBool() ? 1 : 0;
            else
                iv = v.toLongLong();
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
        case SQL_BLOB: {
            const QByteArray data
                = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : texts[i];
            const ISC_QUAD id = writeBlob(m_db.handle(), m_tr->handle(), data);
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_VARYING: {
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
}

bool Statement::fetch()
{
    if (!m_cursor)
        return false;
    return guard([&] {
        Status st;
        const int rc = m_cursor->fetchNext(&st, m_outBuf.data());
        m_hasRow = rc == IStatus::RESULT_OK;
        return m_hasRow;
    });
}

void Statement::close()
{
    m_hasRow = false;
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

QVariant Statement::value(int column) const
{
    if (!m_hasRow || column < 0 || column >= m_columns.size())
        return QVariant();
    return guard([&] {
        return readValue(m_columns[column],
                         reinterpret_cast<const unsigned char *>(m_outBuf.constData()),
                         m_offsets[column], m_nullOffsets[column], m_db.handle(), m_tr->handle());
    });
}

QVariant Statement::value(const QString &name) const
{
    return value(columnIndex(name));
}

QVariantList Statement::row() const
{
    QVariantList out;
    out.reserve(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        out << value(i);
    return out;
}

} // namespace kx
