// SQL scripts as the schema installer and the maintenance page's script runner read them. Every
// statement returned has text and a line number inside the script.
#include "data/sqlscript.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace kx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString script
        = QString::fromUtf8(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const int lines = int(script.count(QLatin1Char('\n'))) + 1;
    for (const ScriptStatement &s : splitSqlScript(script)) {
        if (s.text.trimmed().isEmpty() || s.line < 1 || s.line > lines)
            abort();
    }
    return 0;
}
