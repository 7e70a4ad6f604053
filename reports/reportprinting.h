#pragma once

#include "data/reportactions.h"
#include "reports/engine/designerbans.h"

#include <QByteArray>
#include <QString>

namespace kx {

class ReportPlayer;
class Tdm;

// Printing and designing the stored report layouts of the catalogue (RPTHEADER / RPTDETAIL).
// One code path loads a slot's layout, rewrites the data source its filter-and-order text
// names and hands both to a ReportPlayer: the program previews the result (ReportPrinting) and
// kxreport --slot writes it to files.

// Where a slot's layout came from.
enum LayoutSource : int { NoLayout = 0, UserLayout = 1, SystemLayout = 2 };

// The layout a report slot prints: the title's default user layout (the RPTDETAIL row that
// RPTHEADER.DEFAULTRPT names, when it has content), else the title's system layout.
struct StoredLayout
{
    enum Source { None = NoLayout, UserLayout = kx::UserLayout, SystemLayout = kx::SystemLayout };
    QByteArray content;
    QString filterText;
    Source source = None;
    qint64 key = 0; // the user layout's key for UserLayout, else the slot
};

// Reads the layout of a slot through the data module's utility query (closed again in every
// case). source None when there is no such title. Throws DbError.
StoredLayout loadStoredLayout(Tdm &dm, qint64 slot);

// The same with the data module's arguments: slot becomes the user layout's key when the
// default user layout is taken; source and the buffers are left as the caller set them when
// there is no such title. A failure is shown with its own text; false then.
bool LoadReportLayout(Tdm &dm, qint64 &slot, int &source, QByteArray &content, QString &filterText);

// Writes a designed layout into the user layout `key` (source 1) and commits. A layout row that
// no longer exists gives reportRemovedMessage(); any failure is shown with its own text. True
// when stored.
bool SaveReportLayout(Tdm &dm, const QByteArray &layout, int source, qint64 key);

// The process-wide buffer the designer's save event writes into; the Design commands read it
// after the designer closed and clear it before and after every use.
QByteArray &DesignerSaveBuffer();
// The designer's save event: the buffer takes the saved layout (written as the player writes
// it: compressed, without default values). True: handled.
bool RptDesignerSaveReport(const QByteArray &layout);

// Which bans the designer gets for a layout: a user layout with content may not be replaced by
// a new or loaded report; a system layout with content may only be previewed; without content
// only loading a report from a file is barred.
enum class DesignerRestriction { UserLayout, SystemLayout, NoContent };
DesignerRestriction designerRestriction(const QByteArray &content, int source);
DesignerBans designerBans(DesignerRestriction restriction);

// What a Print or a kxreport run needs: a layout (given, or the slot's), and how to restrict its
// data.
struct ReportPrintJob
{
    qint64 slot = 0;
    bool givenLayout = false; // content and filterText come with the job (report catalogue)
    QByteArray content;
    QString filterText;
    bool list = false; // PrepareListReport with the "MFILTER" memo, not PrepareDocumentReport
    int folder = 0;
    qint64 key = 0;

    static ReportPrintJob fromRequest(const PrintRequest &request);
};

enum class PrintStatus {
    Ready, // the player holds the layout and the report data sets, ready to run
    NoTitle, // the slot names no report title
    EmptyContent, // the layout is empty
    OpenFailed, // the rewritten statement of the named data source could not be opened
};

// Loads the job's layout into the player (cleared first), rewrites the data source its filter
// text names (list mode appends the condition descriptions to the layout's "MFILTER" text) and
// gives the player the data module's report data sets. Throws ReportError for a layout the
// engine cannot read and DbError for a failing read of the slot.
PrintStatus prepareStoredReport(Tdm &dm, ReportPlayer &player, const ReportPrintJob &job);

// Texts shown by Print and Design.
QString emptyContentMessage(); // "Report Content is empty. Printing aborted."
QString openFailedMessage();
QString noDesignContentMessage();
QString contentConflictMessage();
QString systemReportViewOnlyMessage();
QString systemReportNotSavedStatus(); // "System report cannot be saved."
QString reportRemovedMessage();

// Print and Design of the program, over the data module (Tdm::instance()) and its report object
// RptPlayer: the report preview and the designer are whatever the program installed on
// ReportPlayer. Every message goes through the prompter.
class ReportPrinting : public ReportActions
{
public:
    ReportPrinting();
    ~ReportPrinting() override;

    void print(QWidget *owner, const PrintRequest &request) override;
    bool design(QWidget *owner, const PrintRequest &request) override;

    ReportPlayer &RptPlayer() { return *m_player; }

private:
    ReportPlayer *m_player;
};

} // namespace kx
