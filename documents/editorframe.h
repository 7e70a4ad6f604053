#pragma once

#include "data/reportactions.h"
#include "masters/recordpicker.h"
#include "shell/grid/grid.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QBoxLayout;
class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace kx {

class Dataset;
class DbEdit;
class FieldLink;

// What the main window hands to an editor it opens.
struct EditorParams
{
    bool RememberLayout = false; // the grid-layout option at the moment of opening
    qint64 DocumentKey = -1; // KEYID of the header row; 0 or less opens a new record
    QString TemplateNo; // the process template editor's key: empty for a new one
    bool keyedByTemplateNo = false;
    QString navigationCaption; // caption of the navigation item: part of the title
    int navigationTag = 0;
    int viewTag = 0; // tag of the main view the editor was opened from
    QString viewName; // component name of that view
    QWidget *mainView = nullptr;
    ReportActions *reports = nullptr; // the program's printing; none: Print and Design disabled
};

// Document editors store a new header at once and carry a detail grid; record editors keep a
// new record in insert state until it is saved and have no detail grid.
enum class EditorFamily { Document, Record };

// What closing does with pending changes:
//  SaveWithoutQuestion - post the header without asking (invoice and cash bill);
//  AskHeaderAndDetails - "Save changes made?" when the header or a detail has pending changes,
//                        then post (Yes) or cancel (No) the details in turn and the header;
//  AskHeader           - "Save changes made?" when the header has pending changes.
enum class CloseRule { SaveWithoutQuestion, AskHeaderAndDetails, AskHeader };

// Where a header post comes from, for the save hooks.
enum class SaveOrigin { Save, Close };
// Where a new header row comes from, for the defaults hook.
enum class NewOrigin { SetUp, NewCommand };

// The parts of the statement templates that belong to the form (editors that build their own
// statements). The frame builds the texts:
//   header select  "SELECT * FROM %s WHERE KEYID=%d "        (headerTable, DocumentKey)
//   header insert  headerInsert as it stands
//   header refresh "SELECT * FROM  %s where KEYID=:OLD_KEYID"
//   header update  "UPDATE %s SET %s WHERE KEYID=:OLD_KEYID"  (headerTable,
//                  "KEYFOLDER=:KEYFOLDER," + headerSetList)
//   header delete  none
//   detail select, insert, refresh: detailSelect, detailInsert, detailRefresh as they stand
//   detail update  "UPDATE %s SET %s WHERE KEYID=:OLD_KEYID"  (detailTable, detailSetList)
//   detail delete  "DELETE FROM %s WHERE KEYID=:OLD_KEYID"    (detailTable)
struct EditorStatements
{
    QString headerTable;
    QString headerInsert;
    QString headerSetList; // the form's columns after "KEYFOLDER=:KEYFOLDER,"
    QString detailTable; // empty: no detail statements
    QString detailSelect;
    QString detailInsert;
    QString detailSetList;
    QString detailRefresh;
};

// The frame shared by every editor window: opening and set-up, the tool bar of its family with
// hints on the status bar, New, Refresh, Save and Close with the close rules, Enter moving on
// in header fields, record pickers and document-number buttons on fields, the detail grid's
// layout files, and Print / Design Rpt on the form's report slot. A form derives from it,
// builds its fields in its constructor (through the helpers below) and overrides the hooks
// that differ; the opener then calls execute() (setUp() and the modal showing).
class EditorFrame : public QDialog
{
    Q_OBJECT
public:
    EditorFrame(QWidget *owner, const EditorParams &params);
    ~EditorFrame() override;

    // Messages of the frame.
    static QString savedMessage() { return QStringLiteral("Changes saved successfully."); }
    static QString nothingToSaveMessage()
    {
        return QStringLiteral("No changes made, save process aborted.");
    }
    static QString changesPendingMessage()
    {
        return QStringLiteral("Current changes found. Please save changes and try again.");
    }
    static QString saveQuestion() { return QStringLiteral("Save changes made?"); }
    static QString documentNumberQuestion()
    {
        return QStringLiteral("Set current document number to run automatically ?");
    }
    static QString documentNumberHint()
    {
        return QStringLiteral("Click ellipsis button to set current document number to run "
                              "automatically for new document created");
    }
    static QString systemReportNotSavedMessage()
    {
        return QStringLiteral("System report cannot be saved.");
    }
    static QString recordGoneMessage()
    {
        return QStringLiteral("This record no longer exists; it may have been deleted on another "
                              "workstation. The editor is not opened.");
    }

    // Statement templates (see EditorStatements).
    static QString headerSelectText(const QString &table, qint64 key);
    static QString headerRefreshText(const QString &table);
    static QString updateText(const QString &table, const QString &setList);
    static QString detailDeleteText(const QString &table);
    // A document-number statement with the field's text put in place of %s, unquoted.
    static QString documentNumberText(const QString &statement, const QString &number);

    const EditorParams &params() const { return m_params; }
    bool IsNew() const;
    bool RememberLayout() const { return m_params.RememberLayout; }
    qint64 DocumentKey() const { return m_documentKey; }
    int viewTag() const { return m_params.viewTag; }

    Dataset *headerDataset() const; // dtCoreHdr
    // The header has changes to store: a row being edited whose values were changed, or a new
    // row something was typed or chosen into. A new row with nothing but the form's defaults is
    // no change: New goes ahead over it and closing drops it without asking (Save still tries
    // to store it, so that the form's checks say what is missing).
    bool headerPending() const;
    // The same for any dataset of the editor (details).
    static bool hasChanges(const Dataset &ds);

    // Set-up steps 1 to 7; failures are shown through the prompter. A record that is no longer
    // there (deleted on another workstation since the list was read) is reported, and the editor
    // lets go of its datasets instead of starting a new row in their place.
    void setUp();
    // setUp() and the modal showing; returns when the window has closed (at once, rejected,
    // when the record is gone).
    int execute();
    bool recordGone() const { return m_recordGone; }

    // Commands (tool buttons)
    void tbNewClick();
    void tbRefreshClick();
    void tbSaveClick();
    void tbCloseClick();
    void tbColumnsClick();
    void tbPrintClick();
    void tbDesignClick();
    // The close rules; false when a post failed and the window stays open.
    bool FormClose();
    bool isClosed() const { return m_closed; }
    void done(int r) override;

    QString statusText() const;
    void showStatus(const QString &text);
    QToolBar *toolBar() const { return m_toolBar; }
    QToolButton *toolButton(const QString &name) const; // "tbNew", "tbSave", ...
    QAction *toolAction(const QString &name) const;

    // Writes what is typed in the header fields into the header row (before a command acts).
    bool commitFields();

    // Document-number button of a field: the confirmation, then the statement through
    // UniDirQry with the field's text, committed at once; errors shown through the prompter.
    void edDocNoPropertiesButtonClick(DbEdit *field, const QString &statement);

    // The program's printing and design, from the parameters.
    ReportActions *reportActions() const { return m_params.reports; }

protected:
    // --- Hooks of the form -------------------------------------------------------------
    virtual QString ownCaption() const = 0;
    virtual EditorFamily family() const = 0;
    virtual bool servesViewTag(int tag) const = 0;
    virtual CloseRule closeRule() const;
    // Statements: the default builds them from ownStatements() when the view tag is served;
    // editors that load definitions override fillStatements() (datasets already cleared).
    virtual EditorStatements ownStatements() const { return {}; }
    virtual void fillStatements();
    // Detail datasets (document editors): dtCoreDet, dtCoreDet1 ... in closing order.
    virtual QList<Dataset *> detailDatasets() const { return {}; }
    // The parameter of the detail selects that carries the header key.
    virtual QString detailKeyParam() const { return QStringLiteral("PKEYID"); }
    // Defaults of a new header row, right after it was begun. They are no change of the row
    // (see headerPending).
    virtual void newHeaderDefaults(Dataset &header, NewOrigin origin);
    // Begins a new header row (insert state) with the form's defaults.
    void beginNewHeader(NewOrigin origin);
    // New after the pending check; the default begins a new header (documents post it and
    // reopen their details on it).
    virtual void newRecord();
    // Closes and reopens the details on the current key parameter.
    virtual void reopenDetails();
    // Before a pending header is posted by Save or by closing: false skips the post (Save
    // then shows nothing; closing goes on and drops the row).
    virtual bool beforeHeaderPost(SaveOrigin origin);
    // Why the pending header cannot be stored, empty when it can. Checked before every post of
    // the header by Save or by closing: the text is shown as an error, nothing is stored and
    // the editor stays open with what was typed.
    virtual QString headerRefusal() { return QString(); }
    virtual void afterHeaderPost(SaveOrigin origin);
    // Save with nothing pending shows "No changes made, save process aborted." unless false.
    virtual bool reportsNothingToSave() const { return true; }
    // Total displays that New and Refresh set to 0 first.
    virtual void resetTotals() { }
    // Datasets besides the header and details that closing closes (look-up lists).
    virtual void closeExtraDatasets() { }
    // Report slot of Print and Design Rpt; 0 when the form prints nothing.
    virtual int reportSlot() const { return 0; }

    // --- Building the form ---------------------------------------------------------------
    QWidget *headerArea() const { return m_headerArea; }
    QWidget *detailArea() const { return m_detailArea; }
    // The raised title label at the top of the header (objectName lblTitle), centred, bold, its
    // font scaled from the form's; added to layout.
    QLabel *addRaisedTitle(QBoxLayout *layout, const QString &text, qreal fontScale);
    // Registers a header control: its hint goes to the tool tip and the status bar; typed
    // values are committed before commands; Enter moves on from it.
    void registerField(QWidget *field, const QString &hint);
    // A picker on a field: the ellipsis opens the standard list of listCode and copies the
    // chosen values into the header row.
    void addPicker(DbEdit *field, int listCode, const QList<PickCopy> &copies);
    // A document-number button on a field with its SET GENERATOR statement ("... TO %s").
    void addDocumentNumberButton(DbEdit *field, const QString &statement);
    // The detail grid of a document editor: layouts, Columns and the focused view.
    void setDetailGrid(Grid *grid);
    Grid *detailGrid() const { return m_grid; }
    GridView *focusedDetailView() const;

    bool eventFilter(QObject *obj, QEvent *e) override;
    bool event(QEvent *e) override;

private:
    void buildUi();
    enum class PostOutcome { Posted, Skipped, Failed };
    PostOutcome postHeader(SaveOrigin origin);
    bool runCloseRules();
    void openDetails(qint64 key);
    void storeLayout(GridLevel *level);
    void loadLayout(GridLevel *level);
    void onFocusedLevelChanged(GridLevel *focused, GridLevel *previous);
    void runGuarded(const std::function<void()> &step);
    void releaseDatasets();

    EditorParams m_params;
    qint64 m_documentKey;
    bool m_setUpDone = false;
    bool m_closed = false;
    bool m_recordGone = false;
    QToolBar *m_toolBar = nullptr;
    QWidget *m_headerArea = nullptr;
    QWidget *m_detailArea = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusPanel = nullptr;
    QList<QWidget *> m_fields;
    QPointer<Grid> m_grid;
    QList<QPointer<Dataset>> m_claimed; // the datasets the editor holds while it is open
};

} // namespace kx
