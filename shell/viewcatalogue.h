#pragma once

#include "shell/grid/griddecl.h"
#include "shell/viewrules.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kx {

// The view catalogue of the main window as plain data: one declaration per view tag with its
// statements, table, set list, display formats, columns, summaries and detail levels. The main
// window reads it in ShowView; nothing here touches a widget or the database.

// Fills a statement template in order: "%s" takes the next argument as text, "%d" as an
// integer; "%%" is a literal percent sign.
QString formatSql(const QString &templ, const QVariantList &args);

struct ViewColumn
{
    QString field; // empty for an action column
    QString caption; // the field name when empty
    ColumnVisibility visibility = ColumnVisibility::Shown;
    EditorKind editor = EditorKind::Text;
    QString name; // component name of an action column (tvProcessReqMat ...)
    int minWidth = 0;
    QStringList items; // fixed list values
    bool groupable = true;
    bool defaultFolderOnly = false; // a popup column that opens only in the default folder
};

struct ViewSummary
{
    SummaryKind kind = SummaryKind::Count;
    QString field;
    QString format;
};

// A detail level: its dataset is one of the data module's detail datasets, linked to its master
// through the master's KEYID and the detail's key column.
struct ViewDetail
{
    int tag = 0; // 0 for the cost chart, which has no tag of its own
    QString caption;
    QString name; // component name (tvProcessMat ...)
    QString dataset; // dtCoreDet, dtCoreDet1, dtCoreDet2, dtRptDetail
    QString masterSource = QStringLiteral("dsMainHdr");
    QString select, refresh, insert, update, del;
    QString updateTable;
    QString detailKey = QStringLiteral("FKEYID");
    bool chart = false;
    bool fixedStatements = false; // dtRptDetail keeps the data module's own statements
    QList<ViewColumn> columns;
    QList<ViewSummary> footer;
    QList<ViewSummary> groupRow;
    std::vector<ViewDetail> details;
};

struct ViewDecl
{
    int tag = 0;
    QString caption; // grid level caption
    QString name; // component name of the top level (tvCustomer ...), layout file name
    QString selectTemplate; // "%d" the folder code; see selectArgs
    QString table; // table that folder moves and recycle-bin deletes go to
    QString setList = QStringLiteral("KEYFOLDER=:KEYFOLDER");
    QString refreshTemplate; // empty: no refresh statement
    // Empty: rows are not inserted in the view. Otherwise New appends a row to the view itself
    // through this statement (the report titles) instead of opening an editor.
    QString insertSql;
    QMap<QString, QString> displayFormats;
    QList<ViewColumn> columns;
    QList<ViewSummary> footer;
    QList<ViewSummary> groupRow;
    QString groupBy; // initial grouping column (hidden)
    std::vector<ViewDetail> details;

    // How double-click hands the focused row to the view's editor.
    enum class EditorKey {
        KeyId, // the row's KEYID
        LocateKeyId, // the row's KEYID, located in a list editor (standard lists)
        TemplateNo, // the row's TEMPLATENO (process templates)
    };
    EditorKey editorKey = EditorKey::KeyId;
    int reportSlot = 0; // the report title that Print and Design of the view use
    bool editableInArchive = false; // grid editing also in the archive folder
    bool navigatorInDefaultFolder = false; // the navigator bar on the top level in folder 1
    ContextMenu detailMenu = ContextMenu::DetailRows; // context menu of its detail levels
    bool rereadMasterAfterDelete = false; // deleting a detail row reads the view's row again

    // Statements of dtMainHdr for the given folder code.
    QString selectSql(int folder) const;
    QString refreshSql(int folder) const;
    QString updateSql() const;
    QString deleteSql() const; // empties the view's recycle bin
    // Document kind a view of a shared table stands for (TAG of INVOICEHDR), 0 for the others.
    int documentTag() const { return (tag == 100 || tag == 200) ? tag : 0; }
};

// All views of the catalogue in navigation order.
const std::vector<ViewDecl> &viewCatalogue();
// The view of a tag, nullptr for a tag outside the catalogue.
const ViewDecl *findView(int tag);
// A detail level of any view by its tag (65, 420, 622, 624, 642, 643, 644, 1001), or nullptr.
const ViewDetail *findDetail(int tag);
// The tag of the view (top level) a detail level belongs to; the detail's tag itself for a top
// level; 0 when unknown.
int masterViewTag(int levelTag);
// The tag of the level directly above a detail level (643 -> 642, 642 -> 640); 0 for a top level.
int parentLevelTag(int levelTag);

// The same lookups over another list of views (the views modules add).
const ViewDecl *findViewIn(const std::vector<ViewDecl> &views, int tag);
const ViewDetail *findDetailIn(const std::vector<ViewDecl> &views, int tag);
int masterViewTagIn(const std::vector<ViewDecl> &views, int levelTag);
int parentLevelTagIn(const std::vector<ViewDecl> &views, int levelTag);

// Builds the grid declaration of a view (columns, summaries, grouping, detail levels).
GridViewDecl toGridDecl(const ViewDecl &view);
GridViewDecl toGridDecl(const ViewDetail &detail);

// Columns and summaries of every level, kept apart from the statements (viewcatalogue_columns.cpp).
namespace catalogue {
void addColumns(ViewDecl &view);
void addColumns(ViewDetail &detail);
} // namespace catalogue

} // namespace kx
