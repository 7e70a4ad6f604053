// Report layout files, plain XML or gzip-compressed. A file is either refused with a
// ReportError (and the document left as it was) or read; a layout that was read is written and
// read again, and the second writing is the same as the first.
#include "reports/engine/reportdocument.h"
#include "reports/engine/reporterror.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace kx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ReportDocument doc;
    doc.title = QStringLiteral("untouched");
    try {
        doc.loadFromBytes(bytes);
    } catch (const ReportError &e) {
        if (e.message().isEmpty() || doc.title != QLatin1String("untouched") || !doc.isEmpty())
            abort();
        return 0;
    }
    const QByteArray first = doc.saveToBytes(false);
    ReportDocument copy;
    try {
        copy.loadFromBytes(first);
    } catch (const ReportError &) {
        abort(); // the writer wrote something the reader refuses
    }
    if (copy.saveToBytes(false) != first)
        abort();
    return 0;
}
