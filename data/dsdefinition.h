#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace kx {

class Dataset;
class Tdm;

// Reading of the data source definitions (table DSDEFINITION): the five statements that editor
// forms load into the data module's datasets by definition name, and single text columns read
// as lists of lines. Both go through the data module's miscQry, which is closed again whatever
// happens; a failure is shown through the prompter with its own text and leaves the target as
// it was.

// Sets the five statements of ds from the definition named name ("Customer", "WOHeader", ...).
// Returns true when a definition was found and applied; false when there is none (ds keeps its
// statements) or the read failed (the error has been shown).
bool LoadDataSetStatements(Tdm &dm, Dataset *ds, const QString &name);

// Reads column of the definition behind a report data set's component name ("rptdsX" reads
// the definition "X") into lines, one entry per line. With no such definition lines is left as
// it was. Returns true when a row was read.
bool ReadDefinitionColumn(Tdm &dm,
                          const QString &componentName,
                          const QString &column,
                          QStringList &lines);

// The same on the program's data module (Tdm::instance()).
bool LoadDataSetStatements(Dataset *ds, const QString &name);
bool ReadDefinitionColumn(const QString &componentName, const QString &column, QStringList &lines);

// SQL text literal: the text in single quotes, quotes inside it doubled.
QString quotedSqlText(const QString &text);

// A multi-line text as a list of lines: breaks of either kind (CR LF, LF, CR); a break after the
// last line adds no empty entry; the empty text gives no lines.
QStringList textLines(const QString &text);

} // namespace kx
