#pragma once

// Helpers shared by the backup and restore tests: a sample table with data of every common
// type, a fingerprint of tables (row count and a digest of every value in key order), and the
// raw bytes of files.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kx::test {

// Creates table SAMPLE (integer key, text, money, date, text blob) in the database at path
// and fills it with `rows` rows.
void fillSample(const QString &path, int rows);

// One line per table: "NAME rows digest", the digest over all values ordered by the first
// column. Equal fingerprints mean equal data.
QString fingerprint(const QString &dataSource, const QStringList &tables);

QByteArray fileBytes(const QString &path);

// While it lives, no file this process writes can grow beyond `bytes` bytes: a write past it
// fails ("file too large") as on a full disk, in the middle of whatever is being written.
// Files that exist and were sized before (the engine's lock files) are not affected.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    unsigned long long m_soft;
    void (*m_handler)(int);
};

// Names of the files in a folder, sorted.
QStringList filesIn(const QString &folder);

// A copy of `file` cut to `bytes` bytes, written to `target`.
void writeTruncated(const QString &file, const QString &target, qint64 bytes);

} // namespace kx::test
