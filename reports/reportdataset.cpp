/*
 * Gives the report engine a row cursor over one Dataset: m_pos is the current row, next() advances
 * it and fetches more rows from the dataset when needed, and value() reads the current row by
 * turning a report field index into a dataset column. The field list is parsed once from the
 * mapping lines at construction; with no mapping lines, report field i is dataset column i.
 * Columns are looked up lazily into m_columns, which is emptied whenever the dataset opens or
 * closes. master() finds a sibling report data set by comparing dataset pointers.
 */
#include "reports/reportdataset.h"

#include <algorithm>

#include "data/dataset.h"

#include <stdexcept>

namespace kx {

ReportDataSet::ReportDataSet(const QString &componentName,
                             const QString &userName,
                             const QStringList &fieldAliases,
                             Dataset *dataset,
                             const QString &dataSourceName,
                             QObject *owner)
    : QObject(nullptr)
    , m_userName(userName)
    , m_aliasLines(fieldAliases)
    , m_fields(parseFieldMapping(fieldAliases.join(QLatin1Char('\n'))))
    , m_dataset(dataset)
    , m_dataSourceName(dataSourceName)
{
    // The check runs before the object gets its name and owner, so a rejected set is never
    // attached to the owner as a child.
    if (userName.trimmed().isEmpty())
        throw std::invalid_argument(
            QStringLiteral("%1: the user name of a report data set must not be blank.")
                .arg(componentName)
                .toStdString());
    setObjectName(componentName);
    setParent(owner);
    // A statement parameter that nothing supplies reads as NULL (no rows), not as a failure.
    if (dataset) {
        dataset->setUnboundParamsNull(true);
        // Columns are found again whenever the dataset opens (its statement may have changed).
        connect(dataset, &Dataset::opened, this, [this] { m_columns.clear(); });
        connect(dataset, &Dataset::closed, this, [this] { m_columns.clear(); });
    }
}

ReportDataSet::~ReportDataSet() = default;

// With a mapping, its fields are returned as parsed. With no mapping and no dataset, the result is
// the empty mapping. Otherwise each current dataset column becomes a field whose name and alias
// are both the column name.
QList<ReportField> ReportDataSet::fields() const
{
    if (!m_fields.isEmpty() || !m_dataset)
        return m_fields;
    QList<ReportField> all;
    for (const QString &name : m_dataset->fieldNames())
        all << ReportField {name, name, false};
    return all;
}

void ReportDataSet::open()
{
    if (!m_dataset)
        throw std::runtime_error(
            QStringLiteral("%1 has no dataset").arg(objectName()).toStdString());
    // Closing first makes open() run the current statement again even when the dataset was already
    // active.
    m_dataset->close();
    m_columns.clear();
    m_dataset->open();
    // Resets m_pos to 0 and moves the dataset to its first row.
    first();
}

void ReportDataSet::close()
{
    m_columns.clear();
    if (m_dataset)
        m_dataset->close();
    m_pos = 0;
}

bool ReportDataSet::isOpen() const
{
    return m_dataset && m_dataset->isActive();
}

void ReportDataSet::first()
{
    m_pos = 0;
    if (isOpen())
        m_dataset->first();
}

void ReportDataSet::next()
{
    if (!isOpen())
        return;
    ++m_pos;
    // A dataset that loads rows in batches may not yet hold row m_pos. For example, with 100 rows
    // loaded and m_pos now 100, fetchMore runs until row 100 exists or nothing is left. When
    // nothing is left, m_pos stays equal to recordCount and eof() turns true.
    while (m_pos >= m_dataset->recordCount() && m_dataset->canFetchMore())
        m_dataset->fetchMore();
    if (m_pos < m_dataset->recordCount())
        m_dataset->setCurrentRow(m_pos);
}

bool ReportDataSet::eof() const
{
    return !isOpen() || m_pos >= m_dataset->recordCount();
}

int ReportDataSet::datasetIndex(int fieldIndex) const
{
    if (fieldIndex < 0)
        return -1;
    // Without a mapping the report field index is the dataset column index; an index past the last
    // column gives -1.
    if (m_fields.isEmpty())
        return fieldIndex < m_dataset->fieldCount() ? fieldIndex : -1;
    if (fieldIndex >= m_fields.size())
        return -1;
    // The cache is rebuilt whenever its size differs from the field count. After the clear done on
    // open or close, that is the first read of each opening.
    if (m_columns.size() != m_fields.size()) {
        m_columns.resize(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            m_columns[i] = m_dataset->fieldIndex(m_fields.at(i).name);
    }
    return m_columns.at(fieldIndex);
}

QVariant ReportDataSet::value(int fieldIndex) const
{
    if (!isOpen() || m_dataset->recordCount() == 0)
        return QVariant();
    // Past the last row the source stays on it, as the dataset does, so that bands printed
    // after the data (summary, last page footer) still read the last row.
    const int row = std::min(m_pos, m_dataset->recordCount() - 1);
    const int i = datasetIndex(fieldIndex);
    return i < 0 ? QVariant() : m_dataset->valueAt(row, i);
}

ReportDataSource *ReportDataSet::master() const
{
    if (!m_dataset || !m_dataset->masterSource() || !parent())
        return nullptr;
    for (QObject *o : parent()->children()) {
        auto *rds = qobject_cast<ReportDataSet *>(o);
        // The dataset pointers are compared. The first matching sibling in the owner's child order
        // wins, and this set itself is excluded.
        if (rds && rds != this && rds->dataset() == m_dataset->masterSource())
            return rds;
    }
    return nullptr;
}

void ReportDataSet::masterMoved()
{
    // Only the position returns to 0, so the detail rows for the master's new row are read from
    // their start.
    first();
}

} // namespace kx
