#pragma once

#include <QByteArray>
#include <QString>

namespace kx::test {

// Pages of a PDF as written by our exporter (counts the page objects).
int pdfPageCount(const QByteArray &pdf);
int pdfPageCountOfFile(const QString &path); // -1 when the file cannot be read
// Text of a PDF through pdftotext (poppler), empty when the tool is not installed.
QString pdfText(const QString &path);

} // namespace kx::test
