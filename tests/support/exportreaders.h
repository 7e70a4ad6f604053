#pragma once

#include <QJsonArray>
#include <QSize>
#include <QString>

namespace kx::test {

// Readers of exported files that are not ours, run as separate programs. Each returns an empty
// result when its program is not installed (the bootstrap installs them).

// The cells of the first sheet of a workbook as the openpyxl library reads them: one JSON object
// per non-empty cell with "cell" ("B7"), "row", "column", "type" (the Python type name: "int",
// "float", "str", "datetime"), "value" (as text) and "format" (the number format).
QJsonArray workbookCells(const QString &xlsx);

// The text of a rich text file as unrtf reads it.
QString rtfText(const QString &rtf);

// A screenshot of an HTML file taken by a headless browser; false when there is no browser or it
// wrote no picture.
bool htmlScreenshot(const QString &html,
                    const QString &png,
                    const QSize &window = QSize(900, 1300));

} // namespace kx::test
