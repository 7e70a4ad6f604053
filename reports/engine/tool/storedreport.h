#pragma once

#include "reports/engine/tool/reportcommand.h"
#include "reports/reportprinting.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace kx {

class Tdm;

// Prints the stored report of a slot to files over the report data sets of dm (which must be
// connected, with LoadReportDataSources done), through the same steps as the program's Print
// (prepareStoredReport, reports/reportprinting.h). With a key, one document (the key restriction);
// without, the list of the folder with the text's filter conditions, whose descriptions are
// appended to the layout's "MFILTER" text. Returns the files written. Throws ReportError for a
// missing slot, an empty layout or a filter text that cannot be opened, and DbError.
QStringList exportStoredReport(Tdm &dm,
                               qint64 slot,
                               std::optional<qint64> key,
                               int folder,
                               const QString &format,
                               const QString &outFile);

// The provider for --export-report in a program whose data module is already connected: the
// slot's layout with the report data sets prepared for one document.
StoredReportProvider storedReportProvider(Tdm &dm, int folder = 0);

// Runs a parsed command line. --slot with --database attaches the database through a data
// module of its own, builds the report data sources and prints the slot; anything else goes to
// runReportCommand. Messages (also the data layer's) go to err while it runs. Exit code 0 or 1.
int runStoredReportCommand(const ReportCommandLine &cmd, QTextStream &err);

} // namespace kx
