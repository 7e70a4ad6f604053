/*
 * Rewrites named parameters into positional "?" markers in one left-to-right scan. Quoted text and
 * comments are copied through unchanged, and the upper-cased name of each marker is collected in
 * order.
 */
#include "data/sqlparams.h"

namespace kx {

// A name is made of letters and digits of any script, '_' and '$'.
static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

ParsedSql parseNamedParams(const QString &sql)
{
    ParsedSql out;
    out.sql.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // quoted strings and identifiers: copied through, doubled quotes included
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote stays inside the string, so 'it''s :x' is copied whole and
                    // :x is not a parameter; an unclosed quote copies to the end.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.sql += QStringView(sql).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int start = i;
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            out.sql += QStringView(sql).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int start = i;
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            out.sql += QStringView(sql).mid(start, i - start);
            continue;
        }
        if ((c == QLatin1Char(':') || c == QLatin1Char('?')) && i + 1 < n && isNameChar(sql[i + 1])
            && !(c == QLatin1Char(':') && i > 0 && sql[i - 1] == QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // For example, "a=:id and b=?Id" becomes "a=? and b=?" with names ["ID", "ID"].
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        // A '?' not followed by a name character is a bare marker with an empty name.
        if (c == QLatin1Char('?')) {
            out.names << QString();
            out.sql += c;
            ++i;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

} // namespace kx
