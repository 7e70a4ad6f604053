/*
 * Reads a field mapping text into a list of fields, and looks up a data source's fields by alias
 * or by name. fields() supplies the list, in order, for each lookup; value(alias) resolves the
 * alias first and then reads by index.
 */
#include "reports/engine/reportdatasource.h"

namespace kx {

// One field per line: a leading '-' hides it, "name = alias" names both, and a line without '='
// uses the name as alias; "-id = Key" gives a hidden id shown as Key. Blank lines and empty names
// are skipped.
QList<ReportField> parseFieldMapping(const QString &text)
{
    QList<ReportField> result;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        ReportField f;
        if (line.startsWith(QLatin1Char('-'))) {
            f.hidden = true;
            line.remove(0, 1);
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            f.name = line.trimmed();
            f.alias = f.name;
        } else {
            f.name = line.left(eq).trimmed();
            f.alias = line.mid(eq + 1).trimmed();
        }
        if (!f.name.isEmpty())
            result.append(f);
    }
    return result;
}

ReportDataSource::~ReportDataSource() = default;

// An exact match wins over a case-insensitive one; among several matches the first field counts.
int ReportDataSource::aliasIndex(const QString &alias) const
{
    const QList<ReportField> fs = fields();
    for (int i = 0; i < fs.size(); ++i) {
        if (fs.at(i).alias == alias)
            return i;
    }
    for (int i = 0; i < fs.size(); ++i) {
        if (fs.at(i).alias.compare(alias, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ReportDataSource::nameIndex(const QString &fieldName) const
{
    // Names match without regard to case only.
    const QList<ReportField> fs = fields();
    for (int i = 0; i < fs.size(); ++i) {
        if (fs.at(i).name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ReportDataSource::value(const QString &alias) const
{
    const int i = aliasIndex(alias);
    // An unknown alias gives an invalid value.
    return i < 0 ? QVariant() : value(i);
}

QStringList ReportDataSource::aliases(bool includeHidden) const
{
    QStringList result;
    for (const ReportField &f : fields()) {
        if (includeHidden || !f.hidden)
            result.append(f.alias);
    }
    return result;
}

} // namespace kx
