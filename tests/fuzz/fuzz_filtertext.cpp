// Filter-and-order texts and the rewriting of a report statement for them. The input is
//   one control byte (mode, folder, key), the report statement, a NUL byte, the filter text.
// Besides running without a fault, the reader and writer must agree: a condition line written
// from what was read reads back the same, and a rewrite that fails says why.
#include "data/sqlparams.h"
#include "reports/filtertext.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace kx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    const QString statement = QString::fromUtf8(nul < 0 ? rest : rest.left(nul));
    const QString text = nul < 0 ? QString() : QString::fromUtf8(rest.mid(nul + 1));

    const FilterText ft = readFilterText(text);
    for (const QString &line : ft.filterLines) {
        const FilterCondition c = FilterCondition::fromLine(line);
        if (!(FilterCondition::fromLine(c.toLine()) == c))
            abort();
    }
    const QStringList written = filterTextLines(ft.dataSourcePart(), ft.order, {});
    const FilterText again = readFilterText(joinFilterTextLines(written));
    if (again.dataSourcePart() != ft.dataSourcePart() || !(again.order == ft.order))
        abort();
    (void)ft.userName();

    const ReportMode mode = (control & 1) ? ReportMode::List : ReportMode::Document;
    const int folder = (control >> 1) & 3;
    const qint64 key = (control & 8) ? qint64(control >> 4) : -qint64(control >> 4);
    const StatementRewrite r = rewriteReportStatement(statement, ft, mode, folder, key);
    if (!r.ok && r.error.isEmpty())
        abort();
    if (r.ok)
        (void)parseNamedParams(r.sql);
    return 0;
}
