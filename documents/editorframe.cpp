/*
 * A dialog that hosts a record editor: a toolbar, a header area, an optional detail grid and a
 * status panel. setUp runs once from execute(). It claims the header dataset of Tdm and the detail
 * datasets, refills their statements from ownStatements() and opens the header. It then opens the
 * details of an existing key, or appends a new header row, which document editors post at once to
 * get its KEYID. Registered bound fields are committed before New, Save and closing, and done()
 * routes every close through FormClose(), which applies the close rule before the datasets are
 * closed and released.
 */
#include "documents/editorframe.h"

#include "data/dataset.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "documents/dbcontrols.h"
#include "data/fbclient.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridview.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

namespace {

// One toolbar button: the object name the code looks it up by, its caption and its standard style
// icon.
struct ToolInfo
{
    const char *name;
    const char *caption;
    QStyle::StandardPixmap icon;
};

// The array order is the toolbar order. The names are looked up by findChild in buildUi, setUp,
// toolAction and toolButton.
const ToolInfo kTools[] = {
    {"tbNew", "New", QStyle::SP_FileIcon},
    {"tbRefresh", "Refresh", QStyle::SP_BrowserReload},
    {"tbColumns", "Columns", QStyle::SP_FileDialogDetailedView},
    {"tbPrint", "Print", QStyle::SP_FileDialogContentsView},
    {"tbDesign", "Design Rpt", QStyle::SP_FileDialogInfoView},
    {"tbSave", "Save", QStyle::SP_DialogSaveButton},
    {"tbClose", "Close", QStyle::SP_DialogCloseButton},
};
} // namespace

// ------------------------------------------------------------------------ statement texts

QString EditorFrame::headerSelectText(const QString &table, qint64 key)
{
    // The key goes in as a number and the table name as given, so the select returns only the row
    // with that KEYID.
    return QStringLiteral("SELECT * FROM %1 WHERE KEYID=%2 ").arg(table).arg(key);
}

QString EditorFrame::headerRefreshText(const QString &table)
{
    // Refresh and update find the row through the :OLD_KEYID parameter instead of a literal key,
    // so these texts do not depend on which record is open.
    return QStringLiteral("SELECT * FROM  %1 where KEYID=:OLD_KEYID").arg(table);
}

QString EditorFrame::updateText(const QString &table, const QString &setList)
{
    return QStringLiteral("UPDATE %1 SET %2 WHERE KEYID=:OLD_KEYID").arg(table, setList);
}

QString EditorFrame::detailDeleteText(const QString &table)
{
    return QStringLiteral("DELETE FROM %1 WHERE KEYID=:OLD_KEYID").arg(table);
}

QString EditorFrame::documentNumberText(const QString &statement, const QString &number)
{
    // Every "%s" in the statement is replaced by the number text. For example, "EXECUTE PROCEDURE
    // P('%s')" with the number A-17 becomes "EXECUTE PROCEDURE P('A-17')".
    QString sql = statement;
    return sql.replace(QLatin1String("%s"), number);
}

// -------------------------------------------------------------------------------- window

EditorFrame::EditorFrame(QWidget *owner, const EditorParams &params)
    : QDialog(owner)
    , m_params(params)
    , m_documentKey(params.DocumentKey)
{
    // Only widgets are built here; the datasets stay untouched until setUp.
    buildUi();
}

EditorFrame::~EditorFrame()
{
    // Lets go of datasets still claimed when the dialog is destroyed without passing through
    // done().
    releaseDatasets();
}

void EditorFrame::releaseDatasets()
{
    // Null entries are skipped, and the list is emptied so that a second call releases nothing.
    for (Dataset *d : std::as_const(m_claimed))
        if (d)
            d->release(this);
    m_claimed.clear();
}

void EditorFrame::buildUi()
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbMain"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(22, 22));
    for (const ToolInfo &t : kTools) {
        QAction *a
            = m_toolBar->addAction(style()->standardIcon(t.icon), QString::fromLatin1(t.caption));
        a->setObjectName(QString::fromLatin1(t.name));
        // The action and its toolbar widget share the name, so toolButton() can reach the button
        // through its action.
        m_toolBar->widgetForAction(a)->setObjectName(QString::fromLatin1(t.name));
    }
    // Connects the triggered signal of the named action to a handler; every name passed here
    // exists in kTools.
    const auto on = [this](const char *name, void (EditorFrame::*handler)()) {
        connect(m_toolBar->findChild<QAction *>(QString::fromLatin1(name)), &QAction::triggered,
                this, handler);
    };
    on("tbNew", &EditorFrame::tbNewClick);
    on("tbRefresh", &EditorFrame::tbRefreshClick);
    on("tbColumns", &EditorFrame::tbColumnsClick);
    on("tbPrint", &EditorFrame::tbPrintClick);
    on("tbDesign", &EditorFrame::tbDesignClick);
    on("tbSave", &EditorFrame::tbSaveClick);
    on("tbClose", &EditorFrame::tbCloseClick);
    lay->addWidget(m_toolBar);

    m_headerArea = new QWidget(this);
    m_headerArea->setObjectName(QStringLiteral("pnHeader"));
    lay->addWidget(m_headerArea);
    m_detailArea = new QWidget(this);
    m_detailArea->setObjectName(QStringLiteral("pnDetail"));
    auto *detailLay = new QVBoxLayout(m_detailArea);
    detailLay->setContentsMargins(6, 0, 6, 6);
    lay->addWidget(m_detailArea, 1);
    // The area stays hidden until setDetailGrid() adds a grid; with stretch 1 it takes the spare
    // height of the dialog.
    m_detailArea->hide();

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("sbMain"));
    m_statusPanel = new QLabel(m_statusBar);
    m_statusPanel->setObjectName(QStringLiteral("sbPanel0"));
    m_statusBar->addWidget(m_statusPanel, 1);
    lay->addWidget(m_statusBar);
}

QAction *EditorFrame::toolAction(const QString &name) const
{
    return m_toolBar->findChild<QAction *>(name);
}

QToolButton *EditorFrame::toolButton(const QString &name) const
{
    QAction *a = toolAction(name);
    return a ? qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)) : nullptr;
}

QString EditorFrame::statusText() const
{
    return m_statusPanel->text();
}

void EditorFrame::showStatus(const QString &text)
{
    m_statusPanel->setText(text);
    // The text is also kept as the "message" property, which event() puts back when a hover hint
    // goes away.
    m_statusPanel->setProperty("message", text);
}

bool EditorFrame::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        // Hints replace the panel's text while the mouse is over their control.
        const QString tip = static_cast<QStatusTipEvent *>(e)->tip();
        // An empty tip arrives when the mouse leaves a control with a hint, and then the last
        // status message is shown again.
        m_statusPanel->setText(tip.isEmpty() ? m_statusPanel->property("message").toString() : tip);
        return true;
    }
    return QDialog::event(e);
}

bool EditorFrame::IsNew() const
{
    // Editors keyed by template number are new when they have no TemplateNo, and others when
    // DocumentKey is 0 or less. The check reads the parameters, not m_documentKey, so it keeps the
    // answer it gave at opening even after a new document has been posted.
    return m_params.keyedByTemplateNo ? m_params.TemplateNo.isEmpty() : m_params.DocumentKey <= 0;
}

Dataset *EditorFrame::headerDataset() const
{
    Tdm *dm = Tdm::instance();
    // Null when Tdm has no instance.
    return dm ? dm->dtCoreHdr : nullptr;
}

bool EditorFrame::hasChanges(const Dataset &ds)
{
    // A row begun or put into edit counts as changed once a value differs from what it had;
    // the defaults of a new row are set before that counts (Dataset::newRecord).
    return ds.isEditing() && ds.isModified();
}

bool EditorFrame::headerPending() const
{
    Dataset *hdr = headerDataset();
    // A missing header dataset counts as nothing pending.
    return hdr && hasChanges(*hdr);
}

void EditorFrame::runGuarded(const std::function<void()> &step)
{
    // Only errors derived from std::exception are caught and shown; any other exception passes on
    // to the caller.
    try {
        step();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
}

// ------------------------------------------------------------------------------- fields

QLabel *EditorFrame::addRaisedTitle(QBoxLayout *layout, const QString &text, qreal fontScale)
{
    auto *title = new QLabel(text, m_headerArea);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setFrameStyle(QFrame::Panel | QFrame::Raised);
    title->setLineWidth(2);
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumHeight(36);
    QFont font = title->font();
    // fontScale multiplies the current point size: 1.5 on a 9 pt font gives a 13.5 pt bold title.
    font.setPointSizeF(font.pointSizeF() * fontScale);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    return title;
}

void EditorFrame::registerField(QWidget *field, const QString &hint)
{
    // Registered fields are committed in this order by commitFields() and refreshed by Refresh.
    m_fields << field;
    if (!hint.isEmpty()) {
        field->setToolTip(hint);
        field->setStatusTip(hint);
        // The hint also goes to the child widgets, so hovering the inner line edit or button shows
        // it too.
        for (QWidget *child : field->findChildren<QWidget *>()) {
            child->setToolTip(hint);
            child->setStatusTip(hint);
        }
    }
    // DbEdit is filtered on its inner line edit, and combo boxes on themselves; any other widget
    // keeps its own Enter handling.
    if (auto *edit = qobject_cast<DbEdit *>(field))
        edit->lineEdit()->installEventFilter(this);
    else if (auto *combo = qobject_cast<QComboBox *>(field))
        combo->installEventFilter(this);
}

bool EditorFrame::commitFields()
{
    bool ok = true;
    for (QWidget *w : std::as_const(m_fields))
        if (auto *link = dynamic_cast<FieldLink *>(w))
            ok = link->commit() && ok;
    return ok;
}

bool EditorFrame::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && (qobject_cast<QLineEdit *>(obj) || qobject_cast<QComboBox *>(obj))) {
            // Enter moves on, as Tab does; leaving the field commits it.
            focusNextChild();
            // Consumed, so the key does not reach the control or the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void EditorFrame::addPicker(DbEdit *field, int listCode, const QList<PickCopy> &copies)
{
    field->setButtonVisible(true);
    // The copies are captured at set-up. The picker opens only while the header dataset is open.
    connect(field, &DbEdit::buttonClicked, this, [this, listCode, copies] {
        Dataset *hdr = headerDataset();
        if (hdr && hdr->isActive())
            RecordPicker::pickInto(this, listCode, hdr, copies);
    });
}

void EditorFrame::addDocumentNumberButton(DbEdit *field, const QString &statement)
{
    field->setButtonVisible(true);
    connect(field, &DbEdit::buttonClicked, this,
            [this, field, statement] { edDocNoPropertiesButtonClick(field, statement); });
}

void EditorFrame::edDocNoPropertiesButtonClick(DbEdit *field, const QString &statement)
{
    // Declining does nothing. Accepting runs the statement with the field's current text, which
    // need not have been committed yet.
    if (!prompter().question(documentNumberQuestion()))
        return;
    runGuarded([&] {
        Tdm::instance()->execUniDir(documentNumberText(statement, field->text()), {}, false);
    });
}

// ------------------------------------------------------------------------------- set-up

void EditorFrame::setUp()
{
    // The flag makes setUp run once even when execute() or setUp() is called again.
    if (m_setUpDone)
        return;
    m_setUpDone = true;
    setWindowTitle(ownCaption() + QStringLiteral(" - ") + m_params.navigationCaption);
    const bool document = family() == EditorFamily::Document;
    const auto tool = [this](const char *name) {
        return m_toolBar->findChild<QAction *>(QString::fromLatin1(name));
    };
    for (const char *name : {"tbColumns", "tbPrint", "tbDesign"})
        tool(name)->setVisible(document);
    // Print and Design are enabled only when report actions exist and the report slot is positive.
    tool("tbPrint")->setEnabled(reportActions() && reportSlot() > 0);
    tool("tbDesign")->setEnabled(reportActions() && reportSlot() > 0);
    const auto hint = [&](const char *name, const QString &text) {
        tool(name)->setToolTip(text);
        tool(name)->setStatusTip(text);
    };
    hint("tbNew",
         document ? QStringLiteral("Create New Document") : QStringLiteral("Create New Item"));
    hint("tbRefresh",
         document ? QStringLiteral("Refresh Current Folder")
                  : QStringLiteral("Refresh Current Item"));
    hint("tbColumns", QStringLiteral("Customize Grid Columns"));
    hint("tbPrint", QStringLiteral("Print Current Document"));
    hint("tbDesign", QStringLiteral("Design Report/Document"));
    hint("tbSave", QStringLiteral("Save Changes"));
    hint("tbClose", QStringLiteral("Back to browse mode"));

    Dataset *hdr = headerDataset();
    const QList<Dataset *> details = detailDatasets();
    // The editor takes its datasets; a window below that shows them lets go of them first.
    m_claimed.clear();
    // The header comes first, then every detail. Each dataset is recorded before it is claimed, so
    // releaseDatasets() lets go of all of them.
    for (Dataset *d : QList<Dataset *> {hdr} + details) {
        m_claimed << d;
        d->claim(this);
    }

    // 1. The detail view's layout.
    if (m_params.RememberLayout && m_grid)
        loadLayout(focusedDetailView());

    // 2. Datasets closed, statements cleared, update tables, master links.
    const EditorStatements st = ownStatements();
    // Closed before their statements and parameters are cleared. The beforePost and newRecord
    // hooks are also cleared, so hooks set earlier do not fire for this editor.
    hdr->close();
    for (Dataset *d : details)
        d->close();
    hdr->clearStatements();
    hdr->clearParams();
    hdr->beforePost = nullptr;
    hdr->newRecord = nullptr;
    hdr->setUpdateTable(st.headerTable);
    for (Dataset *d : details) {
        d->clearStatements();
        d->clearParams();
        // Only the first detail dataset gets the detail update table, and each detail follows the
        // header as its master.
        d->setUpdateTable(d == details.first() ? st.detailTable : QString());
        d->setMasterSource(hdr, false);
    }

    // 3. Statements.
    runGuarded([this] { fillStatements(); });

    // 4. The header. An existing record whose row is gone must not turn into a new one: typing
    // into an empty header would begin a row, and Save would insert it under a new key.
    runGuarded([hdr] { hdr->open(); });
    // An existing record whose select returned no row is treated as gone: the datasets are closed
    // at once, and the window is never shown.
    if (!IsNew() && hdr->isActive() && hdr->isEmpty()) {
        m_recordGone = true;
        prompter().error(recordGoneMessage());
        hdr->close();
        for (Dataset *d : details)
            d->close();
        // With m_closed set, done() skips FormClose, and execute() sees m_recordGone and returns
        // Rejected without running the dialog.
        m_closed = true;
        releaseDatasets();
        return;
    }

    // 5. The details' key and the detail level.
    for (Dataset *d : details)
        d->setParam(detailKeyParam(), m_documentKey);
    if (m_grid && !m_grid->topViews().isEmpty() && !m_grid->activeView())
        m_grid->setActiveView(m_grid->topViews().first());

    // 6. An existing record: its details.
    if (!IsNew()) {
        openDetails(m_documentKey);
        return;
    }
    // 7. A new record.
    if (!hdr->isActive())
        return;
    // The new row gets its defaults through beginNewHeader. A document header is posted at once so
    // that its details have a KEYID to hang on, while other editors keep the row unposted until
    // Save.
    runGuarded([&] {
        beginNewHeader(NewOrigin::SetUp);
        if (document) {
            hdr->post();
            m_documentKey = hdr->value(QStringLiteral("KEYID")).toLongLong();
            openDetails(m_documentKey);
        }
    });
}

int EditorFrame::execute()
{
    setUp();
    if (m_recordGone)
        return QDialog::Rejected;
    return exec();
}

void EditorFrame::fillStatements()
{
    // An editor that does not serve the view tag of the parameters leaves the statements as setUp
    // cleared them.
    if (!servesViewTag(m_params.viewTag))
        return;
    const EditorStatements st = ownStatements();
    headerDataset()->setStatements(
        headerSelectText(st.headerTable, m_documentKey), headerRefreshText(st.headerTable),
        st.headerInsert,
        updateText(st.headerTable, QStringLiteral("KEYFOLDER=:KEYFOLDER,") + st.headerSetList),
        QString());
    const QList<Dataset *> details = detailDatasets();
    // Only the first detail dataset gets statements here, and only when the form names a detail
    // table.
    if (!st.detailTable.isEmpty() && !details.isEmpty())
        details.first()->setStatements(st.detailSelect, st.detailRefresh, st.detailInsert,
                                       updateText(st.detailTable, st.detailSetList),
                                       detailDeleteText(st.detailTable));
}

void EditorFrame::openDetails(qint64 key)
{
    for (Dataset *d : detailDatasets()) {
        d->setParam(detailKeyParam(), key);
        runGuarded([d] {
            // A detail without a select text stays closed. Each open is guarded on its own, so one
            // failure does not keep the other details closed.
            if (!d->selectSql().isEmpty())
                d->open();
        });
    }
}

CloseRule EditorFrame::closeRule() const
{
    // Documents ask about the header and the details, and other editors about the header only.
    return family() == EditorFamily::Document ? CloseRule::AskHeaderAndDetails
                                              : CloseRule::AskHeader;
}

void EditorFrame::newHeaderDefaults(Dataset &, NewOrigin) { }

void EditorFrame::beginNewHeader(NewOrigin origin)
{
    Dataset *hdr = headerDataset();
    // Set as the dataset's new-row hook, the defaults are part of the fresh row: only what the
    // user types or chooses afterwards changes it.
    hdr->newRecord = [this, origin](Dataset &row) {
        newHeaderDefaults(row, origin);
    };
    try {
        hdr->append();
    } catch (...) {
        hdr->newRecord = nullptr;
        throw;
    }
    hdr->newRecord = nullptr;
}

bool EditorFrame::beforeHeaderPost(SaveOrigin)
{
    return true;
}

void EditorFrame::afterHeaderPost(SaveOrigin) { }

// ------------------------------------------------------------------------------ commands

void EditorFrame::tbNewClick()
{
    Dataset *hdr = headerDataset();
    if (!hdr || !hdr->isActive())
        return;
    // Fields are committed first, so text typed but not committed counts toward headerPending().
    commitFields();
    if (headerPending()) {
        prompter().error(changesPendingMessage());
        return;
    }
    runGuarded([this, hdr] {
        // A row begun and left untouched is dropped (appending would store it).
        hdr->cancel();
        newRecord();
    });
}

void EditorFrame::newRecord()
{
    Dataset *hdr = headerDataset();
    beginNewHeader(NewOrigin::NewCommand);
    if (family() != EditorFamily::Document)
        return;
    // As in setUp, a document header is posted to get its key. Then the details are closed,
    // reopened under that key, and the totals are reset.
    hdr->post();
    m_documentKey = hdr->value(QStringLiteral("KEYID")).toLongLong();
    for (Dataset *d : detailDatasets())
        d->close();
    openDetails(m_documentKey);
    resetTotals();
}

void EditorFrame::tbRefreshClick()
{
    Dataset *hdr = headerDataset();
    if (!hdr || !hdr->isActive())
        return;
    resetTotals();
    // Fields drop uncommitted typing before the dataset cancels or rereads.
    for (QWidget *w : std::as_const(m_fields))
        if (auto *link = dynamic_cast<FieldLink *>(w))
            link->refresh();
    runGuarded([hdr] {
        // A row in edit state loses its changes (a new row is dropped), and otherwise the row is
        // read again from the database.
        if (hdr->isEditing())
            hdr->cancel();
        else
            hdr->refreshRow();
    });
    if (family() == EditorFamily::Document)
        runGuarded([this] { reopenDetails(); });
}

void EditorFrame::reopenDetails()
{
    for (Dataset *d : detailDatasets())
        d->close();
    openDetails(m_documentKey);
}

void EditorFrame::tbSaveClick()
{
    Dataset *hdr = headerDataset();
    if (!hdr || !hdr->isActive())
        return;
    // A refused field stops the save; the field has already shown its message.
    if (!commitFields())
        return;
    // A new row left untouched is saved too when the user asks for it (the form's checks say
    // what it lacks); only New and closing pass over it.
    if (!hdr->isEditing()) {
        // Whether "nothing to save" is reported is decided by reportsNothingToSave().
        if (reportsNothingToSave())
            showStatus(nothingToSaveMessage());
        return;
    }
    postHeader(SaveOrigin::Save);
}

// Posts the pending header: the form's rule first, then the post, the status message and the
// form's follow-up. Skipped when the form's rule refused it, Failed when the database did (the
// message has been shown and the row keeps its pending changes).
EditorFrame::PostOutcome EditorFrame::postHeader(SaveOrigin origin)
{
    Dataset *hdr = headerDataset();
    // A refusal from headerRefusal() is shown and counts as Failed, unlike beforeHeaderPost()
    // returning false, which counts as Skipped.
    const QString refusal = headerRefusal();
    if (!refusal.isEmpty()) {
        prompter().error(refusal);
        return PostOutcome::Failed;
    }
    if (!beforeHeaderPost(origin))
        return PostOutcome::Skipped;
    try {
        hdr->post();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return PostOutcome::Failed;
    }
    showStatus(savedMessage());
    // Errors in the follow-up are shown, but the outcome stays Posted because the row has already
    // been stored.
    runGuarded([&] { afterHeaderPost(origin); });
    return PostOutcome::Posted;
}

void EditorFrame::tbCloseClick()
{
    // reject() goes through done(), so the Close button applies the same close rule as closing the
    // window.
    reject();
}

void EditorFrame::done(int r)
{
    if (!m_closed) {
        // A refusal keeps the dialog open and leaves m_closed false, so the next attempt asks
        // again.
        if (!FormClose())
            return;
        m_closed = true;
    }
    releaseDatasets();
    QDialog::done(r);
}

bool EditorFrame::FormClose()
{
    if (m_closed)
        return true;
    // The layout of the focused view is stored before anything is committed or closed.
    if (m_params.RememberLayout && m_grid)
        storeLayout(focusedDetailView());
    // The commit result is not checked. A refused value stays unwritten, and closing goes on to
    // the close rule.
    commitFields();
    return runCloseRules();
}

bool EditorFrame::runCloseRules()
{
    Dataset *hdr = headerDataset();
    const QList<Dataset *> details = detailDatasets();
    if (hdr->isActive()) {
        switch (closeRule()) {
        case CloseRule::SaveWithoutQuestion:
            if (headerPending()) {
                // Without a question, a pending header is posted; a failed post keeps the window
                // open.
                if (postHeader(SaveOrigin::Close) == PostOutcome::Failed)
                    return false;
            } else {
                showStatus(nothingToSaveMessage());
            }
            break;
        case CloseRule::AskHeaderAndDetails: {
            // Any pending change, in the header or any detail, leads to the question.
            bool pending = headerPending();
            for (Dataset *d : details)
                pending = pending || hasChanges(*d);
            if (!pending)
                break;
            if (prompter().question(saveQuestion())) {
                // Rows with changes are stored; a row begun and left untouched is dropped.
                for (Dataset *d : details) {
                    try {
                        if (hasChanges(*d))
                            d->post();
                        else
                            d->cancel();
                    } catch (const std::exception &e) {
                        prompter().error(errorText(e));
                        return false;
                    }
                }
                if (headerPending() && postHeader(SaveOrigin::Close) == PostOutcome::Failed)
                    return false;
            } else {
                // Declining drops every pending change: first the details, then the header.
                for (Dataset *d : details)
                    d->cancel();
                hdr->cancel();
            }
            break;
        }
        case CloseRule::AskHeader:
            if (!headerPending())
                break;
            if (prompter().question(saveQuestion())) {
                if (postHeader(SaveOrigin::Close) == PostOutcome::Failed)
                    return false;
            } else {
                hdr->cancel();
            }
            break;
        }
    }
    // Reached when no rule failed. The datasets are closed here, and done() releases them
    // afterwards.
    hdr->close();
    for (Dataset *d : details)
        d->close();
    runGuarded([this] { closeExtraDatasets(); });
    return true;
}

// ------------------------------------------------------------------- grid and reports

void EditorFrame::setDetailGrid(Grid *grid)
{
    m_grid = grid;
    // The detail area got its layout in buildUi, so the grid is placed below the header.
    m_detailArea->layout()->addWidget(grid);
    m_detailArea->show();
    connect(grid, &Grid::focusedLevelChanged, this, &EditorFrame::onFocusedLevelChanged);
}

GridView *EditorFrame::focusedDetailView() const
{
    if (!m_grid)
        return nullptr;
    // The focused level when it is a view, otherwise the active view of the grid.
    if (auto *view = qobject_cast<GridView *>(m_grid->focusedLevel()))
        return view;
    return m_grid->activeView();
}

void EditorFrame::storeLayout(GridLevel *level)
{
    auto *view = qobject_cast<GridView *>(level);
    // Only a view with a model and a non-blank name is stored, and a layout is loaded only when
    // its file exists.
    if (view && view->model() && !view->name().trimmed().isEmpty())
        view->storeLayout();
}

void EditorFrame::loadLayout(GridLevel *level)
{
    auto *view = qobject_cast<GridView *>(level);
    if (view && !view->name().trimmed().isEmpty() && QFile::exists(view->layoutFileName()))
        view->loadLayout();
}

void EditorFrame::onFocusedLevelChanged(GridLevel *focused, GridLevel *previous)
{
    // The option as it was when the editor opened: ticking it later changes nothing here.
    if (!m_params.RememberLayout)
        return;
    // The layout of the view being left is saved before the newly focused view loads its own.
    storeLayout(previous);
    loadLayout(focused);
}

void EditorFrame::tbColumnsClick()
{
    // The grid's one chooser follows the focused view; pressed again, the button closes it.
    if (m_grid && focusedDetailView())
        m_grid->toggleColumnChooser();
}

void EditorFrame::tbPrintClick()
{
    Dataset *hdr = headerDataset();
    if (!reportActions() || reportSlot() <= 0 || !hdr || !hdr->isActive())
        return;
    // The document printed is the one whose KEYID the header row holds.
    const qint64 key = hdr->value(QStringLiteral("KEYID")).toLongLong();
    runGuarded([&] { reportActions()->print(this, PrintRequest {reportSlot(), key, 0, false}); });
}

void EditorFrame::tbDesignClick()
{
    if (!reportActions() || reportSlot() <= 0)
        return;
    Dataset *hdr = headerDataset();
    runGuarded([&] {
        // Designing also works without an open header, with key 0.
        const qint64 key
            = hdr && hdr->isActive() ? hdr->value(QStringLiteral("KEYID")).toLongLong() : 0;
        // When design() returns false, the status panel says that the system report was not saved.
        if (!reportActions()->design(this, PrintRequest {reportSlot(), key, 0, false}))
            showStatus(systemReportNotSavedMessage());
    });
}

} // namespace kx
