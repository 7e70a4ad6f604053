/*
 * Runs outside programs (Python with openpyxl, unrtf, a headless Chromium) to read the workbooks,
 * RTF and HTML files that the tests export, so the output is checked by software other than the
 * exporter. Each public function first looks up its program and returns an empty result or false
 * when it is not found. All of them go through run, which captures standard output.
 */
#include "tests/support/exportreaders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kx::test {

namespace {

// Waits at most timeoutMs (one minute by default); a program that is still running then, or that
// never started, is killed and reaped and yields empty text, otherwise its standard output is
// decoded as UTF-8.
QString run(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QJsonArray workbookCells(const QString &xlsx)
{
    // The system's Python, where the distribution's openpyxl is installed.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
        ? QStringLiteral("/usr/bin/python3")
        : QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QJsonArray();
    // When openpyxl is missing the script prints an empty JSON list, so the caller sees no cells
    // rather than unparsable output.
    static const char *script = R"(
import json, sys
try:
    import openpyxl
except ImportError:
    print("[]"); sys.exit(0)
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
cells = []
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        cells.append({"cell": c.coordinate, "row": c.row, "column": c.column,
                      "type": type(c.value).__name__, "value": str(c.value),
                      "format": c.number_format})
print(json.dumps(cells))
)";
    const QString out = run(python, {QStringLiteral("-c"), QString::fromLatin1(script), xlsx});
    // Empty or invalid output parses to a null document whose array() is empty, so a timeout also
    // gives an empty array.
    return QJsonDocument::fromJson(out.toUtf8()).array();
}

QString rtfText(const QString &rtf)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        return QString();
    return run(unrtf, {QStringLiteral("--text"), rtf});
}

bool htmlScreenshot(const QString &html, const QString &png, const QSize &window)
{
    QString browser;
    // The first name found on the PATH wins, in this order.
    for (const char *name : {"chromium-headless-shell", "chromium", "chromium-browser"}) {
        browser = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!browser.isEmpty())
            break;
    }
    if (browser.isEmpty())
        return false;
    // Removes any picture left from an earlier run so that the size check below only passes for a
    // file this run wrote.
    QFile::remove(png);
    QStringList args
        = {QStringLiteral("--no-sandbox"),
           QStringLiteral("--disable-gpu"),
           QStringLiteral("--hide-scrollbars"),
           QStringLiteral("--screenshot=%1").arg(png),
           QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height()),
           QUrl::fromLocalFile(html).toString()};
    // The headless shell build is headless by itself; the full browsers need the flag.
    if (!browser.endsWith(QLatin1String("headless-shell")))
        args.prepend(QStringLiteral("--headless"));
    // Output is ignored; success is judged only by a non-empty picture file.
    run(browser, args, 120000);
    return QFileInfo(png).size() > 0;
}

} // namespace kx::test
