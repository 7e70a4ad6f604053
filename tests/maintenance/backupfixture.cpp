/*
 * Test helpers that create, read back and damage the data used by the backup tests. fillSample
 * makes table SAMPLE in one committed transaction and fills it in a second one. fingerprint reads
 * tables back in one read-only transaction and turns them into comparable text. FileSizeLimit
 * lowers the process's soft file-size limit for as long as it lives, and its destructor puts back
 * both the limit and the SIGXFSZ handler. fileBytes throws on an unreadable file, and
 * writeTruncated uses it to make cut copies.
 */
#include "tests/maintenance/backupfixture.h"

#include "data/fbclient.h"
#include "tests/support/tempdatabase.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

namespace kx::test {

void fillSample(const QString &path, int rows)
{
    Database db;
    db.attach(path, TempDatabase::user(), TempDatabase::password());
    {
        // The table is committed in its own transaction before the insert transaction starts, so
        // the INSERT can be prepared against it.
        Transaction ddl(db, Transaction::Mode::ReadWrite);
        ddl.start();
        db.executeImmediate(
            ddl,
            QStringLiteral(
                "CREATE TABLE SAMPLE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), "
                "AMOUNT NUMERIC(18,2), DAYDATE DATE, NOTE BLOB SUB_TYPE TEXT)"));
        ddl.commit();
    }
    Transaction tr(db, Transaction::Mode::ReadWrite);
    tr.start();
    Statement ins(db);
    ins.prepare(tr, QStringLiteral("INSERT INTO SAMPLE VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        ins.setParam(0, i);
        // The non-ASCII text checks that encoding survives backup and restore.
        ins.setParam(1, QStringLiteral("Row %1 Ångström").arg(i));
        // This always gives two decimals, so it fits NUMERIC(18,2). For example, i = 3 gives
        // 30.75.
        ins.setParam(2, i * 10.25);
        ins.setParam(3, QDate(2024, 1, 1).addDays(i));
        // The blob length cycles between 1 and 50 characters. For example, i = 49 gives 50 and i =
        // 50 gives 1.
        ins.setParam(4, QString(i % 50 + 1, QLatin1Char('n')));
        ins.execute();
    }
    tr.commit();
    db.detach();
}

QString fingerprint(const QString &dataSource, const QStringList &tables)
{
    Database db;
    db.attach(dataSource, TempDatabase::user(), TempDatabase::password());
    Transaction tr(db, Transaction::Mode::ReadOnly);
    tr.start();
    QStringList lines;
    for (const QString &table : tables) {
        Statement st(db);
        // The table name goes into the SQL unquoted. ORDER BY 1 sorts by the first column, so the
        // digest does not depend on the order the rows are stored in.
        st.prepare(tr, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        st.open();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        int count = 0;
        while (st.fetch()) {
            ++count;
            for (const QVariant &v : st.row())
                hash.addData(QByteArray(
                    (v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '\x1f'));
            hash.addData("\x1e");
        }
        st.close();
        lines << QStringLiteral("%1 %2 %3")
                     .arg(table)
                     .arg(count)
                     .arg(QString::fromLatin1(hash.result().toHex()));
    }
    tr.commit();
    db.detach();
    return lines.join(QLatin1Char('\n'));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed and saved. The hard limit is passed back unchanged.
    m_soft = limit.rlim_cur;
    // Without the signal the write itself fails, and the writer reports it.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_soft);
    // A failure here is ignored, because a destructor cannot throw.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_handler);
}

QStringList filesIn(const QString &folder)
{
    // This returns bare names, not paths, sorted by name. Without QDir::Hidden, hidden files are
    // not listed.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

void writeTruncated(const QString &file, const QString &target, qint64 bytes)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + target.toStdString());
    // When bytes is larger than the file, the whole file is copied.
    out.write(fileBytes(file).left(bytes));
}

} // namespace kx::test
