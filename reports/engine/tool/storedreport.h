#pragma once

#include "reports/engine/tool/reportcommand.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace kx {

class Tdm;

// The layout a report slot prints: the title's default user layout (RPTDETAIL row named by
// RPTHEADER.DEFAULTRPT, when it has content), else the title's system layout.
struct StoredLayout
{
    enum Source { None = 0, UserLayout = 1, SystemLayout = 2 };
    QByteArray content;
    QString filterText;
    Source source = None;
    qint64 key = 0; // the user layout's key for UserLayout, else the slot
};

// Reads the layout of a slot through the data module's utility query (closed again in every
// case). source None when there is no such title. Throws DbError.
StoredLayout loadStoredLayout(Tdm &dm, qint64 slot);

// Prints the stored report of a slot to files over the report data sets of dm (which must be
// connected, with LoadReportDataSources done). With a key, one document (the key restriction);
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
