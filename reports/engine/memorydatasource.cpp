/*
 * Serves rows held in memory through the ReportDataSource cursor, optionally narrowed to the rows
 * matching the master's current row. open() indexes rows by the link key of the detail field, then
 * masterMoved() picks the visible row list that first, next, eof and value walk. setMaster() must
 * come before open(), the only place the index is built.
 */
#include "reports/engine/memorydatasource.h"

#include "reports/engine/reporterror.h"

namespace kx {

namespace {

// Non-string numbers become a 17-digit number, so int 5 and double 5.0 both give "5". Strings stay
// as written, so "05" does not meet 5.
QString linkKey(const QVariant &v)
{
    // Numbers of different types (int from one side, double from the other) must meet.
    if (v.isNull())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && v.typeId() != QMetaType::QString)
        return QString::number(d, 'g', 17);
    return v.toString();
}

} // namespace

MemoryDataSource::MemoryDataSource(const QString &userName, const QList<ReportField> &fields)
    : m_userName(userName)
    , m_fields(fields)
{ }

MemoryDataSource::MemoryDataSource(const QString &userName, const QStringList &fieldNames)
    : m_userName(userName)
{
    for (const QString &n : fieldNames)
        m_fields.append(ReportField {n, n, false});
}

// Short rows need no padding, since value() reads through QList::value, which yields an invalid
// QVariant past the end.
void MemoryDataSource::addRow(const QVariantList &row)
{
    m_rows.append(row);
}

// While open, the link index still describes the old rows until the next open().
void MemoryDataSource::setRows(const QVector<QVariantList> &rows)
{
    m_rows = rows;
}

void MemoryDataSource::setMaster(ReportDataSource *master,
                                 const QString &masterField,
                                 const QString &detailField)
{
    m_master = master;
    m_masterField = masterField;
    m_detailIndex = nameIndex(detailField);
    if (master && m_detailIndex < 0)
        throw ReportError(
            QStringLiteral("Data set \"%1\" has no field \"%2\" to link to its master.")
                .arg(m_userName, detailField));
}

void MemoryDataSource::open()
{
    m_byLink.clear();
    if (m_master) {
        for (int r = 0; r < m_rows.size(); ++r)
            m_byLink[linkKey(m_rows.at(r).value(m_detailIndex))].append(r);
    }
    m_open = true;
    ++m_openCount;
    masterMoved();
}

void MemoryDataSource::close()
{
    m_open = false;
    m_visible.clear();
    m_byLink.clear();
    m_pos = 0;
    ++m_closeCount;
}

// Without a master every row is visible in order, and with a master at eof none is. A link value
// with no rows gives an empty list.
void MemoryDataSource::masterMoved()
{
    m_visible.clear();
    m_pos = 0;
    if (!m_open)
        return;
    if (!m_master) {
        m_visible.resize(m_rows.size());
        for (int r = 0; r < m_rows.size(); ++r)
            m_visible[r] = r;
        return;
    }
    if (m_master->eof())
        return;
    const int mi = m_master->nameIndex(m_masterField);
    if (mi < 0)
        throw ReportError(
            QStringLiteral("Master of \"%1\" has no field \"%2\".").arg(m_userName, m_masterField));
    m_visible = m_byLink.value(linkKey(m_master->value(mi)));
}

void MemoryDataSource::first()
{
    m_pos = 0;
}

void MemoryDataSource::next()
{
    if (m_pos < m_visible.size())
        ++m_pos;
}

bool MemoryDataSource::eof() const
{
    return !m_open || m_pos >= m_visible.size();
}

// The position is clamped to the last visible row, so past the end (position 3 of 3 rows) the last
// row's values are still returned.
QVariant MemoryDataSource::value(int fieldIndex) const
{
    if (!m_open || m_visible.isEmpty())
        return QVariant();
    const int pos = qMin(m_pos, static_cast<int>(m_visible.size()) - 1);
    return m_rows.at(m_visible.at(pos)).value(fieldIndex);
}

} // namespace kx
