#pragma once

#include "reports/engine/reportdatasource.h"

#include <QHash>
#include <QVector>

namespace kx {

// A report data source over rows held in memory: for data built by the program itself, for the
// command-line tool's data files and for tests. Optionally linked to a master source by one
// field on each side (the detail's rows are those whose link field equals the master's).
class MemoryDataSource : public ReportDataSource
{
public:
    MemoryDataSource(const QString &userName, const QList<ReportField> &fields);
    // Fields named and aliased alike.
    MemoryDataSource(const QString &userName, const QStringList &fieldNames);

    void addRow(const QVariantList &row); // missing trailing values are NULL
    void setRows(const QVector<QVariantList> &rows);
    int rowCount() const { return m_rows.size(); }

    // Master link by field names (not aliases).
    void
    setMaster(ReportDataSource *master, const QString &masterField, const QString &detailField);

    // Counters for tests: how often the engine opened and re-read the source.
    int openCount() const { return m_openCount; }
    int closeCount() const { return m_closeCount; }

    QString userName() const override { return m_userName; }
    QList<ReportField> fields() const override { return m_fields; }
    void open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int fieldIndex) const override;
    ReportDataSource *master() const override { return m_master; }
    void masterMoved() override;

private:
    QString m_userName;
    QList<ReportField> m_fields;
    QVector<QVariantList> m_rows;
    ReportDataSource *m_master = nullptr;
    QString m_masterField;
    int m_detailIndex = -1;
    QHash<QString, QVector<int>> m_byLink; // link value -> rows, built on open
    QVector<int> m_visible; // rows of the current master (all when no master)
    int m_pos = 0;
    bool m_open = false;
    int m_openCount = 0;
    int m_closeCount = 0;
};

} // namespace kx
