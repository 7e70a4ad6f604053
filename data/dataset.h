#pragma once

#include "data/fbclient.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>

#include <functional>

namespace kx {

class DatasetModel;

// A dataset with five statements (select, refresh, insert, update, delete), the unit every
// screen binds to. Reads go through the read transaction, every post and delete through the write
// transaction and is committed at once. Named parameters (":NAME") are resolved so:
//  - select: a value set with setParam(), else the field of the same name in the master
//    dataset's current row; anything else is reported by name;
//  - insert and update: ":NAME" is the current value of field NAME, ":OLD_NAME" the value as
//    read; refresh and delete take ":OLD_NAME" (and ":NAME" as the current value);
//    a name that is no field falls back to setParam() values.
// An empty statement means the operation is not available.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    Dataset(const QString &name,
            Database &db,
            Transaction &readTr,
            Transaction &writeTr,
            QObject *parent = nullptr);
    ~Dataset() override;

    Database &database() const { return m_db; }

    // Statements
    QString selectSql() const { return m_select; }
    QString refreshSql() const { return m_refresh; }
    QString insertSql() const { return m_insert; }
    QString updateSql() const { return m_update; }
    QString deleteSql() const { return m_delete; }
    void setSelectSql(const QString &sql); // closes the dataset when active
    void setRefreshSql(const QString &sql) { m_refresh = sql; }
    void setInsertSql(const QString &sql) { m_insert = sql; }
    void setUpdateSql(const QString &sql) { m_update = sql; }
    void setDeleteSql(const QString &sql) { m_delete = sql; }
    void setStatements(const QString &select,
                       const QString &refresh,
                       const QString &insert,
                       const QString &update,
                       const QString &del);
    void clearStatements();

    QString updateTable() const { return m_updateTable; }
    void setUpdateTable(const QString &table) { m_updateTable = table; }

    // KEYID drawn from GLOBALKEY_ID_GEN when a row is appended or inserted.
    bool keyGenerator() const { return m_keyGenerator; }
    void setKeyGenerator(bool on) { m_keyGenerator = on; }
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &field) { m_keyField = field; }
    QString generatorName() const { return m_generator; }
    void setGeneratorName(const QString &gen) { m_generator = gen; }

    bool fetchAllOnOpen() const { return m_fetchAll; }
    void setFetchAllOnOpen(bool on) { m_fetchAll = on; }
    int fetchBatchSize() const { return m_batch; }
    void setFetchBatchSize(int rows) { m_batch = rows > 0 ? rows : 1; }

    // Master link: parameters of the select that are no set parameter take the master's current
    // row values; with reopenOnMasterScroll the dataset is read again when the master moves.
    Dataset *masterSource() const { return m_master; }
    void setMasterSource(Dataset *master, bool reopenOnMasterScroll = true);

    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const { return m_params.value(name.toUpper()); }
    bool hasParam(const QString &name) const { return m_params.contains(name.toUpper()); }
    void clearParams() { m_params.clear(); }
    // With this on, a select parameter that has no set value and no master field to take it
    // from is bound as NULL instead of failing the open (report data sets: an unbound key
    // simply reads no rows).
    void setUnboundParamsNull(bool on) { m_unboundParamsNull = on; }
    bool unboundParamsNull() const { return m_unboundParamsNull; }
    // Names of the parameters of the select statement, upper case, in order of first use.
    QStringList selectParamNames() const;

    // Opening and closing
    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    void reopen(); // close and open, keeping the current key where it can

    // Incremental fetching
    bool canFetchMore() const { return m_cursor != nullptr; }
    int fetchMore(int rows = -1); // returns the number of rows read; -1 = one batch
    void fetchAll();

    // Fields
    int fieldCount() const { return m_fields.size(); }
    const ColumnInfo &field(int i) const { return m_fields.at(i); }
    QString fieldName(int i) const { return m_fields.at(i).name; }
    int fieldIndex(const QString &name) const; // case-insensitive, -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;

    void setDisplayFormat(const QString &field, const QString &format);
    QString displayFormat(const QString &field) const;
    void setDateFormats(const QString &date, const QString &dateTime, const QString &time);
    QString dateFormat() const { return m_dateFormat; }
    QString dateTimeFormat() const { return m_dateTimeFormat; }
    QString timeFormat() const { return m_timeFormat; }

    // Rows and navigation
    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_current; }
    // Moves the cursor; a pending edit is posted first (as a grid does when leaving a row).
    void setCurrentRow(int row);
    void first() { setCurrentRow(0); }
    void last();
    void next() { setCurrentRow(m_current + 1); }
    void prior() { setCurrentRow(m_current - 1); }
    bool bof() const { return m_current <= 0; }
    bool eof() const { return m_current < 0 || m_current >= m_rows.size() - 1; }
    bool locate(const QString &field, const QVariant &value); // fetches on until found

    // Values of the current row (the edit buffer while editing)
    QVariant value(const QString &field) const;
    QVariant value(int fieldIndex) const;
    QVariant oldValue(const QString &field) const; // as read from the database
    QVariant valueAt(int row, int fieldIndex) const;
    QVariant valueAt(int row, const QString &field) const;
    QString displayText(int row, int fieldIndex) const;
    QString displayText(const QString &field) const;
    // Sets a field of the current row; a row in browse state goes into edit first. The value is
    // converted to the field's type; a text that is no number or date raises std::invalid_argument.
    void setValue(const QString &field, const QVariant &value);
    void setValue(int fieldIndex, const QVariant &value);

    // Editing
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isModified() const { return m_modified; }
    bool canInsert() const { return !m_insert.isEmpty(); }
    bool canUpdate() const { return !m_update.isEmpty(); }
    bool canDelete() const { return !m_delete.isEmpty(); }
    void append(); // new row at the end
    void insert(); // new row before the current one
    void edit();
    // Throws DbError; the row stays in its edit state on failure. An update first locks the
    // stored row of the update table and compares the columns it writes with the row as read:
    // a row that another workstation changed (to something else than this update writes) or
    // deleted meanwhile, or is changing right now, is refused with conflictMessage() /
    // deletedMessage() / lockedMessage() instead of being overwritten with what this
    // workstation read.
    void post();
    static QString conflictMessage(const QStringList &columns);
    static QString deletedMessage();
    static QString lockedMessage();
    void cancel();
    void deleteRow(); // throws DbError
    void refreshRow(); // reads the current row again with the refresh statement

    // Hooks: beforePost may throw to stop a post (the row stays being edited); newRecord sets
    // defaults of a fresh row after its key was drawn.
    std::function<void(Dataset &)> beforePost;
    std::function<void(Dataset &)> newRecord;

    DatasetModel *model();

signals:
    void opened();
    void closed();
    void stateChanged(kx::Dataset::State state);
    void currentRowChanged(int row);
    void rowValuesChanged(int row); // values of one row changed (edit, post, refresh)
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsAboutToBeInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void modelAboutToBeReset();
    void modelReset();
    void afterPost();
    void afterDelete();

public:
    // ---- The window that uses the dataset (binds its grid levels, fields or cards to it).
    // Windows stacked on each other never share a cursor: a window that takes a dataset
    // another window holds first asks that window to give it up (giveWay unbinds its
    // controls). A holder that cannot give way is a fault: claim() returns false and, in debug
    // builds, reports which two windows hold the dataset. Taking it again from the same window
    // only replaces the callback; release() by a window that does not hold it does nothing.
    bool claim(QObject *window, std::function<void()> giveWay = {});
    void release(QObject *window);
    QObject *user() const { return m_user; }

private:
    struct Row
    {
        QVariantList values;
        QVariantList original;
        // original holds the row as the database stores it (read by the select, or read back
        // after a post). A row posted without being read back keeps what was sent, which the
        // database may have rounded or completed: it cannot tell another workstation's change.
        bool originalStored = true;
    };

    void setState(State s);
    void readFields(const Statement &st);
    Row readRow(const Statement &st) const;
    QVariant resolveSelectParam(const QString &name) const;
    QVariant resolveRowParam(const QString &name, const Row &row) const;
    void bindRowParams(Statement &st, const QStringList &names, const Row &row) const;
    void runWrite(const QString &sql, const Row &row, bool checkStoredRow = false);
    void checkStoredRow(const QStringList &paramNames, const Row &row);
    bool readRowBack(Row &row);
    QVariant convertForField(int fieldIndex, const QVariant &value) const;
    qint64 nextKey();
    void beginNewRow(int position);
    void onMasterScrolled();
    void closeCursor();
    void fetchSilently(int rows);
    void fetchAllSilently();

    QString m_select, m_refresh, m_insert, m_update, m_delete;
    QString m_updateTable;
    bool m_keyGenerator = false;
    QString m_keyField = QStringLiteral("KEYID");
    QString m_generator = QStringLiteral("GLOBALKEY_ID_GEN");
    bool m_fetchAll = true;
    int m_batch = 500;

    Database &m_db;
    Transaction &m_readTr;
    Transaction &m_writeTr;
    QPointer<Dataset> m_master;
    QMetaObject::Connection m_masterConn;
    QHash<QString, QVariant> m_params;
    bool m_unboundParamsNull = false;

    std::unique_ptr<Statement> m_cursor;
    QList<ColumnInfo> m_fields;
    QHash<QString, int> m_fieldIndex;
    QHash<QString, QString> m_displayFormats;
    QString m_dateFormat, m_dateTimeFormat, m_timeFormat;

    QVector<Row> m_rows;
    int m_current = -1;
    State m_state = State::Inactive;
    bool m_modified = false;
    Row m_saved; // the row before edit, for cancel
    DatasetModel *m_model = nullptr;
    QPointer<QObject> m_user;
    std::function<void()> m_giveWay;
};

} // namespace kx
