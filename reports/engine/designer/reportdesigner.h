#pragma once

#include "reports/engine/designerbans.h"
#include "reports/engine/reportdocument.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;

namespace kx {

class DataTree;
class DesignCanvas;
class DesignDocument;
class PropertyEditor;
class ReportDataSource;
class ReportPlayer;
struct PageSettings;

// The modal report designer. It works on its own copy of a layout over the report data sets it
// is given (by user name); every change is a command on an undo stack. Save writes the layout
// (without default values, compressed) and hands the bytes to the save handler, which stores
// them and says whether it did; without a handler Save writes a file. Preview runs the layout
// as it stands over the data sets. The bans disable what they name: their actions, the field
// drops and pastes they cover, and the properties they make read-only.
//
//   ReportDesigner designer(layout, sources, DesignerBan::NewReport | DesignerBan::LoadFromFile);
//   designer.setSaveHandler([&](const QByteArray &bytes) { return store(bytes); });
//   designer.exec();
//
// The program reaches it through ReportPlayer::designReport() once installReportDesigner()
// has run.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    using SaveHandler = std::function<bool(const QByteArray &layout)>;

    ReportDesigner(const ReportDocument &layout,
                   const QList<ReportDataSource *> &sources,
                   DesignerBans bans = {},
                   QWidget *parent = nullptr);
    ~ReportDesigner() override;

    void setSaveHandler(SaveHandler handler) { m_saveHandler = std::move(handler); }
    DesignerBans bans() const { return m_bans; }
    DesignDocument &document() { return *m_doc; }
    const ReportDocument &layout() const;

    DesignCanvas *canvas() const { return m_canvas; }
    PropertyEditor *propertyEditor() const { return m_properties; }
    DataTree *dataTree() const { return m_dataTree; }
    QTreeWidget *reportTree() const { return m_reportTree; }
    QTabBar *pageTabs() const { return m_pageTabs; }
    QStatusBar *statusBar() const { return m_statusBar; }

    // ---- what the actions do; false (or nullptr) when banned, cancelled or failed
    bool save();
    bool saveToFile();
    bool openFile();
    bool newReport();
    // The layout as it stands, run over the data sets; nullptr after showing why it failed.
    std::unique_ptr<ReportPlayer> preparePreview();
    bool preview();
    ReportPage *addPage();
    bool deletePage();
    bool pageSetup();
    bool applyPageSettings(const PageSettings &settings);
    bool editVariables();
    bool reportOptions();
    bool reportData();
    ReportBand *insertBand(BandType type);
    bool deleteBand();
    bool moveBand(int by);
    void editObject(ReportObject *object); // double click: its text or picture field

    // The actions a ban disables (for the ban's own test and for the tooltips).
    QList<QAction *> actionsBannedBy(DesignerBan ban) const;

    QAction *actNew = nullptr;
    QAction *actOpen = nullptr;
    QAction *actSave = nullptr;
    QAction *actSaveToFile = nullptr;
    QAction *actPreview = nullptr;
    QAction *actClose = nullptr;
    QAction *actUndo = nullptr;
    QAction *actRedo = nullptr;
    QAction *actCut = nullptr;
    QAction *actCopy = nullptr;
    QAction *actPaste = nullptr;
    QAction *actDelete = nullptr;
    QAction *actSelectAll = nullptr;
    QAction *actSelect = nullptr;
    QAction *actInsertText = nullptr;
    QAction *actInsertLine = nullptr;
    QAction *actInsertRect = nullptr;
    QAction *actInsertPicture = nullptr;
    QAction *actInsertBand = nullptr; // opens menuInsertBand
    QList<QAction *> bandTypeActions; // one per band type, in BandType order
    QAction *actDeleteBand = nullptr;
    QAction *actBandUp = nullptr;
    QAction *actBandDown = nullptr;
    QAction *actAlignLeft = nullptr;
    QAction *actAlignHCenter = nullptr;
    QAction *actAlignRight = nullptr;
    QAction *actAlignTop = nullptr;
    QAction *actAlignVCenter = nullptr;
    QAction *actAlignBottom = nullptr;
    QAction *actSameWidth = nullptr;
    QAction *actSameHeight = nullptr;
    QAction *actBringToFront = nullptr;
    QAction *actSendToBack = nullptr;
    QAction *actAddPage = nullptr;
    QAction *actDeletePage = nullptr;
    QAction *actPageSetup = nullptr;
    QAction *actVariables = nullptr;
    QAction *actReportOptions = nullptr;
    QAction *actReportData = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actZoomOut = nullptr;
    QAction *actShowGrid = nullptr;
    QAction *actSnapToGrid = nullptr;
    QMenu *menuInsertBand = nullptr;
    QComboBox *cbZoom = nullptr;
    QDoubleSpinBox *ceGrid = nullptr;

    // Closing: a changed report that may be saved asks first ("Save the changes?").
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createWidgets();
    void documentChanged();
    void selectionChanged();
    void updateActions();
    void updateTitle();
    void updatePageTabs();
    void updateProperties();
    void rebuildReportTree();
    void reportTreeClicked();
    bool mayClose();
    QAction *action(const QString &name, const QString &text, const QString &tip);
    void showStatus(const QString &text);

    std::unique_ptr<DesignDocument> m_doc;
    DesignerBans m_bans;
    SaveHandler m_saveHandler;
    DesignCanvas *m_canvas = nullptr;
    PropertyEditor *m_properties = nullptr;
    DataTree *m_dataTree = nullptr;
    QTreeWidget *m_reportTree = nullptr;
    QTabWidget *m_leftTabs = nullptr;
    QTabBar *m_pageTabs = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_position = nullptr;
    QActionGroup *m_tools = nullptr;
    QList<QToolBar *> m_toolBars;
    QList<QPair<QAction *, DesignerBans>> m_banned;
    QByteArray m_shownTargets; // what the property editor shows, to rebuild it only on change
    bool m_closing = false;
};

// Makes ReportPlayer::designReport() open this designer modally on the player's layout and
// data sources; a save hands the bytes to the program's save handler and, when it stored
// them, makes them the player's layout.
void installReportDesigner();

} // namespace kx
