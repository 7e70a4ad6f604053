/*
 * Wraps the data module's production reads, procedure calls and the template rename so that each
 * one reports failure as false after showing the database's error text through the prompter. Reads
 * share the one miscQry dataset through withMiscQuery. That helper resets the dataset, binds the
 * parameters, fetches every row, lets a callback copy the rows out, and then closes the dataset
 * again. Procedure calls go through callProcedure, and the rename goes through execUniDir, each
 * inside its own try block.
 */
#include "data/productionqueries.h"

#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/prompter.h"
#include "data/tdm.h"

namespace kx {

namespace {

// Runs a select through miscQry and hands the open query to read; miscQry is closed again in
// every case and a failure is shown.
template<typename Read>
bool withMiscQuery(Tdm &dm, const QString &sql, const QVariantMap &params, Read read)
{
    // All reads share dm.miscQry, so whatever it held before is closed and its parameters dropped
    // first; no caller can keep an earlier result open across this call.
    Dataset *q = dm.miscQry;
    try {
        q->close();
        q->clearParams();
        q->setSelectSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q->setParam(it.key(), it.value());
        q->open();
        // All rows are fetched before read runs, so recordCount is the full count and valueAt can
        // reach any row.
        q->fetchAll();
        read(*q);
    } catch (const std::exception &e) {
        q->close();
        q->clearParams();
        prompter().error(errorText(e));
        return false;
    }
    // Closing on success as well leaves miscQry empty for its next user.
    q->close();
    q->clearParams();
    return true;
}

} // namespace

bool LoadTemplateNumbers(Tdm &dm, QStringList &numbers)
{
    return withMiscQuery(dm, QStringLiteral("select distinct templateno  from processtemplate"), {},
                         [&](Dataset &q) {
                             for (int row = 0; row < q.recordCount(); ++row) {
                                 const QVariant v = q.valueAt(row, 0);
                                 // Null template numbers are skipped, so the list never gets an
                                 // entry made from a null value.
                                 if (!v.isNull())
                                     numbers << v.toString();
                             }
                         });
}

QString templateProcessesSql()
{
    // Ordered, so that the list and the flow copied from it follow the template's sequence
    // whatever order the rows are stored in.
    return QStringLiteral("select *  from processtemplate where templateno=:templateno "
                          "order by processsqn, keyid");
}

bool LoadTemplateProcesses(Tdm &dm, const QString &templateNo, QList<TemplateStep> &steps)
{
    return withMiscQuery(
        dm, templateProcessesSql(), {{QStringLiteral("TEMPLATENO"), templateNo}}, [&](Dataset &q) {
            for (int row = 0; row < q.recordCount(); ++row) {
                TemplateStep s;
                const QVariant sqn = q.valueAt(row, QStringLiteral("PROCESSSQN"));
                s.sqn = sqn.isNull() ? QString() : sqn.toString();
                s.processId = q.valueAt(row, QStringLiteral("PROCESSID")).toString();
                s.description = q.valueAt(row, QStringLiteral("DESCRIPTION")).toString();
                s.keyId = q.valueAt(row, QStringLiteral("KEYID")).toLongLong();
                steps << s;
            }
        });
}

bool AddProcessAndMaterials(Tdm &dm, qint64 workOrderKey, qint64 templateRowKey)
{
    try {
        const QVariantMap out = dm.callProcedure(
            QStringLiteral("ADDPROCESSNMAT"),
            {QVariant::fromValue(workOrderKey), QVariant::fromValue(templateRowKey)});
        const QVariant ret = out.value(QStringLiteral("RETVAL"));
        // A missing or null RETVAL counts as failure, and so does any nonzero value; for example,
        // RETVAL 1 gives false with no message shown, since no exception was thrown.
        return !ret.isNull() && ret.toInt() == 0;
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
}

bool DeleteProcessAndMaterials(Tdm &dm, qint64 workOrderKey)
{
    try {
        // The procedure's output is not looked at; only an exception counts as failure.
        dm.callProcedure(QStringLiteral("DELPROCESSNMAT"), {QVariant::fromValue(workOrderKey)});
        return true;
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
}

QString templateRenameText(const QString &newNo, const QString &oldNo)
{
    // Both numbers go into the text as literals through quotedSqlText; the statement has no
    // parameters, so RenameTemplate hands execUniDir an empty map.
    return QStringLiteral("UPDATE PROCESSTEMPLATE SET TEMPLATENO=%1 WHERE TEMPLATENO=%2")
        .arg(quotedSqlText(newNo), quotedSqlText(oldNo));
}

bool RenameTemplate(Tdm &dm, const QString &newNo, const QString &oldNo)
{
    try {
        dm.execUniDir(templateRenameText(newNo, oldNo), {}, false);
        return true;
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
}

} // namespace kx
