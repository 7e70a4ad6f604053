/*
 * Runs the report designer dialog. The dialog owns a DesignDocument with the report and its undo
 * stack; a DesignCanvas shows one page, a PropertyEditor sits on the right, and a data tree and a
 * report tree sit on the left. createActions builds the actions and the table of which ban
 * disables which, and createWidgets lays out the menus, tool bars and panes and wires their
 * signals. Each document change runs documentChanged and each selection change runs
 * selectionChanged, which keep the page tabs, properties, report tree, enabled actions and title
 * current. Edits are pushed as undo commands, and installReportDesigner registers the dialog as
 * ReportPlayer's designer.
 */
#include "reports/engine/designer/reportdesigner.h"

#include "data/prompter.h"
#include "reports/engine/designer/datatree.h"
#include "reports/engine/designer/designcanvas.h"
#include "reports/engine/designer/designcommands.h"
#include "reports/engine/designer/designdocument.h"
#include "reports/engine/designer/designerdialogs.h"
#include "reports/engine/designer/propertyeditor.h"
#include "reports/engine/reportdatasource.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/ui/pagesetupdialog.h"
#include "reports/engine/ui/reportpreview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kx {

namespace {

// Zoom steps in rising order. Zoom in and zoom out walk through them, and the zoom box lists them.
const double kZooms[] = {0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0};

// 0.75 gives "75%", 1.5 gives "150%".
QString percent(double zoom)
{
    return QStringLiteral("%1%").arg(qRound(zoom * 100));
}

// The order of the Band menu. updateActions reads kBandTypes[i] for bandTypeActions[i], so the two
// must stay in step.
const BandType kBandTypes[] = {
    BandType::ReportTitle, BandType::PageHeader,   BandType::ColumnHeader, BandType::MasterData,
    BandType::DetailData,  BandType::GroupHeader,  BandType::GroupFooter,  BandType::MasterFooter,
    BandType::PageFooter,  BandType::ReportSummary};

// Band types of which a page may hold only one. insertBand refuses a second one and updateActions
// disables its menu entry.
bool isSingleBand(BandType t)
{
    return t == BandType::ReportTitle || t == BandType::PageHeader || t == BandType::ColumnHeader
        || t == BandType::PageFooter || t == BandType::ReportSummary;
}

// Height of a new band, in the millimetres the status bar reports; a report title gets 20.
double defaultBandHeight(BandType t)
{
    switch (t) {
    case BandType::ReportTitle:
    case BandType::ReportSummary:
        return 20;
    case BandType::PageHeader:
    case BandType::ColumnHeader:
        return 10;
    case BandType::MasterData:
    case BandType::DetailData:
        return 6;
    default:
        return 8;
    }
}

// Item data of the report tree: the node kind, and the page, band or object address as a quintptr.
enum TreeRole { KindRole = Qt::UserRole + 1, PointerRole };
// Kinds start at 1, so the 0 that toInt gives for missing data matches no case.
enum TreeKind { PageNode = 1, BandNode, ObjectNode };

// Uses the message of a ReportError; any other exception gives its what() text read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *r = dynamic_cast<const ReportError *>(&e))
        return r->message();
    return QString::fromUtf8(e.what());
}

} // namespace

ReportDesigner::ReportDesigner(const ReportDocument &layout,
                               const QList<ReportDataSource *> &sources,
                               DesignerBans bans,
                               QWidget *parent)
    : QDialog(parent)
    , m_doc(std::make_unique<DesignDocument>())
    , m_bans(bans)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    resize(1280, 860);

    // A copy, so the caller's layout is only changed through the save handler.
    ReportDocument start = layout;
    // An empty layout gets one blank page so that the canvas always has a page to show.
    if (start.pages.empty())
        start.addPage(); // an empty layout starts as one blank page
    m_doc->setDataSources(sources);
    m_doc->reset(start);

    // The actions must exist before createWidgets puts them into menus and tool bars.
    createActions();
    createWidgets();
    connect(m_doc.get(), &DesignDocument::changed, this, &ReportDesigner::documentChanged);
    connect(m_canvas, &DesignCanvas::selectionChanged, this, &ReportDesigner::selectionChanged);
    // A clipboard change can make Paste possible or impossible.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &ReportDesigner::updateActions);
    // No signal has fired yet, so these calls fill the tabs, properties, tree, actions and title
    // for the first time.
    documentChanged();
    selectionChanged();
}

ReportDesigner::~ReportDesigner() = default;

// The current report, with any edits that are not yet saved.
const ReportDocument &ReportDesigner::layout() const
{
    return m_doc->report();
}

// Makes an action owned by the dialog; the tip also becomes the status tip.
QAction *ReportDesigner::action(const QString &name, const QString &text, const QString &tip)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    a->setToolTip(tip);
    a->setStatusTip(tip);
    return a;
}

void ReportDesigner::createActions()
{
    DesignDocument &doc = *m_doc;
    actNew = action(QStringLiteral("actNew"), QStringLiteral("New"),
                    QStringLiteral("Start a new, empty report"));
    actNew->setShortcut(QKeySequence::New);
    actOpen = action(QStringLiteral("actOpen"), QStringLiteral("Open..."),
                     QStringLiteral("Load a report layout from a file"));
    actOpen->setShortcut(QKeySequence::Open);
    actSave = action(QStringLiteral("actSave"), QStringLiteral("Save"),
                     QStringLiteral("Save the report"));
    actSave->setShortcut(QKeySequence::Save);
    actSaveToFile = action(QStringLiteral("actSaveToFile"), QStringLiteral("Save to File..."),
                           QStringLiteral("Write the report layout to a file"));
    actPreview = action(QStringLiteral("actPreview"), QStringLiteral("Preview"),
                        QStringLiteral("Run the report over the data and show it"));
    actPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actClose = action(QStringLiteral("actClose"), QStringLiteral("Close"),
                      QStringLiteral("Close the designer"));

    // Undo and redo keep their short names on the tool bar; what they would undo is the tip.
    actUndo = action(QStringLiteral("actUndo"), QStringLiteral("Undo"), QStringLiteral("Undo"));
    actUndo->setShortcut(QKeySequence::Undo);
    actRedo = action(QStringLiteral("actRedo"), QStringLiteral("Redo"), QStringLiteral("Redo"));
    actRedo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The actions drive the document's undo stack and follow its state.
    QUndoStack *stack = &doc.undoStack();
    connect(actUndo, &QAction::triggered, stack, &QUndoStack::undo);
    connect(actRedo, &QAction::triggered, stack, &QUndoStack::redo);
    connect(stack, &QUndoStack::canUndoChanged, actUndo, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, actRedo, &QAction::setEnabled);
    // The tool tip names the step, for example "Undo Page setup".
    connect(stack, &QUndoStack::undoTextChanged, actUndo,
            [this](const QString &text) { actUndo->setToolTip(QStringLiteral("Undo ") + text); });
    connect(stack, &QUndoStack::redoTextChanged, actRedo,
            [this](const QString &text) { actRedo->setToolTip(QStringLiteral("Redo ") + text); });
    // The change signals fire only on changes, so the starting state is set here.
    actUndo->setEnabled(stack->canUndo());
    actRedo->setEnabled(stack->canRedo());
    actCut = action(QStringLiteral("actCut"), QStringLiteral("Cut"),
                    QStringLiteral("Move the selected objects to the clipboard"));
    actCut->setShortcut(QKeySequence::Cut);
    actCopy = action(QStringLiteral("actCopy"), QStringLiteral("Copy"),
                     QStringLiteral("Copy the selected objects"));
    actCopy->setShortcut(QKeySequence::Copy);
    actPaste = action(QStringLiteral("actPaste"), QStringLiteral("Paste"),
                      QStringLiteral("Paste objects into the current band"));
    actPaste->setShortcut(QKeySequence::Paste);
    actDelete = action(QStringLiteral("actDelete"), QStringLiteral("Delete"),
                       QStringLiteral("Delete the selected objects"));
    actDelete->setShortcut(QKeySequence::Delete);
    actSelectAll = action(QStringLiteral("actSelectAll"), QStringLiteral("Select All"),
                          QStringLiteral("Select every object of the current band"));
    actSelectAll->setShortcut(QKeySequence::SelectAll);

    // A QActionGroup is exclusive by default, so only one tool is checked at a time.
    m_tools = new QActionGroup(this);
    auto tool = [this](const QString &name, const QString &text, const QString &tip,
                       DesignCanvas::Tool t) {
        QAction *a = action(name, text, tip);
        a->setCheckable(true);
        // The tool enum as an int, read back when the group is triggered and when the canvas
        // reports a tool change.
        a->setData(static_cast<int>(t));
        m_tools->addAction(a);
        return a;
    };
    actSelect = tool(QStringLiteral("actSelect"), QStringLiteral("Select"),
                     QStringLiteral("Select, move and resize objects"), DesignCanvas::Tool::Select);
    actSelect->setChecked(true);
    actInsertText = tool(QStringLiteral("actInsertText"), QStringLiteral("Text"),
                         QStringLiteral("Draw a text object on a band"), DesignCanvas::Tool::Text);
    actInsertLine = tool(QStringLiteral("actInsertLine"), QStringLiteral("Line"),
                         QStringLiteral("Draw a line on a band"), DesignCanvas::Tool::Line);
    actInsertRect = tool(QStringLiteral("actInsertRect"), QStringLiteral("Rectangle"),
                         QStringLiteral("Draw a rectangle on a band"), DesignCanvas::Tool::Rect);
    actInsertPicture
        = tool(QStringLiteral("actInsertPicture"), QStringLiteral("Picture"),
               QStringLiteral("Draw a picture on a band"), DesignCanvas::Tool::Picture);

    menuInsertBand = new QMenu(QStringLiteral("Band"), this);
    menuInsertBand->setObjectName(QStringLiteral("menuInsertBand"));
    for (BandType t : kBandTypes) {
        QAction *a = menuInsertBand->addAction(DesignDocument::bandTitle(t));
        // The object name is "actBand" followed by the band's stem.
        a->setObjectName(QStringLiteral("actBand") + DesignDocument::bandStem(t));
        connect(a, &QAction::triggered, this, [this, t] { insertBand(t); });
        bandTypeActions.append(a);
    }
    actInsertBand = action(QStringLiteral("actInsertBand"), QStringLiteral("Band"),
                           QStringLiteral("Insert a band on the page"));
    actInsertBand->setMenu(menuInsertBand);
    actDeleteBand = action(QStringLiteral("actDeleteBand"), QStringLiteral("Delete Band"),
                           QStringLiteral("Delete the current band with its objects"));
    actBandUp = action(QStringLiteral("actBandUp"), QStringLiteral("Band Up"),
                       QStringLiteral("Move the current band up"));
    actBandDown = action(QStringLiteral("actBandDown"), QStringLiteral("Band Down"),
                         QStringLiteral("Move the current band down"));

    actAlignLeft = action(QStringLiteral("actAlignLeft"), QStringLiteral("Left"),
                          QStringLiteral("Align the left edges with the first selected object"));
    actAlignHCenter = action(QStringLiteral("actAlignHCenter"), QStringLiteral("Center"),
                             QStringLiteral("Center horizontally on the first selected object"));
    actAlignRight = action(QStringLiteral("actAlignRight"), QStringLiteral("Right"),
                           QStringLiteral("Align the right edges with the first selected object"));
    actAlignTop = action(QStringLiteral("actAlignTop"), QStringLiteral("Top"),
                         QStringLiteral("Align the top edges with the first selected object"));
    actAlignVCenter = action(QStringLiteral("actAlignVCenter"), QStringLiteral("Middle"),
                             QStringLiteral("Center vertically on the first selected object"));
    actAlignBottom
        = action(QStringLiteral("actAlignBottom"), QStringLiteral("Bottom"),
                 QStringLiteral("Align the bottom edges with the first selected object"));
    actSameWidth = action(QStringLiteral("actSameWidth"), QStringLiteral("Same Width"),
                          QStringLiteral("Give the width of the first selected object"));
    actSameHeight = action(QStringLiteral("actSameHeight"), QStringLiteral("Same Height"),
                           QStringLiteral("Give the height of the first selected object"));
    actBringToFront = action(QStringLiteral("actBringToFront"), QStringLiteral("Bring to Front"),
                             QStringLiteral("Draw the selected objects over the others"));
    actSendToBack = action(QStringLiteral("actSendToBack"), QStringLiteral("Send to Back"),
                           QStringLiteral("Draw the selected objects under the others"));

    actAddPage = action(QStringLiteral("actAddPage"), QStringLiteral("Add Page"),
                        QStringLiteral("Add a page after the current one"));
    actDeletePage = action(QStringLiteral("actDeletePage"), QStringLiteral("Delete Page"),
                           QStringLiteral("Delete the current page"));
    actPageSetup = action(QStringLiteral("actPageSetup"), QStringLiteral("Page Setup..."),
                          QStringLiteral("Paper, orientation and margins of the page"));
    actVariables = action(QStringLiteral("actVariables"), QStringLiteral("Variables..."),
                          QStringLiteral("The report's variables"));
    actReportOptions = action(QStringLiteral("actReportOptions"), QStringLiteral("Options..."),
                              QStringLiteral("Title and description of the report"));
    actReportData = action(QStringLiteral("actReportData"), QStringLiteral("Data..."),
                           QStringLiteral("The data set of each data band, group conditions"));

    actZoomIn = action(QStringLiteral("actZoomIn"), QStringLiteral("+"), QStringLiteral("Zoom in"));
    actZoomIn->setShortcut(QKeySequence::ZoomIn);
    actZoomOut
        = action(QStringLiteral("actZoomOut"), QStringLiteral("-"), QStringLiteral("Zoom out"));
    actZoomOut->setShortcut(QKeySequence::ZoomOut);
    actShowGrid = action(QStringLiteral("actShowGrid"), QStringLiteral("Grid"),
                         QStringLiteral("Show the grid"));
    actShowGrid->setCheckable(true);
    actShowGrid->setChecked(true);
    actSnapToGrid = action(QStringLiteral("actSnapToGrid"), QStringLiteral("Snap"),
                           QStringLiteral("Snap positions and sizes to the grid"));
    actSnapToGrid->setCheckable(true);
    actSnapToGrid->setChecked(true);

    // What each ban disables.
    auto ban = [this](DesignerBan b, const QList<QAction *> &actions) {
        for (QAction *a : actions)
            m_banned.append({a, DesignerBans(b)});
    };
    ban(DesignerBan::InsertObjects,
        QList<QAction *> {actInsertText, actInsertLine, actInsertRect, actInsertPicture,
                          actInsertBand, actPaste}
            + bandTypeActions);
    ban(DesignerBan::DeletePages, {actDeletePage});
    ban(DesignerBan::CreatePages, {actAddPage});
    ban(DesignerBan::PageOptions, {actPageSetup});
    ban(DesignerBan::NewReport, {actNew});
    ban(DesignerBan::LoadFromFile, {actOpen});
    ban(DesignerBan::Save, {actSave, actSaveToFile});
    ban(DesignerBan::Preview, {actPreview});
    ban(DesignerBan::EditVariables, {actVariables});
    ban(DesignerBan::ReportOptions, {actReportOptions});
    ban(DesignerBan::ReportData, {actReportData});
    // For each action whose ban is active, a note is appended to its tip for each flag it carries,
    // for example "Save the report (not allowed: ...)".
    for (const auto &[a, b] : m_banned) {
        if (b & m_bans) {
            for (DesignerBan one : designerBanList()) {
                if (b.testFlag(one))
                    a->setToolTip(a->toolTip()
                                  + QStringLiteral(" (not allowed: %1)").arg(designerBanText(one)));
            }
        }
    }
}

void ReportDesigner::createWidgets()
{
    DesignDocument &doc = *m_doc;
    m_canvas = new DesignCanvas(doc, this);
    // The canvas and the property editor get the bans too and refuse banned edits themselves.
    m_canvas->setBans(m_bans);
    m_properties = new PropertyEditor(doc, this);
    m_properties->setMinimumWidth(270);
    m_properties->setBans(m_bans);
    m_dataTree = new DataTree(this);
    m_dataTree->setDataSources(doc.dataSources());
    if (m_bans.testFlag(DesignerBan::InsertObjects))
        m_dataTree->setDragEnabled(false);
    m_reportTree = new QTreeWidget(this);
    m_reportTree->setObjectName(QStringLiteral("tvReport"));
    m_reportTree->setHeaderHidden(true);

    // Menus.
    auto *menus = new QMenuBar(this);
    QMenu *file = menus->addMenu(QStringLiteral("&File"));
    file->addActions({actNew, actOpen, actSave, actSaveToFile});
    file->addSeparator();
    file->addAction(actPreview);
    file->addSeparator();
    file->addAction(actClose);
    QMenu *edit = menus->addMenu(QStringLiteral("&Edit"));
    edit->addActions({actUndo, actRedo});
    edit->addSeparator();
    edit->addActions({actCut, actCopy, actPaste, actDelete, actSelectAll});
    QMenu *insert = menus->addMenu(QStringLiteral("&Insert"));
    insert->addActions({actSelect, actInsertText, actInsertLine, actInsertRect, actInsertPicture});
    insert->addSeparator();
    insert->addMenu(menuInsertBand);
    QMenu *arrange = menus->addMenu(QStringLiteral("&Arrange"));
    arrange->addActions({actAlignLeft, actAlignHCenter, actAlignRight});
    arrange->addSeparator();
    arrange->addActions({actAlignTop, actAlignVCenter, actAlignBottom});
    arrange->addSeparator();
    arrange->addActions({actSameWidth, actSameHeight});
    arrange->addSeparator();
    arrange->addActions({actBringToFront, actSendToBack});
    arrange->addSeparator();
    arrange->addActions({actBandUp, actBandDown, actDeleteBand});
    QMenu *pageMenu = menus->addMenu(QStringLiteral("&Page"));
    pageMenu->addActions({actAddPage, actDeletePage, actPageSetup});
    QMenu *reportMenu = menus->addMenu(QStringLiteral("&Report"));
    reportMenu->addActions({actReportOptions, actVariables, actReportData});
    QMenu *view = menus->addMenu(QStringLiteral("&View"));
    view->addActions({actZoomIn, actZoomOut});
    view->addSeparator();
    view->addActions({actShowGrid, actSnapToGrid});

    // Tool bars.
    auto bar = [this](const QString &name) {
        auto *t = new QToolBar(this);
        t->setObjectName(name);
        t->setToolButtonStyle(Qt::ToolButtonTextOnly);
        t->setIconSize(QSize(16, 16));
        m_toolBars.append(t);
        return t;
    };
    QToolBar *main = bar(QStringLiteral("tbDesigner"));
    main->addActions({actNew, actOpen, actSave, actPreview});
    main->addSeparator();
    main->addActions({actUndo, actRedo});
    main->addSeparator();
    main->addActions({actCut, actCopy, actPaste, actDelete});
    main->addSeparator();
    main->addAction(actZoomOut);
    cbZoom = new QComboBox(main);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    for (double z : kZooms)
        cbZoom->addItem(percent(z), z);
    // The last item carries -1 for page width. The zoomChanged handler reuses its text to show a
    // zoom that is not in the list.
    cbZoom->addItem(QStringLiteral("Page Width"), -1.0);
    cbZoom->setCurrentText(percent(1.0));
    main->addWidget(cbZoom);
    main->addAction(actZoomIn);
    main->addSeparator();
    main->addActions({actShowGrid, actSnapToGrid});
    ceGrid = new QDoubleSpinBox(main);
    ceGrid->setObjectName(QStringLiteral("ceGrid"));
    ceGrid->setRange(0.1, 50);
    ceGrid->setDecimals(1);
    ceGrid->setSingleStep(0.5);
    ceGrid->setSuffix(QStringLiteral(" mm"));
    // The grid field starts at the canvas's own grid size.
    ceGrid->setValue(m_canvas->gridSize());
    ceGrid->setToolTip(QStringLiteral("Grid size"));
    main->addWidget(ceGrid);
    main->addSeparator();
    main->addActions({actPageSetup, actReportOptions, actVariables, actReportData});

    QToolBar *objects = bar(QStringLiteral("tbObjects"));
    objects->addActions(
        {actSelect, actInsertText, actInsertLine, actInsertRect, actInsertPicture, actInsertBand});
    if (auto *b = qobject_cast<QToolButton *>(objects->widgetForAction(actInsertBand)))
        b->setPopupMode(QToolButton::InstantPopup);
    objects->addSeparator();
    objects->addWidget(new QLabel(QStringLiteral(" Align: "), objects));
    objects->addActions({actAlignLeft, actAlignHCenter, actAlignRight, actAlignTop, actAlignVCenter,
                         actAlignBottom, actSameWidth, actSameHeight});
    objects->addSeparator();
    objects->addActions({actBringToFront, actSendToBack});
    objects->addSeparator();
    objects->addActions({actBandUp, actBandDown, actDeleteBand});
    objects->addSeparator();
    objects->addActions({actAddPage, actDeletePage});

    // The canvas's own menu.
    m_canvas->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Makes a separator action for the canvas menu.
    auto separator = [this] {
        auto *s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    m_canvas->addActions({actCut, actCopy, actPaste, actDelete, separator(), actBringToFront,
                          actSendToBack, separator(), actAlignLeft, actAlignTop, actSameWidth,
                          actSameHeight, separator(), actDeleteBand});

    // Pages over the canvas.
    m_pageTabs = new QTabBar(this);
    m_pageTabs->setObjectName(QStringLiteral("tbPages"));
    m_pageTabs->setShape(QTabBar::RoundedNorth);
    m_pageTabs->setExpanding(false);
    auto *centre = new QWidget(this);
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    centreLayout->addWidget(m_pageTabs);
    centreLayout->addWidget(m_canvas, 1);

    m_leftTabs = new QTabWidget(this);
    m_leftTabs->addTab(m_dataTree, QStringLiteral("Data"));
    m_leftTabs->addTab(m_reportTree, QStringLiteral("Report"));

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_leftTabs);
    splitter->addWidget(centre);
    splitter->addWidget(m_properties);
    splitter->setStretchFactor(1, 1);
    // Starting widths for the left tabs, the canvas and the properties; only the canvas takes
    // extra space.
    splitter->setSizes({220, 760, 300});

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("sbDesigner"));
    m_position = new QLabel(this);
    m_position->setMinimumWidth(220);
    // A permanent widget, so the cursor position stays beside status messages.
    m_statusBar->addPermanentWidget(m_position);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menu bar goes above everything else in the layout.
    layout->setMenuBar(menus);
    for (QToolBar *t : m_toolBars)
        layout->addWidget(t);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_statusBar);

    // Wiring.
    connect(actNew, &QAction::triggered, this, [this] { newReport(); });
    connect(actOpen, &QAction::triggered, this, [this] { openFile(); });
    connect(actSave, &QAction::triggered, this, [this] { save(); });
    connect(actSaveToFile, &QAction::triggered, this, [this] { saveToFile(); });
    connect(actPreview, &QAction::triggered, this, [this] { preview(); });
    // Close goes through reject, which asks about unsaved changes.
    connect(actClose, &QAction::triggered, this, &ReportDesigner::reject);
    connect(actCut, &QAction::triggered, m_canvas, &DesignCanvas::cutSelection);
    connect(actCopy, &QAction::triggered, m_canvas, &DesignCanvas::copySelection);
    connect(actPaste, &QAction::triggered, m_canvas, &DesignCanvas::paste);
    connect(actDelete, &QAction::triggered, m_canvas, &DesignCanvas::deleteSelection);
    connect(actSelectAll, &QAction::triggered, m_canvas, &DesignCanvas::selectAll);
    connect(m_tools, &QActionGroup::triggered, this, [this](QAction *a) {
        m_canvas->setTool(static_cast<DesignCanvas::Tool>(a->data().toInt()));
    });
    // The canvas can change the tool itself, so the checked action follows it.
    connect(m_canvas, &DesignCanvas::toolChanged, this, [this](DesignCanvas::Tool t) {
        for (QAction *a : m_tools->actions())
            a->setChecked(a->data().toInt() == static_cast<int>(t));
    });
    connect(actDeleteBand, &QAction::triggered, this, [this] { deleteBand(); });
    connect(actBandUp, &QAction::triggered, this, [this] { moveBand(-1); });
    connect(actBandDown, &QAction::triggered, this, [this] { moveBand(1); });
    const QList<QPair<QAction *, DesignCanvas::Align>> aligns
        = {{actAlignLeft, DesignCanvas::Align::Left},
           {actAlignHCenter, DesignCanvas::Align::HCenter},
           {actAlignRight, DesignCanvas::Align::Right},
           {actAlignTop, DesignCanvas::Align::Top},
           {actAlignVCenter, DesignCanvas::Align::VCenter},
           {actAlignBottom, DesignCanvas::Align::Bottom},
           {actSameWidth, DesignCanvas::Align::SameWidth},
           {actSameHeight, DesignCanvas::Align::SameHeight}};
    // The init-capture copies the binding, since a structured binding cannot be captured before
    // C++20.
    for (const auto &[a, how] : aligns)
        connect(a, &QAction::triggered, m_canvas,
                [this, how = how] { m_canvas->alignSelection(how); });
    connect(actBringToFront, &QAction::triggered, m_canvas, &DesignCanvas::bringToFront);
    connect(actSendToBack, &QAction::triggered, m_canvas, &DesignCanvas::sendToBack);
    connect(actAddPage, &QAction::triggered, this, [this] { addPage(); });
    connect(actDeletePage, &QAction::triggered, this, [this] { deletePage(); });
    connect(actPageSetup, &QAction::triggered, this, [this] { pageSetup(); });
    connect(actVariables, &QAction::triggered, this, [this] { editVariables(); });
    connect(actReportOptions, &QAction::triggered, this, [this] { reportOptions(); });
    connect(actReportData, &QAction::triggered, this, [this] { reportData(); });
    connect(actZoomIn, &QAction::triggered, this, [this] {
        for (double z : kZooms) {
            // Moves to the first step more than 0.001 above the current zoom; at 0.8 it goes to
            // 1.0, and at 4.0 nothing happens.
            if (z > m_canvas->zoom() + 0.001) {
                m_canvas->setZoom(z);
                return;
            }
        }
    });
    connect(actZoomOut, &QAction::triggered, this, [this] {
        // Walks the steps from the top down to the first one below the current zoom.
        for (auto it = std::rbegin(kZooms); it != std::rend(kZooms); ++it) {
            if (*it < m_canvas->zoom() - 0.001) {
                m_canvas->setZoom(*it);
                return;
            }
        }
    });
    connect(cbZoom, &QComboBox::activated, this, [this](int index) {
        const double z = cbZoom->itemData(index).toDouble();
        // The -1 data of the last entry asks for page width.
        if (z < 0)
            m_canvas->zoomToPageWidth();
        else
            m_canvas->setZoom(z);
    });
    connect(m_canvas, &DesignCanvas::zoomChanged, this, [this](double z) {
        const int i = cbZoom->findText(percent(z));
        // A zoom that matches an entry selects it. Any other zoom, for example after fitting page
        // width, becomes the text of the last entry, whose data stays -1, so picking it again fits
        // the page width.
        if (i >= 0) {
            cbZoom->setCurrentIndex(i);
        } else {
            cbZoom->setItemText(cbZoom->count() - 1, percent(z));
            cbZoom->setCurrentIndex(cbZoom->count() - 1);
        }
    });
    connect(actShowGrid, &QAction::toggled, m_canvas, &DesignCanvas::setShowGrid);
    connect(actSnapToGrid, &QAction::toggled, m_canvas, &DesignCanvas::setSnapToGrid);
    connect(ceGrid, &QDoubleSpinBox::valueChanged, m_canvas, &DesignCanvas::setGridSize);
    connect(m_pageTabs, &QTabBar::currentChanged, this, [this](int index) {
        // The tab bar gives -1 when it has no tabs.
        if (index >= 0)
            m_canvas->setPageIndex(index);
    });
    connect(m_canvas, &DesignCanvas::cursorMoved, m_position, &QLabel::setText);
    connect(m_canvas, &DesignCanvas::objectDoubleClicked, this, &ReportDesigner::editObject);
    connect(m_canvas, &DesignCanvas::bandDoubleClicked, this, [this](ReportBand *b) {
        // Double-clicking a data band or a group header opens the report data dialog, where their
        // data sets and conditions are set.
        if (b->isDataBand() || b->type == BandType::GroupHeader)
            reportData();
    });
    connect(m_reportTree, &QTreeWidget::itemClicked, this, &ReportDesigner::reportTreeClicked);
}

// ------------------------------------------------------------------ state

void ReportDesigner::documentChanged()
{
    // The page tabs are brought up first so they match the document before the other panes are
    // filled.
    updatePageTabs();
    updateProperties();
    rebuildReportTree();
    updateActions();
    updateTitle();
}

// Runs for each canvas selection change and once from the constructor.
void ReportDesigner::selectionChanged()
{
    updateProperties();
    updateActions();
    const QList<ReportObject *> sel = m_canvas->selectedObjects();
    // One object shows its name and geometry, several show a count, and with no objects the
    // current band shows its height. With nothing at all, the old message stays.
    if (sel.size() == 1) {
        const QRectF g = sel.first()->geometry;
        showStatus(QStringLiteral("%1: left %2, top %3, width %4, height %5 mm")
                       .arg(sel.first()->name)
                       .arg(g.x())
                       .arg(g.y())
                       .arg(g.width())
                       .arg(g.height()));
    } else if (sel.size() > 1) {
        showStatus(QStringLiteral("%1 objects selected").arg(sel.size()));
    } else if (ReportBand *b = m_canvas->currentBand()) {
        showStatus(QStringLiteral("Band %1, height %2 mm").arg(b->name).arg(b->height));
    }
    // The canvas can switch pages itself. The tab follows with its signals blocked, so it does not
    // call setPageIndex back.
    if (m_pageTabs->currentIndex() != m_canvas->pageIndex()) {
        const QSignalBlocker block(m_pageTabs);
        m_pageTabs->setCurrentIndex(m_canvas->pageIndex());
    }
}

void ReportDesigner::showStatus(const QString &text)
{
    m_statusBar->showMessage(text);
}

void ReportDesigner::updateActions()
{
    const QList<ReportObject *> sel = m_canvas->selectedObjects();
    const ReportBand *band = m_canvas->currentBand();
    const ReportPage *page = m_canvas->page();
    const int bandIndex = band ? m_doc->bandIndex(band) : -1;
    const int pages = static_cast<int>(m_doc->report().pages.size());
    actCut->setEnabled(!sel.isEmpty());
    actCopy->setEnabled(!sel.isEmpty());
    actDelete->setEnabled(!sel.isEmpty());
    // Paste needs something to paste, a page, and at least one band on it.
    actPaste->setEnabled(m_canvas->canPaste() && page && !page->bands.empty());
    actSelectAll->setEnabled(page != nullptr);
    for (QAction *a : {actAlignLeft, actAlignHCenter, actAlignRight, actAlignTop, actAlignVCenter,
                       actAlignBottom, actSameWidth, actSameHeight})
        a->setEnabled(sel.size() > 1);
    actBringToFront->setEnabled(!sel.isEmpty());
    actSendToBack->setEnabled(!sel.isEmpty());
    actDeleteBand->setEnabled(band != nullptr);
    // Up is off for the first band and down for the last.
    actBandUp->setEnabled(band && bandIndex > 0);
    actBandDown->setEnabled(band && page && bandIndex + 1 < static_cast<int>(page->bands.size()));
    // The last remaining page cannot be deleted.
    actDeletePage->setEnabled(pages > 1);
    actPageSetup->setEnabled(page != nullptr);
    for (int i = 0; i < bandTypeActions.size(); ++i) {
        const BandType t = kBandTypes[i];
        bool present = false;
        // Only single-band types are disabled when their band is present; other types stay on
        // whenever there is a page.
        if (page && isSingleBand(t)) {
            for (const auto &b : page->bands)
                present = present || b->type == t;
        }
        bandTypeActions.at(i)->setEnabled(page && !present);
    }
    // The drawing tools need a band to draw on.
    for (QAction *a : {actInsertText, actInsertLine, actInsertRect, actInsertPicture})
        a->setEnabled(page && !page->bands.empty());
    // A ban wins over everything above.
    for (const auto &[a, b] : m_banned) {
        // Bans run last so they override every enable above.
        if (b & m_bans)
            a->setEnabled(false);
    }
}

void ReportDesigner::updateTitle()
{
    const QString name
        = m_doc->report().title.isEmpty() ? QStringLiteral("untitled") : m_doc->report().title;
    // For example "Report Designer - untitled *" for a changed report without a title.
    setWindowTitle(QStringLiteral("Report Designer - %1%2")
                       .arg(name, m_doc->isModified() ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::updatePageTabs()
{
    // Blocked so that adding tabs or setting the current one does not call setPageIndex.
    const QSignalBlocker block(m_pageTabs);
    const auto &pages = m_doc->report().pages;
    // Extra tabs are removed from the end, existing tabs are renamed, and missing tabs are added.
    while (m_pageTabs->count() > static_cast<int>(pages.size()))
        m_pageTabs->removeTab(m_pageTabs->count() - 1);
    for (size_t i = 0; i < pages.size(); ++i) {
        const QString name
            = pages[i]->name.isEmpty() ? QStringLiteral("Page %1").arg(i + 1) : pages[i]->name;
        if (static_cast<int>(i) < m_pageTabs->count())
            m_pageTabs->setTabText(static_cast<int>(i), name);
        else
            m_pageTabs->addTab(name);
    }
    m_pageTabs->setCurrentIndex(m_canvas->pageIndex());
    m_pageTabs->updateGeometry();
}

void ReportDesigner::updateProperties()
{
    // Selected objects come first, then the current band. With neither, the page and the report
    // are shown as two sections.
    QList<PropertyEditor::Section> sections;
    const QList<ReportObject *> sel = m_canvas->selectedObjects();
    if (!sel.isEmpty()) {
        PropertyEditor::Section s;
        s.title = sel.size() == 1 ? targetTitle(sel.first())
                                  : QStringLiteral("%1 objects").arg(sel.size());
        for (ReportObject *o : sel)
            s.targets.append(o);
        sections.append(s);
    } else if (ReportBand *b = m_canvas->currentBand()) {
        sections.append({targetTitle(b), {PropertyTarget(b)}});
    } else {
        if (ReportPage *p = m_canvas->page())
            sections.append({targetTitle(p), {PropertyTarget(p)}});
        sections.append({QStringLiteral("Report"), {PropertyTarget(&m_doc->report())}});
    }
    // The same targets again: only their values may have changed.
    QByteArray key;
    for (const auto &section : sections) {
        key += section.title.toUtf8() + '|';
        for (const PropertyTarget &t : section.targets)
            key += QByteArray::number(
                       std::visit([](auto *p) { return reinterpret_cast<quintptr>(p); }, t))
                + ',';
    }
    if (key == m_shownTargets) {
        m_properties->refresh();
        return;
    }
    m_shownTargets = key;
    m_properties->setSections(sections);
}

void ReportDesigner::rebuildReportTree()
{
    // The tree is built again in full on each document change.
    m_reportTree->clear();
    for (const auto &p : m_doc->report().pages) {
        auto *pageItem = new QTreeWidgetItem(m_reportTree, {p->name});
        pageItem->setData(0, KindRole, PageNode);
        pageItem->setData(0, PointerRole,
                          QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(p.get())));
        for (const auto &b : p->bands) {
            auto *bandItem = new QTreeWidgetItem(
                pageItem,
                {QStringLiteral("%1 (%2)").arg(b->name, DesignDocument::bandTitle(b->type))});
            bandItem->setData(0, KindRole, BandNode);
            bandItem->setData(0, PointerRole,
                              QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(b.get())));
            for (const auto &o : b->objects) {
                auto *objectItem = new QTreeWidgetItem(bandItem, {o->name});
                objectItem->setData(0, KindRole, ObjectNode);
                objectItem->setData(
                    0, PointerRole,
                    QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(o.get())));
            }
        }
        pageItem->setExpanded(true);
    }
}

// The pointer comes from the clicked item's data.
void ReportDesigner::reportTreeClicked()
{
    QTreeWidgetItem *item = m_reportTree->currentItem();
    if (!item)
        return;
    const quintptr ptr = item->data(0, PointerRole).value<quintptr>();
    switch (item->data(0, KindRole).toInt()) {
    case PageNode: {
        // A page is looked up in the document first, and one that is not found is ignored. Band
        // and object pointers go to the canvas as they are.
        const int index = m_doc->pageIndex(reinterpret_cast<ReportPage *>(ptr));
        if (index >= 0) {
            m_canvas->setPageIndex(index);
            m_canvas->clearSelection();
        }
        break;
    }
    case BandNode: {
        auto *band = reinterpret_cast<ReportBand *>(ptr);
        m_canvas->selectBand(band);
        m_canvas->ensureVisible(m_canvas->bandBody(band));
        break;
    }
    case ObjectNode: {
        auto *object = reinterpret_cast<ReportObject *>(ptr);
        m_canvas->selectObjects({object});
        m_canvas->ensureVisible(m_canvas->objectRect(object));
        break;
    }
    }
}

// Lists every action tied to the ban, whether or not that ban is active now.
QList<QAction *> ReportDesigner::actionsBannedBy(DesignerBan ban) const
{
    QList<QAction *> list;
    for (const auto &[a, b] : m_banned) {
        if (b.testFlag(ban))
            list.append(a);
    }
    return list;
}

// ------------------------------------------------------------------ file commands

bool ReportDesigner::save()
{
    if (m_bans.testFlag(DesignerBan::Save))
        return false;
    // With no save handler, saving means writing a file.
    if (!m_saveHandler)
        return saveToFile();
    bool stored = false;
    try {
        // The handler gets the saved bytes of the whole report. It can refuse by returning false
        // or by throwing, and both cases keep the report marked as changed.
        stored = m_saveHandler(m_doc->report().saveToBytes());
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
    if (!stored) {
        prompter().error(QStringLiteral("The report could not be saved."));
        return false;
    }
    // A clean undo stack means the report counts as unmodified, so the title loses its "*".
    m_doc->undoStack().setClean();
    showStatus(QStringLiteral("Report saved."));
    updateTitle();
    return true;
}

bool ReportDesigner::saveToFile()
{
    if (m_bans.testFlag(DesignerBan::Save))
        return false;
    // Suggests the title with ".fr3", for example "Sales.fr3", or "report.fr3" when there is no
    // title.
    const QString suggested
        = (m_doc->report().title.isEmpty() ? QStringLiteral("report") : m_doc->report().title)
        + QStringLiteral(".fr3");
    QString path = prompter().saveFile(QStringLiteral("Save Report to File"),
                                       QStringLiteral("Report layouts (*.fr3)"), suggested);
    if (path.isEmpty())
        return false;
    // A name without a suffix gets ".fr3", so "orders" becomes "orders.fr3".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".fr3");
    QFile file(path);
    // A failed open, write or flush each shows the file's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(m_doc->report().saveToBytes()) < 0 || !file.flush()) {
        prompter().error(
            QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    // A file is where this report is kept only when nobody else takes it.
    if (!m_saveHandler) {
        m_doc->undoStack().setClean();
        updateTitle();
    }
    showStatus(QStringLiteral("Report written to %1.").arg(path));
    return true;
}

bool ReportDesigner::openFile()
{
    if (m_bans.testFlag(DesignerBan::LoadFromFile))
        return false;
    const QString path = prompter().openFile(QStringLiteral("Open Report"),
                                             QStringLiteral("Report layouts (*.fr3)"));
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter().error(
            QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString()));
        return false;
    }
    ReportDocument loaded;
    try {
        loaded.loadFromBytes(file.readAll());
    } catch (const ReportError &e) {
        prompter().error(e.message());
        return false;
    }
    // A loaded report without pages gets one, as in the constructor.
    if (loaded.pages.empty())
        loaded.addPage();
    // The selection is cleared before the report is replaced, so the canvas keeps no pointers into
    // the old report.
    m_canvas->clearSelection();
    // Replacing the report is one undo step named after the file.
    m_doc->push(new ReplaceReportCommand(
        *m_doc, loaded, QStringLiteral("Open %1").arg(QFileInfo(path).fileName())));
    m_canvas->setPageIndex(0);
    return true;
}

bool ReportDesigner::newReport()
{
    if (m_bans.testFlag(DesignerBan::NewReport))
        return false;
    // A fresh report with one blank page, pushed as an undo step like an opened file.
    ReportDocument fresh;
    fresh.addPage();
    m_canvas->clearSelection();
    m_doc->push(new ReplaceReportCommand(*m_doc, fresh, QStringLiteral("New report")));
    m_canvas->setPageIndex(0);
    return true;
}

std::unique_ptr<ReportPlayer> ReportDesigner::preparePreview()
{
    if (m_bans.testFlag(DesignerBan::Preview))
        return nullptr;
    auto player = std::make_unique<ReportPlayer>();
    // The player gets a copy of the current report and the designer's data sources.
    player->document() = m_doc->report();
    for (ReportDataSource *s : m_doc->dataSources())
        player->addDataSource(s);
    try {
        // A failure while preparing shows its message and gives no player.
        player->prepare();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return nullptr;
    }
    return player;
}

bool ReportDesigner::preview()
{
    std::unique_ptr<ReportPlayer> player = preparePreview();
    if (!player)
        return false;
    // The preview uses the player, which lives until this method returns.
    ReportPreview dialog(*player, this);
    dialog.exec();
    return true;
}

// ------------------------------------------------------------------ pages and report

ReportPage *ReportDesigner::addPage()
{
    if (m_bans.testFlag(DesignerBan::CreatePages))
        return nullptr;
    auto page = std::make_unique<ReportPage>();
    // A new page takes the paper, orientation and margins of the current page.
    if (const ReportPage *current = m_canvas->page()) {
        page->paper = current->paper;
        page->paperWidth = current->paperWidth;
        page->paperHeight = current->paperHeight;
        page->landscape = current->landscape;
        page->margins = current->margins;
    }
    QStringList names;
    for (const auto &p : m_doc->report().pages)
        names.append(p->name);
    // Tries "Page" followed by the page count plus one, then higher numbers, ignoring case. With
    // "Page1" and "Page2" it gives "Page3", and if "page3" is taken it gives "Page4".
    for (int n = static_cast<int>(names.size()) + 1;; ++n) {
        page->name = QStringLiteral("Page%1").arg(n);
        if (!names.contains(page->name, Qt::CaseInsensitive))
            break;
    }
    // Inserted after the current page.
    auto *command = new AddPageCommand(*m_doc, m_canvas->pageIndex() + 1, std::move(page));
    // The page is owned by the command, so its address is taken before the push.
    ReportPage *raw = command->page();
    m_doc->push(command);
    m_canvas->setPageIndex(m_doc->pageIndex(raw));
    updatePageTabs();
    return raw;
}

bool ReportDesigner::deletePage()
{
    ReportPage *page = m_canvas->page();
    // The last page is never deleted.
    if (m_bans.testFlag(DesignerBan::DeletePages) || !page || m_doc->report().pages.size() < 2)
        return false;
    // Cleared first so that no selection points into the removed page.
    m_canvas->clearSelection();
    m_doc->push(new RemovePageCommand(*m_doc, page));
    return true;
}

bool ReportDesigner::pageSetup()
{
    if (m_bans.testFlag(DesignerBan::PageOptions) || !m_canvas->page())
        return false;
    PageSetupDialog dialog(this);
    dialog.setSettings(PageSettings::of(*m_canvas->page()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return applyPageSettings(dialog.settings());
}

bool ReportDesigner::applyPageSettings(const PageSettings &settings)
{
    ReportPage *page = m_canvas->page();
    if (m_bans.testFlag(DesignerBan::PageOptions) || !page)
        return false;
    ReportPage probe;
    probe.paperWidth = settings.width;
    probe.paperHeight = settings.height;
    probe.landscape = settings.landscape;
    probe.margins = settings.margins;
    // Paper narrower or lower than 10 is refused.
    if (probe.paperWidth < 10 || probe.paperHeight < 10) {
        prompter().error(QStringLiteral("The paper is too small."));
        return false;
    }
    // The margins must leave a printable area of positive width and height.
    if (probe.printable().width() <= 0 || probe.printable().height() <= 0) {
        prompter().error(QStringLiteral("The margins leave no room on the page."));
        return false;
    }
    const QList<QPair<QString, QVariant>> values
        = {{QStringLiteral("page.paper"), settings.paper},
           {QStringLiteral("page.width"), settings.width},
           {QStringLiteral("page.height"), settings.height},
           {QStringLiteral("page.orientation"),
            settings.landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait")},
           {QStringLiteral("page.marginLeft"), settings.margins.left()},
           {QStringLiteral("page.marginTop"), settings.margins.top()},
           {QStringLiteral("page.marginRight"), settings.margins.right()},
           {QStringLiteral("page.marginBottom"), settings.margins.bottom()}};
    // The eight settings are children of one macro, so a single undo restores the whole page
    // setup.
    auto *macro = new QUndoCommand(QStringLiteral("Page setup"));
    for (const auto &[id, value] : values)
        new SetPropertyCommand(*m_doc, {PropertyTarget(page)}, *findDesignProperty(id), value,
                               macro);
    m_doc->push(macro);
    return true;
}

bool ReportDesigner::editVariables()
{
    if (m_bans.testFlag(DesignerBan::EditVariables))
        return false;
    VariablesDialog dialog(m_doc->report(), m_doc->dataSources(), this);
    // An unchanged list pushes nothing, so no empty undo step appears.
    if (dialog.exec() != QDialog::Accepted || dialog.variables() == m_doc->report().variables)
        return false;
    m_doc->push(new SetVariablesCommand(*m_doc, dialog.variables()));
    return true;
}

bool ReportDesigner::reportOptions()
{
    if (m_bans.testFlag(DesignerBan::ReportOptions))
        return false;
    ReportOptionsDialog dialog(m_doc->report(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ReportDocument *report = &m_doc->report();
    // Nothing is pushed when neither the title nor the description changed; otherwise both are set
    // in one undo step.
    if (dialog.title() == report->title && dialog.description() == report->description)
        return false;
    auto *macro = new QUndoCommand(QStringLiteral("Report options"));
    new SetPropertyCommand(*m_doc, {PropertyTarget(report)},
                           *findDesignProperty(QStringLiteral("report.title")), dialog.title(),
                           macro);
    new SetPropertyCommand(*m_doc, {PropertyTarget(report)},
                           *findDesignProperty(QStringLiteral("report.description")),
                           dialog.description(), macro);
    m_doc->push(macro);
    return true;
}

bool ReportDesigner::reportData()
{
    if (m_bans.testFlag(DesignerBan::ReportData))
        return false;
    ReportDataDialog dialog(m_doc->report(), m_doc->dataSources(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.changes().isEmpty())
        return false;
    auto *macro = new QUndoCommand(QStringLiteral("Report data"));
    // One child command for each change the dialog reports, all undone together.
    for (const ReportDataDialog::Change &c : dialog.changes())
        new SetPropertyCommand(*m_doc, {PropertyTarget(c.band)}, *findDesignProperty(c.property),
                               c.value, macro);
    m_doc->push(macro);
    return true;
}

// ------------------------------------------------------------------ bands

ReportBand *ReportDesigner::insertBand(BandType type)
{
    ReportPage *page = m_canvas->page();
    if (m_bans.testFlag(DesignerBan::InsertObjects) || !page)
        return nullptr;
    // Index of the first band of the type on the page, or -1.
    auto indexOf = [page](BandType t) {
        for (size_t i = 0; i < page->bands.size(); ++i) {
            if (page->bands[i]->type == t)
                return static_cast<int>(i);
        }
        return -1;
    };
    // A second band of a single-band type is refused with a message.
    if (isSingleBand(type) && indexOf(type) >= 0) {
        prompter().error(QStringLiteral("The page already has a %1 band.")
                             .arg(DesignDocument::bandTitle(type).toLower()));
        return nullptr;
    }
    const int count = static_cast<int>(page->bands.size());
    // Bands at the end of a page: a new data band goes above them.
    int bottom = count;
    for (int i = count - 1; i >= 0; --i) {
        const BandType t = page->bands[static_cast<size_t>(i)]->type;
        if (t == BandType::PageFooter || t == BandType::ReportSummary)
            bottom = i;
        else
            break;
    }
    const ReportBand *current = m_canvas->currentBand();
    const int currentIndex = current ? m_doc->bandIndex(current) : -1;
    int index = count;
    switch (type) {
    case BandType::ReportTitle:
        index = 0;
        break;
    case BandType::PageHeader:
        // After the report title, or at 0 when there is none, since indexOf gives -1.
        index = indexOf(BandType::ReportTitle) + 1;
        break;
    case BandType::ColumnHeader:
        // After whichever of report title and page header comes later.
        index = qMax(indexOf(BandType::ReportTitle), indexOf(BandType::PageHeader)) + 1;
        break;
    case BandType::ReportSummary:
        // The summary goes just above the page footer, or at the end when there is none.
        index = indexOf(BandType::PageFooter) >= 0 ? indexOf(BandType::PageFooter) : count;
        break;
    case BandType::PageFooter:
        index = count;
        break;
    case BandType::GroupHeader:
        // Above the current master band, which the group gathers.
        index = currentIndex >= 0 && current->type == BandType::MasterData ? currentIndex : bottom;
        break;
    default:
        // Other bands go after the current band when it lies above bottom, otherwise at bottom.
        // With a current band at 1 and bottom at 2, the new band goes to 2.
        index = currentIndex >= 0 && currentIndex < bottom ? currentIndex + 1 : bottom;
        break;
    }
    auto band = std::make_unique<ReportBand>(
        type, m_doc->uniqueName(DesignDocument::bandStem(type)), defaultBandHeight(type));
    auto *command = new AddBandCommand(
        *m_doc, page, index, std::move(band),
        QStringLiteral("Insert %1 band").arg(DesignDocument::bandTitle(type).toLower()));
    // The command owns the band, so its address is taken before the push.
    ReportBand *raw = command->band();
    m_doc->push(command);
    m_canvas->selectBand(raw);
    return raw;
}

bool ReportDesigner::deleteBand()
{
    ReportBand *band = m_canvas->currentBand();
    if (!band)
        return false;
    // Cleared first so that no selection points into the removed band.
    m_canvas->clearSelection();
    m_doc->push(new RemoveBandCommand(*m_doc, band));
    return true;
}

bool ReportDesigner::moveBand(int by)
{
    ReportBand *band = m_canvas->currentBand();
    const ReportPage *page = m_canvas->page();
    if (!band || !page)
        return false;
    const int from = m_doc->bandIndex(band);
    // by is -1 for up and 1 for down; a move past either end does nothing.
    const int to = from + by;
    if (to < 0 || to >= static_cast<int>(page->bands.size()))
        return false;
    m_doc->push(new MoveBandCommand(*m_doc, band, to));
    // The moved band stays selected.
    m_canvas->selectBand(band);
    return true;
}

void ReportDesigner::editObject(ReportObject *object)
{
    if (!object)
        return;
    // A double-click opens the expression editor for the text of a text object or the field of a
    // picture. The property editor finds the section by the property id.
    if (object->kind() == ReportObject::Kind::Text)
        m_properties->editExpression(QStringLiteral("text.text"));
    else if (object->kind() == ReportObject::Kind::Picture)
        m_properties->editExpression(QStringLiteral("picture.field"));
}

// ------------------------------------------------------------------ closing

bool ReportDesigner::mayClose()
{
    // Nothing to ask when the report is unchanged or saving is banned.
    if (!m_doc->isModified() || m_bans.testFlag(DesignerBan::Save))
        return true;
    // Answering no closes without saving. Answering yes closes only if the save succeeds.
    if (!prompter().question(QStringLiteral("The report has been changed. Save the changes?")))
        return true;
    return save();
}

void ReportDesigner::reject()
{
    // m_closing lets the second pass through without asking again: a close event reaches reject
    // through QDialog::closeEvent.
    if (m_closing || mayClose()) {
        m_closing = true;
        QDialog::reject();
    }
}

void ReportDesigner::closeEvent(QCloseEvent *event)
{
    if (m_closing || mayClose()) {
        m_closing = true;
        QDialog::closeEvent(event);
    } else {
        // A failed save keeps the dialog open.
        event->ignore();
    }
}

void installReportDesigner()
{
    // The player opens this dialog on its own document, data sources and bans.
    ReportPlayer::setDesignerHandler([](ReportPlayer &player, DesignerBans bans,
                                        const ReportPlayer::DesignerSaveHandler &onSave) {
        ReportDesigner designer(player.document(), player.dataSources(), bans);
        if (onSave) {
            // Saving hands the bytes to the player's handler. When the handler accepts them, the
            // player's document becomes the designer's layout, so the player then runs what was
            // saved.
            designer.setSaveHandler([&player, &designer, &onSave](const QByteArray &bytes) {
                if (!onSave(bytes))
                    return false;
                player.document() = designer.layout();
                return true;
            });
        }
        // Modal; without an onSave handler, saving writes a file instead.
        designer.exec();
    });
}

} // namespace kx
