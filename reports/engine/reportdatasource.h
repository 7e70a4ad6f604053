#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kx {

// One field of a report data set: the field name of the underlying data, the alias layouts
// know it by, and whether it is hidden from layout designers (a "-" line of a field mapping).
// Hidden fields can still be read by expressions that name their alias.
struct ReportField
{
    QString name;
    QString alias;
    bool hidden = false;

    bool operator==(const ReportField &) const = default;
};

// Field mapping text as data source definitions store it: one line per field, "NAME=Alias", a
// leading "-" hides the field ("-KEYID=KEYID"). A line without "=" uses the name as its alias;
// blank lines are skipped. Order is kept.
QList<ReportField> parseFieldMapping(const QString &text);

// What the report engine reads data through: a forward cursor over rows, known to layouts by its
// user name, with fields addressed by alias. The engine never sees the database; the program
// wraps its datasets in this interface (see MemoryDataSource for a complete small example).
//
// Life cycle during one report run: the engine calls open() on every source the layout uses
// (a master before its details) when the run starts and close() when it ends, also when the run
// fails. A band bound to the source walks it with first() / next() until eof(); sources that are
// only named in expressions are positioned on their first row and read from there.
//
// Master link: a source whose rows depend on the current row of another source returns that one
// from master(). Whenever the engine has moved the master to another row it calls masterMoved()
// on the detail, which reads its rows again for the master's current row, and then first().
// A source that follows its master by itself (a signal of the underlying dataset) may leave
// masterMoved() empty, as long as its rows match the master's row when first() is called.
class ReportDataSource
{
public:
    virtual ~ReportDataSource();

    // The name layouts refer to ("Invoice", "Sales Person"). Case-sensitive.
    virtual QString userName() const = 0;
    // Every field in order, hidden ones included and marked.
    virtual QList<ReportField> fields() const = 0;

    // Reads the data; throws (ReportError or the data layer's own exception type, whose text is
    // shown) when it cannot. open() on an open source may re-read it.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Cursor: first() goes to the first row; next() to the following one; eof() is true when
    // there is no row left to visit (no rows at all, or moved past the last one).
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    // Value of field i (index into fields()) in the current row; an invalid QVariant for SQL
    // NULL, for an index out of range and when there are no rows. After moving past the last
    // row the source stays on it, as a dataset stays on its last record: bands printed after
    // the data (summary, last page footer) read the last row. Binary fields come as QByteArray,
    // dates as QDate / QDateTime / QTime, numbers as int, qlonglong or double.
    virtual QVariant value(int fieldIndex) const = 0;

    virtual ReportDataSource *master() const { return nullptr; }
    virtual void masterMoved() { }

    // Helpers over fields().
    int aliasIndex(const QString &alias) const; // exact alias first, then case-insensitive; -1
    int nameIndex(const QString &fieldName) const; // by field name, case-insensitive; -1
    QVariant value(const QString &alias) const;
    QStringList aliases(bool includeHidden = false) const;
};

} // namespace kx
