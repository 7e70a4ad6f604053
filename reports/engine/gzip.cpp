/*
 * Wraps zlib to detect, write and read gzip streams for compressed layouts. Compression deflates
 * the whole input in a single call into a buffer sized in advance. Decompression inflates in 64
 * KiB steps and enforces a size cap, and every zlib failure becomes a ReportError.
 */
#include "reports/engine/gzip.h"

#include "reports/engine/reporterror.h"

#include <zlib.h>

namespace kx {

bool isGzip(const QByteArray &data)
{
    // A gzip stream starts with the two magic bytes 0x1f 0x8b; data shorter than two bytes is
    // never gzip.
    return data.size() >= 2 && static_cast<unsigned char>(data.at(0)) == 0x1f
        && static_cast<unsigned char>(data.at(1)) == 0x8b;
}

QByteArray gzipCompress(const QByteArray &data)
{
    z_stream zs {};
    // 15 window bits + 16: write a gzip header and trailer instead of a zlib one.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ReportError(QStringLiteral("The layout could not be compressed."));
    QByteArray out;
    // deflateBound gives the largest output one Z_FINISH call can produce for this input, plus a
    // margin, so a single deflate call is expected to reach Z_STREAM_END.
    out.resize(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(data.size()))) + 32);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype written = static_cast<qsizetype>(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw ReportError(QStringLiteral("The layout could not be compressed."));
    // Shrinks the worst-case buffer to the bytes actually produced.
    out.resize(written);
    return out;
}

QByteArray gzipDecompress(const QByteArray &data, qsizetype maxSize)
{
    const QString damaged = QStringLiteral("The compressed layout is damaged.");
    z_stream zs {};
    // Window bits 15 + 16 accept only a gzip wrapper, so a raw zlib stream is rejected here.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        throw ReportError(damaged);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    QByteArray out;
    char buffer[64 * 1024];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            throw ReportError(damaged);
        }
        const qsizetype produced = static_cast<qsizetype>(sizeof buffer - zs.avail_out);
        // The cap is checked before appending, so the result never exceeds maxSize: with maxSize
        // 100000, 65536 bytes held and 40000 more produced, 105536 > 100000 throws.
        if (out.size() + produced > maxSize) {
            inflateEnd(&zs);
            throw ReportError(QStringLiteral("The compressed layout is too large."));
        }
        out.append(buffer, produced);
        // No input left, no output made and no stream end means the data stops partway, and
        // looping again would make no progress.
        if (rc == Z_OK && zs.avail_in == 0 && produced == 0) {
            // Input ended before the end of the stream.
            inflateEnd(&zs);
            throw ReportError(damaged);
        }
    }
    inflateEnd(&zs);
    return out;
}

} // namespace kx
