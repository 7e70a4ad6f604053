#pragma once

#include "data/fbclient.h"
#include "reports/engine/reportdatasource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace kx {

// Printing a report to files without a window, for batches and headless checks. The command
// line of the kxreport tool (and, with --export-report, of the main program):
//
//   --layout FILE          a layout file (.fr3, plain or compressed)
//   --data FILE            report data sets from a JSON file (see jsondata.h)
//   --database PATH        a Firebird database (embedded for a path, a server for host:path)
//   --user NAME --password TEXT     defaults: the program's own log-in (serverLogin())
//   --sql "Name=SELECT ..."         a data set over a statement; repeatable
//   --fields "Name=FIELD=Alias;FIELD2=Alias2"   aliases of a --sql data set (";" between lines)
//   --master "Detail=Master"        the detail's parameters come from the master's row
//   --export-report SLOT --key N    a stored report: the layout of a report slot and its data
//                                   sources for document key N, from the program's data module
//   --database PATH --slot N [--key K] [--folder F]
//                          a stored report of that database (storedreport.h): document K, or
//                          the list of folder F (default 1) without --key
//   --format pdf|xls|html|rtf|jpeg   default: from the output file's suffix (.xlsx is xls)
//   --out FILE             output file; JPEG writes one file per page
struct ReportCommandLine
{
    QString layoutFile;
    QString dataFile;
    QString database;
    QString user = serverLogin().user;
    QString password = serverLogin().password;
    QStringList sql; // "Name=SELECT ..."
    QStringList fields; // "Name=FIELD=Alias;..."
    QStringList masters; // "Detail=Master"
    int slot = -1; // --export-report or --slot
    bool slotInDatabase = false; // --slot: read from --database by storedreport.h
    int key = 0;
    bool hasKey = false;
    int folder = 1;
    QString format;
    QString outFile;

    // Reads the options; returns false with a message for anything it does not understand.
    bool parse(const QStringList &arguments, QString *error);
    static QString usage();
};

// A stored report made ready to print: its layout and the data sources it prints with, already
// restricted to the document key. The program's data module provides it (the steps of Print up
// to showing the preview); it stays valid until the export has finished.
struct StoredReport
{
    QByteArray layout;
    QList<ReportDataSource *> sources;
};
using StoredReportProvider = std::function<StoredReport(int slot, int key)>;

// Prepares a layout over the sources and writes it; returns the files written. Throws
// ReportError (and the data layer's DbError from SQL data sets).
QStringList exportReport(const QByteArray &layout,
                         const QList<ReportDataSource *> &sources,
                         const QString &format,
                         const QString &outFile);

// Runs a parsed command line; messages go to `err`. Returns the process exit code: 0 done,
// 1 failure. Without a provider, --export-report is refused.
int runReportCommand(const ReportCommandLine &cmd,
                     QTextStream &err,
                     const StoredReportProvider &provider = StoredReportProvider());

} // namespace kx
