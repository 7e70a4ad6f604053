/*
 * Dataset keeps the rows of a select in memory and lets a screen browse, edit, insert and delete
 * them, writing each change through its own SQL statements. open() prepares the select on the read
 * transaction, binds its named parameters and reads the column list, then fetches every row or one
 * batch; fetchMore() and fetchAll() read the rest. Each row carries its values and a copy as read
 * (original). The edit state and a saved row let a change be posted or cancelled. post() and
 * deleteRow() run their statement in a write-transaction scope that commits at once; an update
 * first checks the stored row for conflicts, and post() then reads the row back with the refresh
 * statement. Signals go out before and after each change of the row list so a listening model can
 * follow it, and claim()/release() track the one window using the dataset.
 */
#include "data/dataset.h"
#include "data/numbertext.h"

#include "data/datasetmodel.h"
#include "data/formatstring.h"
#include "data/sqlparams.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kx {

namespace {

// A date read through a format with a two-digit year ("M/d/yy") comes back in the 1900s; the
// year typed is meant to lie within fifty years of today: "4/1/24" is 2024, and a year more than
// fifty years ahead of today is one of the last century.
QDate withTwoDigitYearNearToday(const QDate &date, const QString &format)
{
    // Only formats with "yy" but no "yyyy" are adjusted; invalid dates and four-digit-year formats
    // pass through unchanged.
    if (!date.isValid() || !format.contains(QLatin1String("yy"))
        || format.contains(QLatin1String("yyyy")))
        return date;
    const int now = QDate::currentDate().year();
    // Keeps today's century and the parsed year's last two digits: with today in 2025 and a parsed
    // 1924, year is 2000 + 24 = 2024.
    int year = now - now % 100 + date.year() % 100;
    // Moves the year into the window (now - 50, now + 50]: in 2025 a typed "80" first gives 2080,
    // which is past 2075, so it becomes 1980; "75" gives 2075 and stays. In 2060, "05" gives 2005,
    // which is not above 2010, so it becomes 2105.
    if (year > now + 50)
        year -= 100;
    else if (year <= now - 50)
        year += 100;
    // The day is clamped to the length of the month in the new year, so the constructor gets no
    // day the month lacks.
    return QDate(year, date.month(),
                 std::min(date.day(), QDate(year, date.month(), 1).daysInMonth()));
}

} // namespace

// The database and both transactions are held by reference and must outlive the dataset; the name
// becomes the object name that every error message starts with.
Dataset::Dataset(
    const QString &name, Database &db, Transaction &readTr, Transaction &writeTr, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_readTr(readTr)
    , m_writeTr(writeTr)
{
    setObjectName(name);
}

Dataset::~Dataset()
{
    // Dropping the cursor destroys the open statement without calling its close() first, unlike
    // closeCursor().
    m_cursor.reset();
}

void Dataset::setSelectSql(const QString &sql)
{
    // A new select makes the old rows and field list meaningless, so an active dataset is closed
    // first.
    if (isActive())
        close();
    m_select = sql;
}

void Dataset::setStatements(const QString &select,
                            const QString &refresh,
                            const QString &insert,
                            const QString &update,
                            const QString &del)
{
    // Goes through setSelectSql so that a new select closes an open dataset; the other four
    // statements are only stored and take effect at the next post, delete or refresh.
    setSelectSql(select);
    m_refresh = refresh;
    m_insert = insert;
    m_update = update;
    m_delete = del;
}

void Dataset::clearStatements()
{
    // Empty statements make every operation unavailable (canInsert() and the others test for empty
    // text); clearing also closes an active dataset.
    setStatements({}, {}, {}, {}, {});
}

void Dataset::setMasterSource(Dataset *master, bool reopenOnMasterScroll)
{
    // The previous master's scroll connection is dropped first, so the old master stops reopening
    // this dataset.
    if (m_masterConn)
        disconnect(m_masterConn);
    m_master = master;
    // Without reopenOnMasterScroll the master still supplies parameter values at the next open,
    // but moving it does not read this dataset again.
    if (master && reopenOnMasterScroll)
        m_masterConn
            = connect(master, &Dataset::currentRowChanged, this, &Dataset::onMasterScrolled);
}

void Dataset::onMasterScrolled()
{
    // An inactive detail stays closed; it takes up the master's new row only when it is opened.
    if (isActive())
        reopen();
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    // Names are folded to upper case, so setParam("id") and setParam("ID") set the same value;
    // resolveSelectParam looks up the parsed name as it stands.
    m_params.insert(name.toUpper(), value);
}

QStringList Dataset::selectParamNames() const
{
    QStringList out;
    // Empty and repeated names are skipped in order of first use: a select using :ID twice and
    // :KIND once yields ID, KIND.
    for (const QString &n : parseNamedParams(m_select).names)
        if (!n.isEmpty() && !out.contains(n))
            out << n;
    return out;
}

// ------------------------------------------------------------------------- open and close

void Dataset::setState(State s)
{
    // Emits only on a real change, so listeners get no repeated state.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void Dataset::readFields(const Statement &st)
{
    // The field list is replaced on each open, and the index is rebuilt to map each upper-cased
    // alias to its position.
    m_fields = st.columns();
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        // Fields are known by the name the select gives them (its alias).
        m_fields[i].name = m_fields[i].alias;
        const QString key = m_fields[i].name.toUpper();
        // With two columns of the same alias, the name finds the first; the later one is reached
        // only by index.
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
    }
}

Dataset::Row Dataset::readRow(const Statement &st) const
{
    // One list per row, filled in place: each value converted once; the original shares it
    // until the row is edited.
    Row r;
    // Sized to the field count so the statement can write each column into its slot.
    r.values = QVariantList(m_fields.size());
    st.readRow(r.values.data());
    // original is the baseline that oldValue(), :OLD_ parameters and the conflict check of an
    // update read.
    r.original = r.values;
    return r;
}

QVariant Dataset::resolveSelectParam(const QString &name) const
{
    // Order of lookup: a set parameter, then the field of the master's current row (null when the
    // master has no current row), then NULL when allowed.
    if (m_params.contains(name))
        return m_params.value(name);
    if (m_master && m_master->hasField(name))
        return m_master->value(name);
    if (m_unboundParamsNull)
        return QVariant();
    // Parameters are bound before open() changes any state, so this failure leaves the dataset
    // inactive and untouched.
    throw DbError(QStringLiteral("Parameter %1 has no value").arg(name));
}

void Dataset::open()
{
    // Opening an open dataset does nothing; reopen() reads it again.
    if (isActive())
        return;
    if (m_select.trimmed().isEmpty())
        throw DbError(QStringLiteral("%1: no select statement").arg(objectName()));
    const ParsedSql parsed = parseNamedParams(m_select);
    // The statement is prepared, bound and opened before the old state is touched, so an error in
    // any of these steps leaves the dataset as it was.
    auto st = std::make_unique<Statement>(m_db);
    st->prepare(m_readTr, parsed.sql);
    for (int i = 0; i < parsed.names.size(); ++i)
        st->setParam(i, resolveSelectParam(parsed.names[i]));
    st->open();

    // From here on the rows and fields are replaced inside a model reset.
    emit modelAboutToBeReset();
    readFields(*st);
    m_rows.clear();
    m_cursor = std::move(st);
    // Set directly instead of through setState so that stateChanged goes out only after
    // modelReset, with the rows in place.
    m_state = State::Browse;
    m_modified = false;
    // A fetch error after the reset leaves the dataset inactive with no rows, and closes the
    // started reset with modelReset before rethrowing.
    try {
        if (m_fetchAll)
            fetchAllSilently();
        else
            fetchSilently(m_batch);
    } catch (...) {
        m_cursor.reset();
        m_rows.clear();
        m_state = State::Inactive;
        emit modelReset();
        throw;
    }
    // The first row becomes current, or -1 when the select found none.
    m_current = m_rows.isEmpty() ? -1 : 0;
    emit modelReset();
    emit stateChanged(m_state);
    emit opened();
    emit currentRowChanged(m_current);
}

void Dataset::fetchSilently(int rows)
{
    int got = 0;
    // Rows are appended without insert signals, since open() covers them with its model reset. The
    // cursor is dropped once the result is exhausted, and canFetchMore() reports exactly that.
    while (m_cursor && got < rows) {
        if (!m_cursor->fetch()) {
            closeCursor();
            break;
        }
        m_rows.append(readRow(*m_cursor));
        ++got;
    }
}

void Dataset::fetchAllSilently()
{
    while (m_cursor) {
        if (!m_cursor->fetch()) {
            closeCursor();
            break;
        }
        m_rows.append(readRow(*m_cursor));
    }
}

void Dataset::closeCursor()
{
    if (m_cursor) {
        m_cursor->close();
        m_cursor.reset();
    }
}

int Dataset::fetchMore(int rows)
{
    // Returns the number of rows read; 0 once the cursor is gone. A negative count asks for one
    // batch.
    if (!m_cursor)
        return 0;
    if (rows < 0)
        rows = m_batch;
    QVector<Row> fresh;
    // The reservation is capped at 4096 rows so that a large request, such as fetchAll's 100000,
    // does not reserve that much up front.
    fresh.reserve(std::min(rows, 4096));
    while (m_cursor && fresh.size() < rows) {
        if (!m_cursor->fetch()) {
            closeCursor();
            break;
        }
        fresh.append(readRow(*m_cursor));
    }
    // When the fetch only reached the end, the cursor is closed and no signal is sent.
    if (fresh.isEmpty())
        return 0;
    // With 500 rows held and 200 fresh ones, rows 500 to 699 are announced.
    const int first = int(m_rows.size());
    const int last = first + int(fresh.size()) - 1;
    emit rowsAboutToBeInserted(first, last);
    m_rows.append(std::move(fresh));
    emit rowsInserted(first, last);
    // A dataset that opened empty gets its first row as current once rows arrive.
    if (m_current < 0) {
        m_current = 0;
        emit currentRowChanged(m_current);
    }
    return int(fresh.size());
}

void Dataset::fetchAll()
{
    // Fetches large batches until the cursor closes at the end of the result.
    while (m_cursor)
        fetchMore(100000);
}

void Dataset::close()
{
    if (!isActive())
        return;
    emit modelAboutToBeReset();
    // Unlike the failure path of open(), closing sends the reset, the state change and closed().
    closeCursor();
    m_rows.clear();
    m_current = -1;
    m_modified = false;
    m_state = State::Inactive;
    emit modelReset();
    emit stateChanged(m_state);
    emit closed();
}

void Dataset::reopen()
{
    // The key of the current row is kept before closing so the same record can be found again; a
    // missing or null key leaves the first row current.
    QVariant key;
    if (isActive() && m_current >= 0 && hasField(m_keyField))
        key = valueAt(m_current, m_keyField);
    close();
    open();
    // locate() fetches further batches until the key is found, or to the end when it is not.
    if (key.isValid() && !key.isNull())
        locate(m_keyField, key);
}

// ------------------------------------------------------------------------------- fields

int Dataset::fieldIndex(const QString &name) const
{
    // An unknown name gives -1, which the value accessors answer with an invalid QVariant.
    return m_fieldIndex.value(name.toUpper(), -1);
}

QStringList Dataset::fieldNames() const
{
    QStringList out;
    for (const ColumnInfo &c : m_fields)
        out << c.name;
    return out;
}

void Dataset::setDisplayFormat(const QString &field, const QString &format)
{
    // Keys are upper-cased, and displayText looks them up by the field's upper-cased name, so case
    // does not matter.
    m_displayFormats.insert(field.toUpper(), format);
}

QString Dataset::displayFormat(const QString &field) const
{
    return m_displayFormats.value(field.toUpper());
}

void Dataset::setDateFormats(const QString &date, const QString &dateTime, const QString &time)
{
    // An empty format means the short formats (shortDateFormat() and the others) in both
    // displayText and convertForField.
    m_dateFormat = date;
    m_dateTimeFormat = dateTime;
    m_timeFormat = time;
}

// ----------------------------------------------------------------------------- navigation

void Dataset::setCurrentRow(int row)
{
    if (!isActive())
        return;
    // Beyond the fetched rows, batches are fetched until the row exists or the cursor ends. The
    // row is then clamped: with 10 rows and the cursor done, row 15 becomes 9, and row -3 becomes
    // 0 (or -1 when there are no rows).
    if (row >= m_rows.size() && m_cursor)
        while (row >= m_rows.size() && fetchMore() > 0) { }
    if (row >= m_rows.size())
        row = int(m_rows.size()) - 1;
    if (row < 0)
        row = m_rows.isEmpty() ? -1 : 0;
    // Staying on the same row leaves a pending edit alone.
    if (row == m_current)
        return;
    // Leaving a row posts it when it is new or changed and cancels an untouched edit; a failing
    // post throws, and the current row stays where it was.
    if (isEditing()) {
        if (m_state == State::Insert || m_modified)
            post();
        else
            cancel();
        // Cancelling or posting can change the row count (a cancelled insert removes its row), so
        // the target is clamped again.
        if (row >= m_rows.size())
            row = int(m_rows.size()) - 1;
    }
    m_current = row;
    emit currentRowChanged(m_current);
}

void Dataset::last()
{
    // The last row is known only once everything is fetched.
    fetchAll();
    setCurrentRow(int(m_rows.size()) - 1);
}

static bool sameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls match, and a null does not match a value. When either side is numeric, both are
    // compared as doubles: int 5 matches 5.0 or the text "5", but not "abc". Anything else matches
    // by equality or by equal string form.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isNumeric(a) || isNumeric(b)) {
        bool ok1 = false, ok2 = false;
        const double x = a.toDouble(&ok1), y = b.toDouble(&ok2);
        return ok1 && ok2 && x == y;
    }
    return a == b || a.toString() == b.toString();
}

bool Dataset::locate(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0 || !isActive())
        return false;
    // The search resumes where it stopped after each fetched batch, so rows already searched are
    // not scanned again.
    int i = 0;
    for (;;) {
        for (; i < m_rows.size(); ++i)
            if (sameValue(m_rows[i].values[f], value)) {
                // Moving to the match goes through setCurrentRow, which may post or cancel a
                // pending edit.
                setCurrentRow(i);
                return true;
            }
        if (!m_cursor || fetchMore() == 0)
            return false;
    }
}

// ---------------------------------------------------------------------------------- values

QVariant Dataset::value(int f) const
{
    // A row or field out of range gives an invalid QVariant, not an error; while editing, this
    // reads the edit buffer.
    if (m_current < 0 || m_current >= m_rows.size() || f < 0 || f >= m_fields.size())
        return QVariant();
    return m_rows[m_current].values[f];
}

QVariant Dataset::value(const QString &field) const
{
    return value(fieldIndex(field));
}

QVariant Dataset::oldValue(const QString &field) const
{
    const int f = fieldIndex(field);
    if (m_current < 0 || m_current >= m_rows.size() || f < 0)
        return QVariant();
    // Gives the value as last read or posted, not the edit buffer; for a new row it is null.
    return m_rows[m_current].original[f];
}

QVariant Dataset::valueAt(int row, int f) const
{
    if (row < 0 || row >= m_rows.size() || f < 0 || f >= m_fields.size())
        return QVariant();
    return m_rows[row].values[f];
}

QVariant Dataset::valueAt(int row, const QString &field) const
{
    return valueAt(row, fieldIndex(field));
}

QString Dataset::displayText(int row, int f) const
{
    // Null shows as empty text; a bad row or field also ends here, so f is valid below.
    const QVariant v = valueAt(row, f);
    if (v.isNull())
        return QString();
    const ColumnInfo &c = m_fields[f];
    // A display format set for the field wins over the default from its scale.
    if (c.isNumeric()) {
        const QString fmt = m_displayFormats.value(c.name.toUpper());
        if (!fmt.isEmpty())
            return formatFloat(fmt, v.toDouble());
        if (c.scale < 0) {
            // Exact numerics show two decimals, and the further decimals of their scale only
            // where they are not zero: a quantity 20.0000 shows "20.00", a unit price 1.2345
            // shows "1.2345".
            const int decimals = -c.scale;
            const QString exact = decimals <= 2
                ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0'))
                : QStringLiteral("0.00") + QString(decimals - 2, QLatin1Char('#'));
            return formatFloat(exact, v.toDouble());
        }
        // Integer and floating columns without a format use QVariant's own text.
        return v.toString();
    }
    // Dates, timestamps and times use the dataset's format when set, otherwise the short formats.
    if (c.isDate())
        return v.toDate().toString(m_dateFormat.isEmpty() ? shortDateFormat() : m_dateFormat);
    if (c.isTimestamp())
        return v.toDateTime().toString(m_dateTimeFormat.isEmpty() ? shortDateTimeFormat()
                                                                  : m_dateTimeFormat);
    if (c.isTime())
        return v.toTime().toString(m_timeFormat.isEmpty() ? shortTimeFormat() : m_timeFormat);
    // Binary blobs show a placeholder instead of their bytes; text blobs show as text.
    if (c.isBlob() && !c.isTextBlob())
        return QStringLiteral("(BLOB)");
    return v.toString();
}

QString Dataset::displayText(const QString &field) const
{
    return displayText(m_current, fieldIndex(field));
}

// Converts a value typed or passed in to the type stored for field f. Text that does not parse
// raises std::invalid_argument, and so does a number the column cannot hold. Null and invalid
// variants give null.
QVariant Dataset::convertForField(int f, const QVariant &v) const
{
    const ColumnInfo &c = m_fields[f];
    if (!v.isValid() || v.isNull())
        return QVariant();
    const bool isString = v.typeId() == QMetaType::QString;
    const QString text = isString ? v.toString().trimmed() : QString();
    // Blank text clears a non-text field to null; a text or text blob field keeps the text as
    // given.
    if (isString && text.isEmpty() && !c.isText() && !c.isTextBlob())
        return QVariant();
    auto fail = [&] {
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid value for %2")
                                        .arg(v.toString(), c.name)
                                        .toStdString());
    };
    // A number the column cannot hold is refused here: it would otherwise be cut to the
    // column's type or wrap around on its way to the database and be stored as another number.
    auto outOfRange = [&] {
        throw std::invalid_argument(QStringLiteral("%1 is too large a number for %2")
                                        .arg(isString ? text
                                                      : (v.typeId() == QMetaType::Double
                                                             ? QString::number(v.toDouble(), 'f', 0)
                                                             : v.toString()),
                                             c.name)
                                        .toStdString());
    };
    // Whole numbers of a 64-bit column (and the scaled integers behind exact numerics).
    const auto fitsInt64 = [](double d) {
        // The bounds are -2^63 inclusive and 2^63 exclusive, both exact as doubles, so every
        // double that passes converts to qlonglong without overflow.
        return std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
    };
    if (c.isInteger()) {
        bool ok = false;
        qlonglong n = 0;
        std::optional<double> d;
        // Text is tried first as a plain integer, otherwise through parseNumberText; a number read
        // that way must be whole, so "12.5" is refused.
        if (isString) {
            n = text.toLongLong(&ok);
            if (!ok)
                d = parseNumberText(text);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            d = v.toDouble();
        } else {
            n = v.toLongLong(&ok);
        }
        if (d) {
            if (!fitsInt64(*d))
                outOfRange();
            // Only whole doubles are accepted; a fraction becomes a format failure, not a
            // rounding.
            ok = std::trunc(*d) == *d;
            n = ok ? qlonglong(*d) : 0;
        }
        if (!ok)
            fail();
        if (c.sqlType == 580 /*SQL_INT64*/)
            return QVariant(n);
        // The range follows the column: a SHORT holds -32768 to 32767, any other integer column
        // -2147483648 to 2147483647, so 40000 in a SHORT column is refused. 64-bit columns
        // returned above.
        const qlonglong limit = c.sqlType == 500 /*SQL_SHORT*/ ? 32767 : 2147483647;
        if (n > limit || n < -limit - 1)
            outOfRange();
        return QVariant(int(n));
    }
    if (c.isNumeric()) {
        bool ok = false;
        double d;
        if (isString) {
            const std::optional<double> typed = parseNumberText(text);
            ok = typed.has_value();
            d = typed.value_or(0);
        } else {
            d = v.toDouble(&ok);
        }
        // NaN is a format failure; infinity and values whose scaled integer overflows are out of
        // range.
        if (!ok || std::isnan(d))
            fail();
        // For an exact numeric the value times 10^decimals must fit in 64 bits: with scale -2,
        // 1e17 becomes 1e19, beyond 2^63 (about 9.22e18), so it is refused.
        if (!std::isfinite(d)
            || (c.scale < 0 && !fitsInt64(std::round(d * std::pow(10.0, -c.scale)))))
            outOfRange();
        // The double is returned as is, not rounded to the column's scale.
        return d;
    }
    if (c.isDate()) {
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        // Text is tried as ISO (2024-04-01), then in the dataset's or short format with the
        // two-digit year brought near today, then in the system locale's short format.
        QDate d = QDate::fromString(text, Qt::ISODate);
        if (!d.isValid()) {
            const QString format = m_dateFormat.isEmpty() ? shortDateFormat() : m_dateFormat;
            d = withTwoDigitYearNearToday(QDate::fromString(text, format), format);
        }
        if (!d.isValid())
            d = withTwoDigitYearNearToday(QLocale::system().toDate(text, QLocale::ShortFormat),
                                          QLocale::system().dateFormat(QLocale::ShortFormat));
        if (!d.isValid())
            fail();
        return d;
    }
    if (c.isTimestamp()) {
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        // A date alone becomes midnight of that day.
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        QDateTime d = QDateTime::fromString(text, Qt::ISODate);
        if (!d.isValid())
            d = QDateTime::fromString(
                text, m_dateTimeFormat.isEmpty() ? shortDateTimeFormat() : m_dateTimeFormat);
        if (!d.isValid())
            fail();
        return d;
    }
    if (c.isTime()) {
        if (v.typeId() == QMetaType::QTime)
            return v;
        QTime t = QTime::fromString(text, Qt::ISODate);
        if (!t.isValid())
            t = QTime::fromString(text, m_timeFormat.isEmpty() ? shortTimeFormat() : m_timeFormat);
        if (!t.isValid())
            fail();
        return t;
    }
    // Binary blobs take the bytes; all remaining columns take the string form.
    if (c.isBlob() && !c.isTextBlob())
        return v.toByteArray();
    return v.toString();
}

void Dataset::setValue(int f, const QVariant &v)
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: dataset is not open").arg(objectName()));
    if (f < 0 || f >= m_fields.size())
        throw DbError(QStringLiteral("%1: no such field").arg(objectName()));
    // The value is converted before the row enters edit, so a rejected value leaves a browsing row
    // unchanged.
    const QVariant value = convertForField(f, v);
    // On a dataset with no rows, edit() appends a new row instead.
    if (!isEditing())
        edit();
    Row &r = m_rows[m_current];
    // Setting the same value again changes nothing and sends no signal; a null and a non-null
    // value are not taken as equal.
    if (r.values[f].isNull() == value.isNull() && r.values[f] == value)
        return;
    r.values[f] = value;
    m_modified = true;
    emit rowValuesChanged(m_current);
}

void Dataset::setValue(const QString &field, const QVariant &v)
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw DbError(QStringLiteral("%1: field '%2' not found").arg(objectName(), field));
    setValue(f, v);
}

// ---------------------------------------------------------------------------------- editing

qint64 Dataset::nextKey()
{
    // The value is drawn on the write transaction from the generator named by generatorName().
    return nextGeneratorValue(m_db, m_writeTr, m_generator);
}

void Dataset::beginNewRow(int position)
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: dataset is not open").arg(objectName()));
    // Same rule as moving the cursor: a pending row is posted when it is new or changed, and
    // cancelled otherwise.
    if (isEditing()) {
        if (m_state == State::Insert || m_modified)
            post();
        else
            cancel();
    }
    // A position out of range appends at the end.
    if (position < 0 || position > m_rows.size())
        position = int(m_rows.size());
    Row r;
    r.values = QVariantList(m_fields.size());
    // The original of a new row is all null, so its :OLD_ parameters bind null until the post.
    r.original = QVariantList(m_fields.size());
    const int keyIdx = fieldIndex(m_keyField);
    // With the generator on and the key field present, the key is filled at once and converted to
    // the key field's type.
    if (m_keyGenerator && keyIdx >= 0)
        r.values[keyIdx] = convertForField(keyIdx, nextKey());
    // A new row has no saved copy: cancelling it removes the row instead of restoring it.
    m_saved = Row();
    emit rowsAboutToBeInserted(position, position);
    m_rows.insert(position, r);
    m_current = position;
    m_state = State::Insert;
    emit rowsInserted(position, position);
    // The hook runs with the row current and in Insert state, so its setValue calls fill this row.
    if (newRecord)
        newRecord(*this);
    // Cleared after the hook, so defaults set by newRecord do not count as changes; an insert is
    // posted either way.
    m_modified = false;
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}

void Dataset::append()
{
    beginNewRow(int(m_rows.size()));
}

void Dataset::insert()
{
    beginNewRow(m_current < 0 ? 0 : m_current);
}

void Dataset::edit()
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: dataset is not open").arg(objectName()));
    if (isEditing())
        return;
    if (m_rows.isEmpty()) {
        append();
        return;
    }
    // The snapshot that cancel() restores.
    m_saved = m_rows[m_current];
    m_modified = false;
    setState(State::Edit);
}

QVariant Dataset::resolveRowParam(const QString &name, const Row &row) const
{
    // :OLD_X takes the value as read when X is a field; otherwise the whole name, prefix included,
    // is tried as a field and then as a parameter.
    if (name.startsWith(QLatin1String("OLD_"))) {
        const int f = fieldIndex(name.mid(4));
        if (f >= 0)
            return row.original[f];
    }
    const int f = fieldIndex(name);
    if (f >= 0)
        return row.values[f];
    // After the row's fields come set parameters and the master's fields; unlike the select, there
    // is no fallback to NULL here.
    if (m_params.contains(name))
        return m_params.value(name);
    if (m_master && m_master->hasField(name))
        return m_master->value(name);
    throw DbError(QStringLiteral("Parameter %1 has no value").arg(name));
}

void Dataset::bindRowParams(Statement &st, const QStringList &names, const Row &row) const
{
    for (int i = 0; i < names.size(); ++i)
        st.setParam(i, resolveRowParam(names[i], row));
}

namespace {

// A refusal because another connection holds the row: the database's codes of a lock conflict
// in a "nowait" transaction.
bool isLockConflict(const DbError &e)
{
    const long code = e.gdsCode();
    // Three codes from ibase.h count: lock conflict, deadlock and update conflict.
    return code == isc_lock_conflict || code == isc_deadlock || code == isc_update_conflict;
}

} // namespace

QString Dataset::conflictMessage(const QStringList &columns)
{
    return QStringLiteral("Another workstation has changed this record since it was read (%1). "
                          "Your changes were not saved: refresh it and make them again.")
        .arg(columns.join(QStringLiteral(", ")));
}

QString Dataset::deletedMessage()
{
    return QStringLiteral("Another workstation has deleted this record since it was read. "
                          "Your changes were not saved.");
}

QString Dataset::lockedMessage()
{
    return QStringLiteral("Another workstation is changing this record right now. "
                          "Your changes were not saved: try again in a moment.");
}

// Guards an update against lost updates. Every transaction is read committed, so an update
// simply overwrites whatever another workstation committed after this one read the row: its
// assignments carry the values this workstation read. So before the update, in the same
// transaction, the stored row of the update table is locked (a change of it in flight elsewhere
// is refused at once) and the columns the update assigns are compared with the row as read.
// Only columns of the update table itself are compared (a view's computed columns are not
// stored anywhere), and only for a row keyed by :OLD_<key field> whose values are known to be
// the stored ones.
void Dataset::checkStoredRow(const QStringList &paramNames, const Row &row)
{
    // Without an update table, or when the row's original is not known to be stored, there is
    // nothing reliable to compare.
    if (m_updateTable.isEmpty() || !row.originalStored)
        return;
    const int keyIdx = fieldIndex(m_keyField);
    // The stored row is found only through the key as read, so the update must use :OLD_<key
    // field>.
    if (keyIdx < 0 || !paramNames.contains(QStringLiteral("OLD_") + m_keyField.toUpper()))
        return;
    QList<int> compared;
    // Only the plain :NAME parameters the update assigns are compared, each field once, and only
    // when the field comes from the update table and has a name.
    for (const QString &name : paramNames) {
        if (name.startsWith(QLatin1String("OLD_")))
            continue;
        const int f = fieldIndex(name);
        if (f < 0 || compared.contains(f)
            || m_fields.at(f).relation.compare(m_updateTable, Qt::CaseInsensitive) != 0
            || m_fields.at(f).name.isEmpty())
            continue;
        compared << f;
    }
    if (compared.isEmpty())
        return;
    QStringList columns;
    for (int f : std::as_const(compared))
        columns << m_fields.at(f).name;
    Statement st(m_db);
    try {
        // WITH LOCK locks the stored row in the write transaction; a holder elsewhere makes either
        // the open or the first fetch fail, and both are mapped to lockedMessage().
        st.prepare(m_writeTr,
                   QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? WITH LOCK")
                       .arg(columns.join(QStringLiteral(", ")), m_updateTable, m_keyField));
        // The key as read is used, so a row whose key this edit changes is still found.
        st.setParam(0, row.original.at(keyIdx));
        st.open();
    } catch (const DbError &e) {
        if (isLockConflict(e))
            throw DbError(lockedMessage() + QLatin1Char('\n') + e.message(), e.gdsCode(),
                          e.sqlCode());
        throw;
    }
    bool found = false;
    try {
        found = st.fetch();
    } catch (const DbError &e) {
        if (isLockConflict(e))
            throw DbError(lockedMessage() + QLatin1Char('\n') + e.message(), e.gdsCode(),
                          e.sqlCode());
        throw;
    }
    if (!found)
        throw DbError(deletedMessage());
    // A column another connection changed is lost when this update writes something else into
    // it; writing the very value now stored loses nothing (the database's own bookkeeping, set
    // off by this workstation's previous post, may have stored it already).
    QStringList changed;
    for (int i = 0; i < compared.size(); ++i) {
        const int f = compared.at(i);
        const QVariant stored = st.value(i);
        // Example: PRICE read as 10, and this update writes 12. A stored 11 is a conflict; a
        // stored 12 or 10 is not.
        if (!sameValue(stored, row.original.at(f)) && !sameValue(stored, row.values.at(f)))
            changed << m_fields.at(f).name;
    }
    st.close();
    if (!changed.isEmpty())
        throw DbError(conflictMessage(changed));
}

void Dataset::runWrite(const QString &sql, const Row &row, bool checkStored)
{
    const ParsedSql parsed = parseNamedParams(sql);
    Statement st(m_db);
    // The check runs inside the same scope as the write, so the row it locks stays locked through
    // the update; a throw anywhere skips the commit().
    TransactionScope scope(m_writeTr);
    if (checkStored)
        checkStoredRow(parsed.names, row);
    st.prepare(m_writeTr, parsed.sql);
    bindRowParams(st, parsed.names, row);
    try {
        // Lock conflicts get the plain reason in front of the database's own message; the codes
        // are kept.
        st.execute();
    } catch (const DbError &e) {
        // The database's own refusal of a row another connection holds says nothing a user can
        // act on: the plain reason goes first.
        if (isLockConflict(e))
            throw DbError(lockedMessage() + QLatin1Char('\n') + e.message(), e.gdsCode(),
                          e.sqlCode());
        throw;
    }
    scope.commit();
}

bool Dataset::readRowBack(Row &row)
{
    // Without a refresh statement the row keeps the values as posted.
    if (m_refresh.trimmed().isEmpty())
        return false;
    const ParsedSql parsed = parseNamedParams(m_refresh);
    Statement st(m_db);
    // Reads on the read transaction after the write has committed; columns are matched to fields
    // by alias, and unknown ones are ignored.
    st.prepare(m_readTr, parsed.sql);
    bindRowParams(st, parsed.names, row);
    st.open();
    bool found = false;
    if (st.fetch()) {
        found = true;
        const QList<ColumnInfo> &cols = st.columns();
        for (int i = 0; i < cols.size(); ++i) {
            const int f = fieldIndex(cols[i].alias);
            if (f >= 0)
                row.values[f] = st.value(i);
        }
    }
    st.close();
    return found;
}

void Dataset::post()
{
    if (!isEditing())
        return;
    // beforePost may throw, which leaves the row in its edit state.
    if (beforePost)
        beforePost(*this);
    Row &r = m_rows[m_current];
    if (m_state == State::Insert) {
        if (m_insert.trimmed().isEmpty())
            throw DbError(QStringLiteral("%1: rows cannot be added here").arg(objectName()));
        runWrite(m_insert, r);
        // After an insert the written values become the baseline, so a refresh keyed by :OLD_<key>
        // finds the new row.
        r.original = r.values; // the row now exists as written
    } else if (m_modified) {
        if (m_update.trimmed().isEmpty())
            throw DbError(QStringLiteral("%1: rows cannot be changed here").arg(objectName()));
        runWrite(m_update, r, true);
    }
    // Browse is reached only after the write succeeds; a throw above keeps the row in edit with
    // its values.
    const int row = m_current;
    m_state = State::Browse;
    m_modified = false;
    m_saved = Row();
    // A failed read-back is swallowed and leaves originalStored false.
    bool readBack = false;
    try {
        readBack = readRowBack(m_rows[row]);
    } catch (const DbError &) {
        // The row is stored; a refresh that fails leaves the values as they were posted.
    }
    m_rows[row].original = m_rows[row].values;
    // Without a read-back the next update of this row skips the stored-row check.
    m_rows[row].originalStored = readBack;
    emit rowValuesChanged(row);
    emit stateChanged(m_state);
    emit afterPost();
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool wasInsert = m_state == State::Insert;
    m_state = State::Browse;
    m_modified = false;
    if (wasInsert) {
        const int row = m_current;
        emit rowsAboutToBeRemoved(row, row);
        m_rows.removeAt(row);
        emit rowsRemoved(row, row);
        // After a new row is removed, the row that took its place becomes current, else the new
        // last row, else -1.
        m_current = m_rows.isEmpty() ? -1 : std::min(row, int(m_rows.size()) - 1);
        emit stateChanged(m_state);
        emit currentRowChanged(m_current);
    } else {
        // The edited row gets back the copy saved by edit().
        m_rows[m_current] = m_saved;
        emit rowValuesChanged(m_current);
        emit stateChanged(m_state);
    }
    m_saved = Row();
}

void Dataset::deleteRow()
{
    if (!isActive() || m_current < 0)
        return;
    // Deleting an unsaved new row only discards it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is dropped first, so the delete binds the values as last read rather than the
    // unsaved edits.
    if (m_state == State::Edit)
        cancel();
    if (m_delete.trimmed().isEmpty())
        throw DbError(QStringLiteral("%1: rows cannot be deleted here").arg(objectName()));
    // A failing delete throws before the row is removed locally.
    runWrite(m_delete, m_rows[m_current]);
    const int row = m_current;
    emit rowsAboutToBeRemoved(row, row);
    m_rows.removeAt(row);
    emit rowsRemoved(row, row);
    m_current = m_rows.isEmpty() ? -1 : std::min(row, int(m_rows.size()) - 1);
    emit currentRowChanged(m_current);
    emit afterDelete();
}

void Dataset::refreshRow()
{
    if (!isActive() || m_current < 0)
        return;
    // Cancelling an insert can leave no current row, hence the second check.
    if (isEditing())
        cancel();
    if (m_current < 0)
        return;
    Row &r = m_rows[m_current];
    // When the refresh finds no row, the local row stays unchanged.
    if (readRowBack(r)) {
        r.original = r.values;
        r.originalStored = true;
        emit rowValuesChanged(m_current);
    }
}

DatasetModel *Dataset::model()
{
    // Created on first request and reused afterwards.
    if (!m_model)
        m_model = new DatasetModel(this);
    return m_model;
}

} // namespace kx

namespace kx {

namespace {

QString windowName(const QObject *window)
{
    // Used only in the debug report of claim(): the object name, else the class name.
    if (!window)
        return QStringLiteral("(none)");
    const QString name = window->objectName();
    return name.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : name;
}

} // namespace

bool Dataset::claim(QObject *window, std::function<void()> giveWay)
{
    if (!window)
        return false;
    // Another window holds the dataset and is asked to give way; one that gave no callback keeps
    // it, and the claim fails.
    if (m_user && m_user != window) {
        if (!m_giveWay) {
            // Two windows would work on one cursor: the lower one would follow, sort or post
            // rows the upper one set up.
#ifndef NDEBUG
            qCritical("%s is opened by %s while %s still uses it", qPrintable(objectName()),
                      qPrintable(windowName(window)), qPrintable(windowName(m_user)));
#endif
            return false;
        }
        // The callback is moved out and the holder cleared before it runs, so a giveWay that calls
        // release() or claim() finds the dataset free and cannot run itself again.
        const std::function<void()> yield = std::move(m_giveWay);
        m_giveWay = nullptr;
        m_user = nullptr;
        yield();
    }
    m_user = window;
    m_giveWay = std::move(giveWay);
    return true;
}

void Dataset::release(QObject *window)
{
    // Only the holding window can release; a release from any other window, or a null one, changes
    // nothing.
    if (!window || m_user != window)
        return;
    m_user = nullptr;
    m_giveWay = nullptr;
}

} // namespace kx
