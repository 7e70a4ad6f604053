// The Firebird client layer, the Dataset and the data module against a real embedded database.
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/tdm.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace kx;
using kx::test::FakePrompter;
using kx::test::TempDatabase;

namespace {

// A small database of our own: a header table and a detail table with the program's
// conventions (KEYID from GLOBALKEY_ID_GEN, FKEYID to the header), a check that refuses
// negative amounts, and two procedures.
class DatasetTest : public ::testing::Test
{
protected:
    // Each test gets a new empty database file, connects the fixture's data module to it and
    // builds the schema before the test body runs.
    void SetUp() override
    {
        db.createEmpty();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // connection.
        ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
        const char *ddl[] = {
            "CREATE GENERATOR GLOBALKEY_ID_GEN",
            "CREATE TABLE HDR (KEYID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
            "AMOUNT NUMERIC(18,2) CHECK (AMOUNT >= 0), QTY NUMERIC(18,4), CNT SMALLINT, "
            "BIG BIGINT, RATIO DOUBLE PRECISION, D DATE, T TIME, TS TIMESTAMP, CODE CHAR(5), "
            "REMARK BLOB SUB_TYPE 1, PIC BLOB SUB_TYPE 0, "
            "STAMP VARCHAR(20) DEFAULT 'server', KEYFOLDER INTEGER)",
            "CREATE TABLE DET (KEYID INTEGER NOT NULL PRIMARY KEY, FKEYID INTEGER, ITEM "
            "VARCHAR(20))",
            "CREATE PROCEDURE NOARGS RETURNS (RETVAL INTEGER) AS BEGIN RETVAL = 7; END",
            "CREATE PROCEDURE ADDUP (A INTEGER, B INTEGER, C INTEGER) RETURNS (RETVAL INTEGER, "
            "TXT VARCHAR(20)) AS BEGIN RETVAL = A + B + C; TXT = 'sum'; END",
            "CREATE PROCEDURE ONEARG (A INTEGER) RETURNS (RETVAL INTEGER) AS BEGIN "
            "IF (A < 0) THEN EXCEPTION NEGATIVE_ARG; RETVAL = A * 2; END",
        };
        // The exception has to exist before ONEARG is created, because ONEARG's body names it.
        dm.MainDB.executeImmediate(
            dm.trWrite,
            QStringLiteral("CREATE EXCEPTION NEGATIVE_ARG 'Argument must not be negative'"));
        dm.trWrite.commit();
        for (const char *s : ddl) {
            dm.MainDB.executeImmediate(dm.trWrite, QString::fromUtf8(s));
            // Each statement is committed on its own, so every object exists before a later
            // statement refers to it.
            dm.trWrite.commit();
        }
    }

    // Points the data module's header dataset at HDR with select, refresh, insert, update and
    // delete texts. The insert always writes KEYFOLDER 1, and the update writes only KEYID, NAME
    // and AMOUNT.
    Dataset *headerDataset()
    {
        Dataset *ds = dm.dtCoreHdr;
        ds->setStatements(
            QStringLiteral("SELECT * FROM HDR ORDER BY KEYID"),
            QStringLiteral("SELECT * FROM HDR WHERE KEYID=:OLD_KEYID"),
            QStringLiteral("INSERT INTO HDR (KEYID, NAME, AMOUNT, QTY, CNT, BIG, RATIO, D, T, TS, "
                           "CODE, REMARK, PIC, KEYFOLDER) VALUES (:KEYID, :NAME, :AMOUNT, :QTY, "
                           ":CNT, :BIG, :RATIO, :D, :T, :TS, :CODE, :REMARK, :PIC, 1)"),
            QStringLiteral("UPDATE HDR SET KEYID=:KEYID, NAME=:NAME, AMOUNT=:AMOUNT "
                           "WHERE KEYID=:OLD_KEYID"),
            QStringLiteral("DELETE FROM HDR WHERE KEYID=:OLD_KEYID"));
        return ds;
    }

    // Counts with a separate Statement on the read transaction, so the test sees the rows in the
    // table rather than a dataset's buffer.
    qint64 count(const QString &table)
    {
        Statement st(dm.MainDB);
        st.prepare(dm.trRead, QStringLiteral("SELECT COUNT(*) FROM ") + table);
        st.open();
        st.fetch();
        return st.value(0).toLongLong();
    }

    // Declared before dm, so it is constructed first and destroyed last and exists for the data
    // module's whole life.
    FakePrompter prompter;
    TempDatabase db;
    Tdm dm;
};

} // namespace

TEST_F(DatasetTest, TypedValuesRoundTrip)
{
    Dataset *ds = headerDataset();
    ds->open();
    ds->append();
    const QDateTime ts(QDate(2026, 12, 1), QTime(13, 45, 30, 250));
    // Ten bytes including a zero byte, so the length is passed explicitly instead of stopping at
    // the first zero.
    const QByteArray picture("\x00\xff\x10 binary", 10);
    // A text longer than 65535 characters and ending in a CRLF checks that REMARK keeps both its
    // full length and its line break.
    const QString longText = QString(70000, QLatin1Char('x')) + QStringLiteral("\r\nend");
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Ångström Ltd"));
    // Three decimals written into NUMERIC(18,2) are read back rounded to 1234.57.
    ds->setValue(QStringLiteral("AMOUNT"), QStringLiteral("1234.565"));
    ds->setValue(QStringLiteral("QTY"), 2.5);
    ds->setValue(QStringLiteral("CNT"), 12);
    ds->setValue(QStringLiteral("BIG"), Q_INT64_C(9000000000));
    ds->setValue(QStringLiteral("RATIO"), 0.1);
    ds->setValue(QStringLiteral("D"), QDate(2026, 2, 28));
    ds->setValue(QStringLiteral("T"), QTime(8, 30));
    ds->setValue(QStringLiteral("TS"), ts);
    ds->setValue(QStringLiteral("CODE"), QStringLiteral("AB"));
    ds->setValue(QStringLiteral("REMARK"), longText);
    ds->setValue(QStringLiteral("PIC"), picture);
    ds->post();

    // Closing and reopening reads every value back from the database, not from the dataset's
    // buffer.
    ds->close();
    ds->open();
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->value(QStringLiteral("NAME")).toString(), QStringLiteral("Ångström Ltd"));
    EXPECT_DOUBLE_EQ(ds->value(QStringLiteral("AMOUNT")).toDouble(), 1234.57);
    EXPECT_DOUBLE_EQ(ds->value(QStringLiteral("QTY")).toDouble(), 2.5);
    EXPECT_EQ(ds->value(QStringLiteral("CNT")).toInt(), 12);
    EXPECT_EQ(ds->value(QStringLiteral("BIG")).toLongLong(), Q_INT64_C(9000000000));
    EXPECT_DOUBLE_EQ(ds->value(QStringLiteral("RATIO")).toDouble(), 0.1);
    EXPECT_EQ(ds->value(QStringLiteral("D")).toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(ds->value(QStringLiteral("T")).toTime(), QTime(8, 30));
    EXPECT_EQ(ds->value(QStringLiteral("TS")).toDateTime(), ts);
    EXPECT_EQ(ds->value(QStringLiteral("CODE")).toString(), QStringLiteral("AB"));
    EXPECT_EQ(ds->value(QStringLiteral("REMARK")).toString(), longText);
    EXPECT_EQ(ds->value(QStringLiteral("PIC")).toByteArray(), picture);
    // KEYFOLDER was never set; it is 1 because the insert text writes the literal.
    EXPECT_TRUE(ds->value(QStringLiteral("KEYFOLDER")).toInt() == 1);
    EXPECT_EQ(ds->displayText(0, ds->fieldIndex(QStringLiteral("AMOUNT"))),
              QStringLiteral("1234.57"));
    // four-decimal quantities show two decimals unless the further ones matter
    EXPECT_EQ(ds->displayText(QStringLiteral("QTY")), QStringLiteral("2.50"));
    // An edit with four significant decimals shows all four; cancel then drops the edit.
    ds->setValue(QStringLiteral("QTY"), 1.2345);
    EXPECT_EQ(ds->displayText(QStringLiteral("QTY")), QStringLiteral("1.2345"));
    ds->cancel();
    // The display format changes only the text shown; the value stays 1234.57.
    ds->setDisplayFormat(QStringLiteral("AMOUNT"), QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(ds->displayText(QStringLiteral("AMOUNT")), QStringLiteral("1,234.57"));
    // Text that is not a number is refused with std::invalid_argument.
    EXPECT_THROW(ds->setValue(QStringLiteral("AMOUNT"), QStringLiteral("abc")),
                 std::invalid_argument);
}

// Dates, times and timestamps are decoded from the message buffer by the program itself: the
// edges of the calendar and of the day read as the database writes them.
TEST_F(DatasetTest, CalendarValuesReadAsTheDatabaseWritesThem)
{
    // Dates at and around the calendar's edges, each read both as a DATE and inside a TIMESTAMP at
    // the day's last instant.
    const struct
    {
        const char *literal;
        QDate date;
    } dates[] = {
        {"0001-01-01", QDate(1, 1, 1)},      {"1582-10-04", QDate(1582, 10, 4)},
        {"1582-10-15", QDate(1582, 10, 15)}, {"1858-11-16", QDate(1858, 11, 16)},
        {"1858-11-17", QDate(1858, 11, 17)}, {"1900-03-01", QDate(1900, 3, 1)},
        {"2000-02-29", QDate(2000, 2, 29)},  {"2026-12-31", QDate(2026, 12, 31)},
        {"9999-12-31", QDate(9999, 12, 31)},
    };
    Statement st(dm.MainDB);
    for (const auto &c : dates) {
        st.prepare(dm.trRead,
                   QStringLiteral("SELECT CAST('%1' AS DATE), CAST('%1 23:59:59.9999' "
                                  "AS TIMESTAMP) FROM RDB$DATABASE")
                       .arg(QLatin1String(c.literal)));
        st.open();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.value(0).toDate(), c.date) << c.literal;
        // The fourth decimal of the seconds is cut, not rounded: .9999 reads as 999 milliseconds
        // and never rolls over into the next day.
        EXPECT_EQ(st.value(1).toDateTime(), QDateTime(c.date, QTime(23, 59, 59, 999))) << c.literal;
    }
    const struct
    {
        const char *literal;
        QTime time;
    } times[] = {
        {"00:00:00.0000", QTime(0, 0)},
        {"12:34:56.7891", QTime(12, 34, 56, 789)},
        {"23:59:59.9999", QTime(23, 59, 59, 999)},
    };
    // Each time is read next to a NULL TIME, once through value() and once through row().
    for (const auto &c : times) {
        st.prepare(dm.trRead,
                   QStringLiteral("SELECT CAST('%1' AS TIME), CAST(NULL AS TIME) "
                                  "FROM RDB$DATABASE")
                       .arg(QLatin1String(c.literal)));
        st.open();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.value(0).toTime(), c.time) << c.literal;
        EXPECT_TRUE(st.value(1).isNull());
        // row() must decode the same values as value(), including the null.
        const QVariantList row = st.row();
        ASSERT_EQ(row.size(), 2);
        EXPECT_EQ(row[0].toTime(), c.time);
        EXPECT_TRUE(row[1].isNull());
    }
}

// Texts a column repeats are read as shared strings, kept per column in a table that grows and
// is given up where texts rarely repeat: every row still reads its own text, whatever the mix
// of repeated, unique, empty, null and non-ASCII texts.
TEST_F(DatasetTest, RepeatedTextsReadAsEachRowStoresThem)
{
    // 3000 rows. NAME repeats 700 texts in a shuffled order (i*7 mod 700). CODE cycles through
    // null, empty and non-ASCII texts. STAMP differs on every row.
    dm.execUniDir(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                       "INSERT INTO HDR (KEYID, NAME, CODE, STAMP) VALUES (:I, 'N' || MOD(:I * 7, "
                       "700), IIF(MOD(:I, 3) = 0, NULL, IIF(MOD(:I, 3) = 1, '', 'Ü' || MOD(:I, "
                       "4))), 'S' || :I); I = I + 1; END END"),
        {}, false);
    // dtTemp is used here as a plain read dataset with only a select text.
    Dataset *ds = dm.dtTemp;
    ds->setSelectSql(QStringLiteral("SELECT KEYID, NAME, CODE, STAMP FROM HDR ORDER BY KEYID"));
    ds->open();
    ASSERT_EQ(ds->recordCount(), 3000);
    for (int row = 0; row < 3000; ++row) {
        const int i = row + 1;
        ASSERT_EQ(ds->valueAt(row, 1).toString(), QStringLiteral("N%1").arg(i * 7 % 700)) << i;
        const QVariant code = ds->valueAt(row, 2);
        if (i % 3 == 0)
            EXPECT_TRUE(code.isNull()) << i;
        else if (i % 3 == 1)
            EXPECT_EQ(code.toString(), QString()) << i; // CHAR(5) of spaces, trimmed
        else
            EXPECT_EQ(code.toString(), QStringLiteral("Ü%1").arg(i % 4)) << i;
        // Example: i = 8 reads NAME "N56", CODE "Ü0" and STAMP "S8"; STAMP never repeats in any
        // row.
        ASSERT_EQ(ds->valueAt(row, 3).toString(), QStringLiteral("S%1").arg(i)) << i;
    }
    ds->close();
}

// A row the database fails to produce is its error; the statement fetches again afterwards.
TEST_F(DatasetTest, FailedFetchReportsTheErrorAndTheCursorOpensAgain)
{
    for (int i = 1; i <= 3; ++i)
        dm.execUniDir(QStringLiteral("INSERT INTO HDR (KEYID, NAME) VALUES (%1, 'n%1')").arg(i), {},
                      false);
    Statement st(dm.MainDB);
    // With the parameter 2, the first row gives 10/(1−2) = −10, and the row with KEYID 2 divides
    // by zero on the second fetch.
    st.prepare(
        dm.trRead,
        QStringLiteral("SELECT KEYID, 10 / (KEYID - CAST(? AS INTEGER)) FROM HDR ORDER BY KEYID"));
    st.setParam(0, 2);
    st.open();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(1).toLongLong(), -10);
    try {
        st.fetch();
        FAIL() << "division by zero fetched";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("divi"), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    EXPECT_TRUE(st.value(0).isNull()); // no current row after the failure
    // With 0, no row divides by zero. The same prepared statement reopens after the failure and
    // returns all three rows.
    st.setParam(0, 0);
    st.open();
    int rows = 0;
    while (st.fetch())
        ++rows;
    EXPECT_EQ(rows, 3);
}

TEST_F(DatasetTest, TypedDatesWithTwoDigitYearsLieWithinFiftyYearsOfToday)
{
    Dataset *ds = headerDataset();
    // Month-first with two-digit years; the cases below depend on the current year.
    ds->setDateFormats(QStringLiteral("M/d/yy"), QString(), QString());
    ds->open();
    ds->append();
    const int now = QDate::currentDate().year();
    const struct
    {
        QString typed;
        QDate stored;
    } cases[] = {
        {QStringLiteral("4/1/%1").arg(now % 100, 2, 10, QLatin1Char('0')), QDate(now, 4, 1)},
        {QStringLiteral("12/31/%1").arg((now + 49) % 100, 2, 10, QLatin1Char('0')),
         QDate(now + 49, 12, 31)},
        {QStringLiteral("1/2/%1").arg((now + 51) % 100, 2, 10, QLatin1Char('0')),
         QDate(now - 49, 1, 2)},
        {QStringLiteral("2026-02-28"), QDate(2026, 2, 28)}, // ISO with a full year as it stands
    };
    // A two-digit year takes the century that keeps it within fifty years of now. With the current
    // year N, the digits of N+49 read as N+49, but the digits of N+51 read as N−49, a hundred
    // years earlier.
    for (const auto &c : cases) {
        ds->setValue(QStringLiteral("D"), c.typed);
        EXPECT_EQ(ds->value(QStringLiteral("D")).toDate(), c.stored) << c.typed.toStdString();
    }
    // Day-first with four-digit years: the first number is the day and the second the month.
    ds->setDateFormats(QStringLiteral("d/M/yyyy"), QString(), QString());
    ds->setValue(QStringLiteral("D"), QStringLiteral("3/4/1931"));
    EXPECT_EQ(ds->value(QStringLiteral("D")).toDate(), QDate(1931, 4, 3));
    // The appended row is never posted; cancel drops it.
    ds->cancel();
}

TEST_F(DatasetTest, StatesGeneratorKeysAndRefreshAfterPost)
{
    Dataset *ds = headerDataset();
    EXPECT_EQ(ds->state(), Dataset::State::Inactive);
    ds->open();
    EXPECT_EQ(ds->state(), Dataset::State::Browse);

    ds->append();
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    // The key is already present right after append, before any post.
    const qint64 first = ds->value(QStringLiteral("KEYID")).toLongLong();
    EXPECT_GT(first, 0);
    ds->cancel(); // a cancelled append still consumes its key
    EXPECT_EQ(ds->recordCount(), 0);

    ds->append();
    const qint64 second = ds->value(QStringLiteral("KEYID")).toLongLong();
    // The next append gets the following generator value, so the cancelled key is not handed out
    // again.
    EXPECT_EQ(second, first + 1);
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("First"));
    // post stores the row and then runs the refresh statement for it, which is how STAMP gets its
    // default.
    ds->post();
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    // the refresh statement read back the column the database filled itself
    EXPECT_EQ(ds->value(QStringLiteral("STAMP")).toString(), QStringLiteral("server"));
    EXPECT_EQ(count(QStringLiteral("HDR")), 1); // committed at once

    // Setting a field of a browsed row switches the dataset to Edit by itself, without an explicit
    // edit call.
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Changed"));
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    EXPECT_TRUE(ds->isModified());
    ds->cancel();
    EXPECT_EQ(ds->value(QStringLiteral("NAME")).toString(), QStringLiteral("First"));

    // :OLD_KEYID: the update may change the key itself and still finds the row as read
    ds->setValue(QStringLiteral("KEYID"), 5000);
    ds->post();
    ds->close();
    // Reopening shows that the new key is stored in the table.
    ds->open();
    EXPECT_EQ(ds->value(QStringLiteral("KEYID")).toInt(), 5000);

    // deleteRow removes the current row from the buffer and from the table at once, as the two
    // counts show.
    ds->deleteRow();
    EXPECT_EQ(ds->recordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("HDR")), 0);
}

TEST_F(DatasetTest, RefusedPostKeepsTheRowPendingAndCommitsNothing)
{
    Dataset *ds = headerDataset();
    ds->open();
    ds->append();
    // AMOUNT −1 breaks the CHECK on HDR, so the database refuses the insert.
    ds->setValue(QStringLiteral("AMOUNT"), -1);
    try {
        ds->post();
        FAIL() << "the check constraint should refuse the row";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("CHECK"), Qt::CaseInsensitive)
                    || e.message().contains(QLatin1String("validation"), Qt::CaseInsensitive))
            << e.message().toStdString();
        // Besides its text, the error carries a nonzero numeric code.
        EXPECT_NE(e.gdsCode(), 0);
    }
    // The row stays in Insert with the refused value, so it can be corrected and posted again, as
    // the next lines do.
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    EXPECT_DOUBLE_EQ(ds->value(QStringLiteral("AMOUNT")).toDouble(), -1);
    EXPECT_EQ(count(QStringLiteral("HDR")), 0);
    ds->setValue(QStringLiteral("AMOUNT"), 1);
    ds->post();
    EXPECT_EQ(count(QStringLiteral("HDR")), 1);
}

TEST_F(DatasetTest, DetailRowCarriesItsUnpostedHeaderKey)
{
    Dataset *hdr = headerDataset();
    Dataset *det = dm.dtCoreDet;
    // No update text: DET rows are only inserted and deleted here.
    det->setStatements(
        QStringLiteral("SELECT * FROM DET WHERE FKEYID=:KEYID ORDER BY KEYID"),
        QStringLiteral("SELECT * FROM DET WHERE KEYID=:OLD_KEYID"),
        QStringLiteral("INSERT INTO DET (KEYID, FKEYID, ITEM) VALUES (:KEYID, :FKEYID, :ITEM)"),
        QString(), QStringLiteral("DELETE FROM DET WHERE KEYID=:OLD_KEYID"));
    // The master supplies the detail select's :KEYID from its current row.
    det->setMasterSource(hdr);
    // newRecord runs on each append of the detail and copies the header's current KEYID into
    // FKEYID, even while that header row is still unposted.
    det->newRecord = [hdr](Dataset &d) {
        d.setValue(QStringLiteral("FKEYID"), hdr->value(QStringLiteral("KEYID")));
    };
    hdr->open();
    hdr->append();
    const int hdrKey = hdr->value(QStringLiteral("KEYID")).toInt();
    det->open(); // parameter :KEYID comes from the master's current (unposted) row
    det->append();
    EXPECT_EQ(det->value(QStringLiteral("FKEYID")).toInt(), hdrKey);
    det->setValue(QStringLiteral("ITEM"), QStringLiteral("bolt"));
    // The detail is posted before its header; DET declares no foreign key, so this order is
    // accepted.
    det->post();
    hdr->post();
    det->close();
    // Reopening reads the detail again for the header's key, which is now stored.
    det->open();
    ASSERT_EQ(det->recordCount(), 1);
    EXPECT_EQ(det->value(QStringLiteral("ITEM")).toString(), QStringLiteral("bolt"));

    // a select parameter that neither the caller nor the master supplies is reported by name
    Dataset *lone = dm.dtTemp;
    // dtTemp has no master, so nothing supplies :NOSUCH.
    lone->setSelectSql(QStringLiteral("SELECT * FROM DET WHERE FKEYID=:NOSUCH"));
    try {
        lone->open();
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("NOSUCH")));
    }
}

TEST_F(DatasetTest, IncrementalFetchThroughTheModel)
{
    for (int i = 0; i < 25; ++i)
        dm.execUniDir(QStringLiteral("INSERT INTO HDR (KEYID, NAME) VALUES (%1, 'n%1')").arg(i + 1),
                      {}, false);
    Dataset *ds = dm.dtMainHdr; // reads incrementally
    ds->setSelectSql(QStringLiteral("SELECT KEYID, NAME FROM HDR ORDER BY KEYID"));
    // Batches of 10 rows: open reads only the first batch, and each fetchMore reads the next.
    ds->setFetchBatchSize(10);
    DatasetModel *model = ds->model();
    ds->open();
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_TRUE(model->canFetchMore(QModelIndex()));
    model->fetchMore(QModelIndex());
    EXPECT_EQ(model->rowCount(), 20);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    // locate reads the remaining five rows while looking for KEYID 25, after which nothing is left
    // to fetch.
    EXPECT_TRUE(ds->locate(QStringLiteral("KEYID"), 25)); // reads on until found
    EXPECT_EQ(ds->recordCount(), 25);
    EXPECT_FALSE(model->canFetchMore(QModelIndex()));
    EXPECT_EQ(model->data(model->index(24, 1)).toString(), QStringLiteral("n25"));
    // From here on, the model tester checks every signal that the following edit, cancel, append,
    // cancel and close emit, and aborts on the first inconsistency.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("edited"));
    ds->cancel();
    ds->append();
    ds->cancel();
    ds->close();
}

TEST_F(DatasetTest, ProcedureCallsThroughUniDirQry)
{
    // The call text has two spaces after EXECUTE and one ?Pn placeholder per argument, numbered
    // from 0; with no arguments the parentheses are left off.
    EXPECT_EQ(Tdm::procedureCallText(QStringLiteral("NOARGS"), 0),
              QStringLiteral("EXECUTE  PROCEDURE NOARGS"));
    EXPECT_EQ(Tdm::procedureCallText(QStringLiteral("ONEARG"), 1),
              QStringLiteral("EXECUTE  PROCEDURE ONEARG(?P0)"));
    EXPECT_EQ(Tdm::procedureCallText(QStringLiteral("ADDUP"), 3),
              QStringLiteral("EXECUTE  PROCEDURE ADDUP(?P0,?P1,?P2)"));

    // callProcedure returns the output parameters by name, and lastUniDirSql gives the text it
    // ran.
    EXPECT_EQ(dm.callProcedure(QStringLiteral("NOARGS")).value(QStringLiteral("RETVAL")).toInt(),
              7);
    EXPECT_EQ(dm.lastUniDirSql(), QStringLiteral("EXECUTE  PROCEDURE NOARGS"));
    const QVariantMap out = dm.callProcedure(QStringLiteral("ADDUP"), {1, 2, 3});
    EXPECT_EQ(out.value(QStringLiteral("RETVAL")).toInt(), 6);
    EXPECT_EQ(out.value(QStringLiteral("TXT")).toString(), QStringLiteral("sum"));
    EXPECT_EQ(dm.lastUniDirSql(), QStringLiteral("EXECUTE  PROCEDURE ADDUP(?P0,?P1,?P2)"));

    try {
        // ONEARG raises NEGATIVE_ARG for −1, so this call must throw.
        dm.callProcedure(QStringLiteral("ONEARG"), {-1});
        FAIL();
    } catch (const DbError &e) {
        // the database's own words, as the client formats them
        EXPECT_TRUE(e.message().contains(QLatin1String("Argument must not be negative")))
            << e.message().toStdString();
    }
    // After the failure the temporary transaction is not left active, and the next call below
    // still succeeds.
    EXPECT_FALSE(dm.trTemp.isActive());
    EXPECT_EQ(
        dm.callProcedure(QStringLiteral("ONEARG"), {4}).value(QStringLiteral("RETVAL")).toInt(), 8);
}

TEST_F(DatasetTest, ScriptsRunUnchangedAndFailuresCommitNothing)
{
    // An EXECUTE BLOCK text goes to the database as written.
    dm.execUniDir(
        QStringLiteral("EXECUTE BLOCK AS BEGIN INSERT INTO DET (KEYID, ITEM) VALUES (1, 'a'); END"),
        {}, false);
    EXPECT_EQ(count(QStringLiteral("DET")), 1);
    // The block's second insert names a table that does not exist, so the whole block fails.
    EXPECT_THROW(
        dm.execUniDir(QStringLiteral("EXECUTE BLOCK AS BEGIN INSERT INTO DET (KEYID) VALUES (2); "
                                     "INSERT INTO NOWHERE VALUES (1); END"),
                      {}, false),
        DbError);
    // Still one row: the failed block's first insert was not kept.
    EXPECT_EQ(count(QStringLiteral("DET")), 1);
}

// No fixture: a data module that connects to nothing, and a prompter that records the errors it is
// shown.
TEST(ConnectDatabase, UnreachableDatabaseShowsTheMessageAndReturnsFalse)
{
    FakePrompter prompter;
    Tdm dm;
    // A path that cannot be opened: the failure is shown once through the prompter with the
    // data-source message and reported by returning false.
    EXPECT_FALSE(dm.ConnectDatabase(QStringLiteral("/nonexistent/folder/kx.fdb"),
                                    QStringLiteral("SYSDBA"), QStringLiteral("gatelocks")));
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_EQ(prompter.errors().first(), Tdm::dataSourceMessage());
    EXPECT_TRUE(Tdm::dataSourceMessage().startsWith(QLatin1String(
        "Kx data source not available or appear to be corrupted.\r\nFor Standard User")));
    EXPECT_FALSE(dm.isConnected());
    // a procedure call on the closed database fails with an error the caller can show
    EXPECT_THROW(dm.callProcedure(QStringLiteral("USERVALID"), {QStringLiteral("A"), QString()}),
                 DbError);
}

// Two workstations read the same row; the second saves after the first changed or deleted it,
// or while the first's change is still uncommitted. The second's update must not overwrite what
// it never saw: it is refused with a plain reason, stays pending, and nothing of it is stored.
TEST_F(DatasetTest, UpdateRefusesARowAnotherConnectionChangedDeletedOrHolds)
{
    // What a second connection does to the freshly posted row, whether it commits, the text the
    // post of NAME "mine" must start with, and the NAME left in the table.
    struct Case
    {
        const char *name;
        const char *other; // what the other connection does after both read the row
        bool commitOther;
        QString refusal; // empty: the update goes through
        const char *storedName; // NAME stored afterwards (nullptr: the row is gone)
    };
    // A change to another column or an identical value passes; a change to a written column, a
    // delete or an uncommitted change is refused.
    const Case cases[] = {
        {"nobody else", nullptr, true, QString(), "mine"},
        {"a column it writes changed", "UPDATE HDR SET AMOUNT = 5 WHERE KEYID = %1", true,
         Dataset::conflictMessage({QStringLiteral("AMOUNT")}), "first"},
        {"a column it does not write changed", "UPDATE HDR SET QTY = 3 WHERE KEYID = %1", true,
         QString(), "mine"},
        {"the same change stored elsewhere", "UPDATE HDR SET NAME = 'mine' WHERE KEYID = %1", true,
         QString(), "mine"},
        {"deleted", "DELETE FROM HDR WHERE KEYID = %1", true, Dataset::deletedMessage(), nullptr},
        {"being changed", "UPDATE HDR SET NAME = 'other' WHERE KEYID = %1", false,
         Dataset::lockedMessage(), "first"},
    };
    Dataset *ds = headerDataset();
    ds->setUpdateTable(QStringLiteral("HDR"));
    // A second attachment to the same file acts as the other workstation.
    Database other;
    other.attach(db.path(), TempDatabase::user(), TempDatabase::password());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reopened for each case, and then a new row is posted with NAME "first" and AMOUNT 1.
        ds->close();
        ds->open();
        ds->append();
        ds->setValue(QStringLiteral("NAME"), QStringLiteral("first"));
        ds->setValue(QStringLiteral("AMOUNT"), 1);
        ds->post();
        const qint64 key = ds->value(QStringLiteral("KEYID")).toLongLong();

        // A read-write transaction of the other connection, started only when the case has a
        // statement to run.
        Transaction tr(other, Transaction::Mode::ReadWrite);
        if (c.other) {
            tr.start();
            other.executeImmediate(tr, QString::fromLatin1(c.other).arg(key));
            // Left uncommitted in the "being changed" case, so the row is still held while the
            // post below runs.
            if (c.commitOther)
                tr.commit();
        }
        ds->setValue(QStringLiteral("NAME"), QStringLiteral("mine"));
        QString refusal;
        try {
            ds->post();
        } catch (const DbError &e) {
            refusal = e.message();
        }
        // Rolls back the uncommitted change after the post, so the next case starts with no lock
        // held.
        if (tr.isActive())
            tr.rollback();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(refusal, QString());
            EXPECT_EQ(ds->state(), Dataset::State::Browse);
        } else {
            EXPECT_TRUE(refusal.startsWith(c.refusal)) << refusal.toStdString();
            // A refused post keeps the edit pending with our value; cancel discards it before the
            // next case.
            EXPECT_EQ(ds->state(), Dataset::State::Edit);
            EXPECT_EQ(ds->value(QStringLiteral("NAME")).toString(), QStringLiteral("mine"));
            ds->cancel();
        }
        // Reads the stored NAME through the main connection to see what each case left in the
        // table.
        Statement st(dm.MainDB);
        st.prepare(dm.trRead, QStringLiteral("SELECT NAME FROM HDR WHERE KEYID = %1").arg(key));
        st.open();
        const bool found = st.fetch();
        EXPECT_EQ(found, c.storedName != nullptr);
        if (found && c.storedName) {
            EXPECT_EQ(st.value(0).toString(), QString::fromLatin1(c.storedName));
        }
        st.close();
        // Ends the read transaction, so the next case's read starts a new one.
        dm.trRead.commit();
    }
    other.detach();
}
