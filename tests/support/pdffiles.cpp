/*
 * Checks exported PDFs: it counts page objects in the raw bytes and extracts text through
 * pdftotext.
 */
#include "tests/support/pdffiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kx::test {

int pdfPageCount(const QByteArray &pdf)
{
    // [^s] skips the /Pages tree node, so "/Type /Page\n" counts but "/Type /Pages" does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    // Latin-1 maps each byte to one character, so binary streams cannot break the decoding.
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

int pdfPageCountOfFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return pdfPageCount(f.readAll());
}

QString pdfText(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QString();
    QProcess p;
    // The "-" argument sends the text to standard output, and -layout keeps the page layout.
    p.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace kx::test
