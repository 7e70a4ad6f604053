/*
 * Implements a data source that reads its rows lazily and keeps them. read() prepares the query in
 * a read-only transaction, binds each named parameter from the master's current row, opens the
 * cursor and keeps the statement and transaction. next(), eof() and value() pull rows through
 * fetchUpTo only as far as the current position needs, appending them to m_rows. When the cursor
 * runs dry, finishCursor closes the statement and commits, so a pass after first() reads only from
 * memory. The field list and its column map are built on the first read and reused afterwards.
 */
#include "reports/engine/tool/sqldatasource.h"

#include "data/fbclient.h"
#include "data/sqlparams.h"
#include "reports/engine/reporterror.h"

namespace kx {

SqlDataSource::SqlDataSource(Database &db,
                             const QString &userName,
                             const QString &sql,
                             const QString &fieldMapping)
    : m_db(db)
    , m_userName(userName)
    , m_sql(sql)
    , m_mapping(parseFieldMapping(fieldMapping))
{ }

SqlDataSource::~SqlDataSource()
{
    // A destructor must not throw, so an error while closing the statement or committing is
    // dropped here.
    try {
        finishCursor();
    } catch (...) { }
}

QList<ReportField> SqlDataSource::fields() const
{
    // Before the first read m_fields is empty, so the whole mapping is reported, even fields the
    // result turns out not to have.
    return m_fields.isEmpty() ? m_mapping : m_fields;
}

void SqlDataSource::open()
{
    m_open = true;
    // The query runs at once, so a missing parameter raises ReportError from open() rather than
    // from the first row.
    read();
}

void SqlDataSource::close()
{
    m_open = false;
    finishCursor();
    m_rows.clear();
    m_pos = 0;
}

void SqlDataSource::next()
{
    // The current row is fetched first so that m_pos stops at one past the last row; e.g. with 3
    // rows it goes 0, 1, 2, 3 and then stays at 3, which eof() reports.
    fetchUpTo(m_pos);
    if (m_pos < m_rows.size())
        ++m_pos;
}

bool SqlDataSource::eof() const
{
    if (!m_open)
        return true;
    // Reading the end can itself fetch a row, which is why the fetch members are const over
    // mutable state.
    fetchUpTo(m_pos);
    return m_pos >= m_rows.size();
}

void SqlDataSource::fetchUpTo(int row) const
{
    // Each fetch appends one row; the loop ends when `row` exists or when finishCursor has reset
    // m_st at the end of the result.
    while (row >= m_rows.size() && m_st) {
        if (m_st->fetch())
            m_rows.append(m_st->row());
        else
            finishCursor();
    }
}

void SqlDataSource::finishCursor() const
{
    // The statement is closed before its transaction is committed, and both are reset so a second
    // call does nothing.
    if (m_st) {
        m_st->close();
        m_st.reset();
    }
    if (m_tr) {
        m_tr->commit();
        m_tr.reset();
    }
}

QVariant SqlDataSource::value(int fieldIndex) const
{
    // A closed source or an out-of-range field index gives a null QVariant.
    if (!m_open || fieldIndex < 0 || fieldIndex >= m_columnOfField.size())
        return QVariant();
    fetchUpTo(m_pos);
    if (m_rows.isEmpty())
        return QVariant();
    // Past the last row (eof) the last row is read; e.g. with 3 rows and m_pos 3, row 2.
    const int pos = qMin(m_pos, static_cast<int>(m_rows.size()) - 1);
    return m_rows.at(pos).value(m_columnOfField.at(fieldIndex));
}

void SqlDataSource::masterMoved()
{
    // While closed a master move is ignored; open() reads with the master's values then.
    if (m_open)
        read();
}

void SqlDataSource::read()
{
    // Each read starts again from an empty cache at row 0; m_reads is what readCount() reports.
    finishCursor();
    m_rows.clear();
    m_pos = 0;
    ++m_reads;
    // The parsed SQL is prepared, and the parameter names are bound below by their index.
    const ParsedSql parsed = parseNamedParams(m_sql);
    auto tr = std::make_unique<Transaction>(m_db, Transaction::Mode::ReadOnly);
    tr->start();
    auto owned = std::make_unique<Statement>(m_db);
    Statement &st = *owned;
    st.prepare(*tr, parsed.sql);
    for (int i = 0; i < parsed.names.size(); ++i) {
        const QString &name = parsed.names.at(i);
        QVariant v;
        // With the master at its end the parameter is bound as a null QVariant; with no master at
        // all, any named parameter is an error.
        if (m_master && !m_master->eof()) {
            int mi = m_master->nameIndex(name);
            if (mi < 0)
                mi = m_master->aliasIndex(name);
            if (mi < 0)
                throw ReportError(
                    QStringLiteral("The data set \"%1\" needs the parameter %2, which "
                                   "its master does not have.")
                        .arg(m_userName, name));
            v = m_master->value(mi);
        } else if (!m_master) {
            throw ReportError(QStringLiteral("The data set \"%1\" needs the parameter %2.")
                                  .arg(m_userName, name));
        }
        st.setParam(i, v);
    }
    // Fields: the mapping's fields that the result has, in the mapping's order; without a
    // mapping every column under its own name.
    if (m_fields.isEmpty()) {
        // Done on the first read only, so later reads keep the field indices and columns found
        // then.
        const QList<ColumnInfo> &cols = st.columns();
        if (m_mapping.isEmpty()) {
            for (int c = 0; c < cols.size(); ++c) {
                m_fields.append(ReportField {cols.at(c).alias, cols.at(c).alias, false});
                m_columnOfField.append(c);
            }
        } else {
            for (const ReportField &f : std::as_const(m_mapping)) {
                const int c = st.columnIndex(f.name);
                // Mapped fields that the result lacks are dropped, so field indices count only the
                // fields that are present.
                if (c < 0)
                    continue;
                m_fields.append(f);
                m_columnOfField.append(c);
            }
        }
    }
    // The transaction and statement move into the members only after open succeeds; if anything
    // above throws, the local owners destroy them and m_st stays empty.
    st.open();
    m_tr = std::move(tr);
    m_st = std::move(owned);
}

} // namespace kx
