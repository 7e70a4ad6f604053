#pragma once

#include "reports/engine/reportdatasource.h"

#include <QVector>

#include <memory>

namespace kx {

class Database;
class Statement;
class Transaction;

// A report data source over one SELECT on a Firebird database. Rows are fetched as the report
// reaches them (the first page does not wait for the last row) and kept, so that a second pass
// reads them again from memory.
// Named parameters (":KEYID") take the value of the master's field of the same name (by field
// name, then by alias) and the rows are read again when the master moves. Field aliases come
// from a field mapping text ("NAME=Alias" lines, "-" hides) or are the column names.
class SqlDataSource : public ReportDataSource
{
public:
    SqlDataSource(Database &db,
                  const QString &userName,
                  const QString &sql,
                  const QString &fieldMapping = QString());
    ~SqlDataSource() override;

    void setMaster(ReportDataSource *master) { m_master = master; }
    int readCount() const { return m_reads; }

    QString userName() const override { return m_userName; }
    QList<ReportField> fields() const override; // known once the statement was prepared
    void open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    void first() override { m_pos = 0; }
    void next() override;
    bool eof() const override;
    QVariant value(int fieldIndex) const override;
    ReportDataSource *master() const override { return m_master; }
    void masterMoved() override;

private:
    void read();
    void fetchUpTo(int row) const; // fetches until `row` is there or the cursor is at its end
    void finishCursor() const;

    Database &m_db;
    QString m_userName;
    QString m_sql;
    QList<ReportField> m_mapping;
    QList<ReportField> m_fields;
    QVector<int> m_columnOfField; // field index -> column of the result
    ReportDataSource *m_master = nullptr;
    mutable QVector<QVariantList> m_rows;
    mutable std::unique_ptr<Transaction> m_tr; // while the cursor is open
    mutable std::unique_ptr<Statement> m_st;
    int m_pos = 0;
    bool m_open = false;
    int m_reads = 0;
};

} // namespace kx
