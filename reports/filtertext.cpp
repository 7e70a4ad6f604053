/*
 * Reads and writes the filter-and-order text of a report layout, and rewrites a report statement
 * from it. readFilterText peels off an optional data source line and an optional order line, and
 * FilterCondition parses the condition lines that remain. filterTextLines and joinFilterTextLines
 * build the same layout back. rewriteReportStatement puts the conditions before any GROUP BY part,
 * then the key and folder restrictions, then the sort fields, and returns the SQL with its
 * bindings and numbered memo lines.
 */
#include "reports/filtertext.h"

#include "data/dsdefinition.h"
#include "data/sqlparams.h"

namespace kx {

namespace {

const QString dsTag()
{
    return QStringLiteral("<*DS*>");
}
const QString orderTag()
{
    return QStringLiteral("<*ORDER*>");
}

// This is a case-insensitive substring test, not a word match, so a longer name that contains
// "WHERE" also counts.
bool containsWord(const QString &sql, const char *word)
{
    return sql.contains(QLatin1String(word), Qt::CaseInsensitive);
}

} // namespace

FilterCondition FilterCondition::fromLine(const QString &line)
{
    FilterCondition c;
    // Fills the five fixed parts in order, each up to the next "|". For example, "rptdsInv|Bill
    // To|CUSTOMERNAME|=|'X'|and" gives op "=", value 'X' and connector "and", while "a|b" stops
    // early with component a, label b and the rest empty.
    QString *parts[] = {&c.component, &c.label, &c.field, &c.op, &c.value};
    QString rest = line;
    for (QString *part : parts) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            *part = rest;
            return c;
        }
        *part = rest.left(bar);
        rest = rest.mid(bar + 1);
    }
    c.connector = rest;
    return c;
}

QString FilterCondition::toLine() const
{
    // Five "|" are written even when the connector is empty. fromLine reads the result back
    // unchanged as long as the first five parts hold no "|".
    return QStringList {component, label, field, op, value}.join(QLatin1Char('|'))
        + QLatin1Char('|') + connector;
}

QString FilterText::userName() const
{
    const qsizetype bar = dataSourceLine.indexOf(QLatin1Char('|'));
    // Character 6 is the first one after a six-character "<*DS*>" tag at the start of the line.
    return bar < 0 ? QString() : dataSourceLine.mid(6, bar - 6);
}

QString FilterText::dataSourcePart() const
{
    const qsizetype at = dataSourceLine.indexOf(dsTag());
    return at < 0 ? QString() : dataSourceLine.mid(at + dsTag().size());
}

QStringList FilterText::orderFields() const
{
    QStringList fields;
    for (const SortColumn &c : order)
        fields << c.field;
    return fields;
}

QList<SortColumn> readOrderLine(const QString &line)
{
    QList<SortColumn> items;
    // Skips the ten characters "<*ORDER*>|" that filterTextLines writes. Each item then ends its
    // label at the first "=" and its field at the next "|".
    QString rest = line.mid(10);
    for (;;) {
        const qsizetype eq = rest.indexOf(QLatin1Char('='));
        if (eq < 0)
            break;
        SortColumn item;
        item.label = rest.left(eq);
        rest = rest.mid(eq + 1);
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        item.field = bar < 0 ? rest : rest.left(bar);
        items << item;
        if (bar < 0)
            break;
        rest = rest.mid(bar + 1);
    }
    return items;
}

FilterText readFilterText(const QString &text)
{
    FilterText ft;
    QStringList lines = textLines(text);
    // Only the first line can be the data source line, and only the line after it the order line.
    // takeFirst removes each one, so filterLines keeps just the rest.
    if (!lines.isEmpty() && lines.first().contains(dsTag())) {
        ft.hasDataSourceLine = true;
        ft.dataSourceLine = lines.takeFirst();
        const qsizetype bar = ft.dataSourceLine.indexOf(QLatin1Char('|'));
        if (bar >= 0)
            ft.componentName = ft.dataSourceLine.mid(bar + 1);
    }
    if (!lines.isEmpty() && lines.first().contains(orderTag())) {
        ft.hasOrderLine = true;
        ft.order = readOrderLine(lines.takeFirst());
    }
    ft.filterLines = lines;
    return ft;
}

QStringList filterTextLines(const QString &dataSourcePart,
                            const QList<SortColumn> &order,
                            const QList<FilterCondition> &conditions)
{
    QStringList lines {dsTag() + dataSourcePart};
    if (!order.isEmpty()) {
        QString line = orderTag();
        for (const SortColumn &c : order)
            line += QLatin1Char('|') + c.label + QLatin1Char('=') + c.field;
        lines << line;
    }
    for (const FilterCondition &c : conditions)
        lines << c.toLine();
    return lines;
}

QString joinFilterTextLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

StatementRewrite rewriteReportStatement(
    const QString &reportStatement, const FilterText &text, ReportMode mode, int folder, qint64 key)
{
    StatementRewrite out;
    QString sql = reportStatement;
    const bool document = mode == ReportMode::Document;

    // A trailing GROUP BY part stays at the end: conditions go before it, the order after it.
    QString tail;
    // Everything from the first "GROUP BY" waits in tail and is appended again after the
    // conditions and restrictions.
    const qsizetype groupAt = sql.indexOf(QLatin1String("GROUP BY"), 0, Qt::CaseInsensitive);
    if (groupAt >= 0) {
        tail = sql.mid(groupAt);
        sql.truncate(groupAt);
    }

    // If there is no WHERE yet, one is started. With a positive key, the filters join the existing
    // condition with "and". Otherwise a statement mentioning OLD_KEYID loses its WHERE clause, so
    // the filters replace the one-row condition.
    if (!document && !text.filterLines.isEmpty()) {
        if (!containsWord(sql, "WHERE")) {
            sql += QStringLiteral(" where ");
        } else if (key > 0) {
            sql += QStringLiteral(" and ");
        } else if (containsWord(sql, "OLD_KEYID")) {
            // The one-row condition of the report statement gives way to the filters.
            sql.truncate(sql.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive));
            sql += QStringLiteral(" where ");
        } else {
            sql += QStringLiteral(" and ");
        }
        int n = 0;
        for (const QString &line : text.filterLines) {
            const FilterCondition c = FilterCondition::fromLine(line);
            // Each condition is appended raw with its own connector, which joins it to the next
            // one. The example line above adds " CUSTOMERNAME='X' and" and the memo line "1. Bill
            // To = 'X' and".
            sql += QLatin1Char(' ') + c.field + c.op + c.value + QLatin1Char(' ') + c.connector;
            ++n;
            out.memoLines << QStringLiteral("%1. %2 %3 %4 %5")
                                 .arg(QString::number(n), c.label, c.op, c.value, c.connector);
        }
    }

    // Parses the statement as rewritten so far, so parameter names inside appended filter values
    // count too.
    const auto hasParam = [&sql](const char *name) {
        return parseNamedParams(sql).names.contains(QLatin1String(name));
    };
    const auto bind = [&out](const char *name, const QVariant &value) {
        out.bindings << ParamBinding {QString::fromLatin1(name), value};
    };
    // Returns a copy with empty sql, bindings and memo.
    const auto fail = [&out](const QString &why) {
        out.ok = false;
        out.error = why;
        out.bindings.clear();
        out.memoLines.clear();
        return out;
    };

    // The key goes to the KEYID parameter if it exists, else to OLD_KEYID, else into a literal
    // KEYID condition. In list mode a key of 0 or less adds nothing.
    if (document || key > 0) {
        if (hasParam("KEYID"))
            bind("KEYID", key);
        else if (hasParam("OLD_KEYID"))
            bind("OLD_KEYID", key);
        else
            sql += (containsWord(sql, "WHERE") ? QStringLiteral(" and KEYID=")
                                               : QStringLiteral(" where KEYID="))
                + QString::number(key);
    }

    const bool folderParams = hasParam("FKEYFOLDER");
    // With folder 0 the FKEYFOLDER..TKEYFOLDER range becomes 1..3; with folder 2 both bounds are
    // 2.
    if (folderParams && !hasParam("TKEYFOLDER"))
        return fail(QStringLiteral("Parameter TKEYFOLDER not found in the report statement"));
    if (folderParams) {
        bind("FKEYFOLDER", folder > 0 ? folder : 1);
        bind("TKEYFOLDER", folder > 0 ? folder : 3);
    } else if (document && folder > 0) {
        sql += (containsWord(sql, "WHERE") ? QStringLiteral(" and KEYFOLDER=")
                                           : QStringLiteral(" where KEYFOLDER="))
            + QString::number(folder);
    }

    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;

    const QStringList fields = text.orderFields();
    if (!fields.isEmpty()) {
        // An existing ORDER BY is extended with a comma instead of starting a second one.
        sql += (containsWord(sql, "ORDER BY") ? QStringLiteral(" , ")
                                              : QStringLiteral(" order by "))
            + fields.join(QLatin1Char(','));
    }
    out.sql = sql;
    return out;
}

} // namespace kx
