#pragma once

#include <QByteArray>

namespace kx {

// gzip streams (RFC 1952) through zlib, for compressed layouts.
bool isGzip(const QByteArray &data);
QByteArray gzipCompress(const QByteArray &data);
// Inflates a gzip stream; throws ReportError for a damaged stream or one that would grow
// beyond maxSize bytes.
QByteArray gzipDecompress(const QByteArray &data, qsizetype maxSize = 256 * 1024 * 1024);

} // namespace kx
