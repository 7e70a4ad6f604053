// Number format strings: the input is a format (UTF-8) and, after a NUL byte, the bytes of a
// double. Every value of a few kinds (the given one, its negative, zero, huge, tiny, not a
// number, infinite) is formatted; the formatter must come back with text for all of them.
#include "data/formatstring.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace kx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QString format = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    double given = 1234.5678;
    if (nul >= 0 && bytes.size() - nul - 1 >= qsizetype(sizeof given))
        std::memcpy(&given, bytes.constData() + nul + 1, sizeof given);

    const double values[] = {given,
                             -given,
                             0.0,
                             -0.0,
                             0.5,
                             -0.005,
                             1e15,
                             -9.99e17,
                             1e300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values)
        (void)formatFloat(format, v);
    (void)formatValue(format,
                      QVariant(qint64(given == given && std::fabs(given) < 9e18 ? given : 0)));
    (void)formatValue(format, QVariant(QDate(2026, 2, 28)));
    (void)formatValue(format, QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))));
    return 0;
}
