/*
 * Reads rows of the DSDEFINITION table through the data module's shared miscQry dataset.
 * withDefinitionQuery wraps each read: it closes the query, sets the select text, opens it, lets a
 * callback use the result, and closes it again on both the normal and the error path, reporting
 * errors through the prompter. LoadDataSetStatements copies five statement columns into a dataset;
 * ReadDefinitionColumn splits one column into lines. Names are quoted with quotedSqlText before
 * going into the SQL, and the overloads without a Tdm use Tdm::instance().
 */
#include "data/dsdefinition.h"

#include "data/dataset.h"
#include "data/prompter.h"
#include "data/tdm.h"

namespace kx {

namespace {

// Runs one read of DSDEFINITION through miscQry and hands the open query to read; miscQry is
// closed again in every case. Returns what read returned, false on failure (shown).
template<typename Read> bool withDefinitionQuery(Tdm &dm, const QString &sql, Read read)
{
    Dataset *q = dm.miscQry;
    bool result = false;
    try {
        // Closing first makes the new select text take effect even if an earlier caller left
        // miscQry open.
        q->close();
        q->setSelectSql(sql);
        q->open();
        result = read(*q);
    } catch (const std::exception &e) {
        q->close();
        prompter().error(errorText(e));
        // The error has already been shown, so callers only see false.
        return false;
    }
    q->close();
    return result;
}

QString text(const Dataset &q, const char *column)
{
    return q.value(QString::fromLatin1(column)).toString(); // NULL reads as ""
}

} // namespace

QString quotedSqlText(const QString &text)
{
    QString out = text;
    // Quotes are doubled so the text stays one literal: O'Brien becomes 'O''Brien'.
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QStringList textLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    // Example: "a\r\nb\n" emits "a" at the CR, skips the LF, then emits "b" at the final LF; start
    // then equals the size, so nothing more is added and the result is ["a","b"]. "a\n\nb" gives
    // ["a","","b"].
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        // A CR directly followed by an LF counts as one break, not two.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Picks up a last line that has no break after it.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

bool LoadDataSetStatements(Tdm &dm, Dataset *ds, const QString &name)
{
    const QString sql
        = QStringLiteral("select *  from dsdefinition where DSNAME=%1").arg(quotedSqlText(name));
    return withDefinitionQuery(dm, sql, [&](Dataset &q) {
        // With no row, ds keeps its statements and the caller gets false.
        if (q.isEmpty())
            return false;
        // Only the first row is used if several rows share the name.
        q.first();
        ds->setStatements(text(q, "SQLSELECT"), text(q, "SQLREFRESH"), text(q, "SQLINSERT"),
                          text(q, "SQLUPDATE"), text(q, "SQLDELETE"));
        return true;
    });
}

bool ReadDefinitionColumn(Tdm &dm,
                          const QString &componentName,
                          const QString &column,
                          QStringList &lines)
{
    // Drops the first five characters whatever they are: "rptdsX" gives "X", and a name of five
    // characters or fewer gives an empty name.
    const QString dsName = componentName.mid(5); // without the "rptds" prefix
    const QString sql = QStringLiteral("select %1  from dsdefinition where DSNAME=%2")
                            .arg(column, quotedSqlText(dsName));
    return withDefinitionQuery(dm, sql, [&](Dataset &q) {
        if (q.isEmpty())
            return false;
        q.first();
        // Column 0 is the one column named in the select.
        lines = textLines(q.value(0).toString());
        return true;
    });
}

bool LoadDataSetStatements(Dataset *ds, const QString &name)
{
    return LoadDataSetStatements(*Tdm::instance(), ds, name);
}

bool ReadDefinitionColumn(const QString &componentName, const QString &column, QStringList &lines)
{
    return ReadDefinitionColumn(*Tdm::instance(), componentName, column, lines);
}

} // namespace kx
