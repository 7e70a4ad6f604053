#pragma once

#include "shell/editorrequest.h"
#include "shell/viewmodule.h"
#include "shell/viewrules.h"

#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace kx {

class Dataset;
class Grid;
class GridLevel;
class GridView;
class KeyStatePanel;
class NavigationPane;
class Tfrmrptfilters;
struct ViewDecl;

// The main window: log-in page and main page (navigation pane, home page, list page with the one
// grid, maintenance page), the bottom panel, the view catalogue, folders and view commands.
// Its creation runs the start-up steps. The code is split by area:
//   tfrmfabrikxmain.cpp            construction, start-up, closing, window geometry
//   tfrmfabrikxmain_login.cpp      log-in page, log-in, log-off, change password
//   tfrmfabrikxmain_home.cpp       home page, step-by-step shortcuts, settings, web address
//   tfrmfabrikxmain_navigation.cpp navigation pane, captions, Home / Close
//   tfrmfabrikxmain_views.cpp      list page, ShowView, focus changes and their rules
//   tfrmfabrikxmain_grid.cpp       the grid's levels for the catalogue, layouts
//   tfrmfabrikxmain_folders.cpp    folder button and send-to menu
//   tfrmfabrikxmain_commands.cpp   New, double-click, Refresh, detail-row menus
class Tfrmfabrikxmain : public QMainWindow
{
    Q_OBJECT
public:
    // The registry must outlive the window.
    explicit Tfrmfabrikxmain(ViewModuleRegistry &modules, QWidget *parent = nullptr);
    ~Tfrmfabrikxmain() override;

    ViewModuleRegistry &modules() const { return m_modules; }
    // The shown view's folder, focused level and rows, as modules see them.
    ViewState viewState() const;

    void setPopupForm(Tfrmrptfilters *form) { m_popupForm = form; }
    Tfrmrptfilters *popupForm() const { return m_popupForm; }
    bool connected() const { return m_connected; }

    // ---- Controls named as the program knows them
    QStackedWidget *pcMain = nullptr; // 0 log-in page (tsLogPage), 1 main page (tsMainPage)
    QWidget *tsLogPage = nullptr;
    QWidget *tsMainPage = nullptr;
    // 0 home (jvmainpage), 1 list (jvInvpage), then the modules' pages (maintenance) in the
    // order they were first shown
    QStackedWidget *jvPageCtrl = nullptr;
    QWidget *jvmainpage = nullptr;
    QWidget *jvInvpage = nullptr;
    NavigationPane *navigation = nullptr;

    // log-in page
    QLabel *imgLogin = nullptr;
    QLabel *lblUserId = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edUserId = nullptr;
    QLineEdit *edPassword = nullptr;
    QAction *edPasswordButton = nullptr; // the button at the right end of the password box

    // home page
    QWidget *stepPanel = nullptr;
    QToolButton *imgStep[4] = {nullptr, nullptr, nullptr, nullptr};
    QListWidget *lbVersion = nullptr;
    QListWidget *lbSysInfo = nullptr;
    QComboBox *cbDS = nullptr;
    QPushButton *btnSaveSettings = nullptr;
    QCheckBox *cbAutoLyt = nullptr;

    // list page
    QToolButton *tbNew = nullptr;
    QToolButton *tbSendTo = nullptr;
    QToolButton *tbRefresh = nullptr;
    QToolButton *tbColumns = nullptr;
    QToolButton *tbPrint = nullptr;
    QToolButton *tbDesign = nullptr;
    QToolButton *tbFolder = nullptr;
    Grid *cxCoreFunction = nullptr;
    QLabel *statusPanel[3] = {nullptr, nullptr, nullptr};
    QLabel *statusIcon[2] = {nullptr, nullptr}; // icons of panels 0 and 1
    KeyStatePanel *keyState = nullptr;

    // bottom panel
    QWidget *pnlBottom = nullptr;
    QComboBox *cbWebAddress = nullptr;
    QPushButton *btnHome = nullptr;
    QPushButton *btnLogOff = nullptr;
    QPushButton *btnClose = nullptr;

    // menus
    QMenu *pmFolder = nullptr;
    QAction *pmiFolder[4] = {nullptr, nullptr, nullptr, nullptr}; // by folder code 1..3
    QMenu *pmSendTo = nullptr;
    QAction *pmiSendTo = nullptr;
    QAction *pmiSendAllTo = nullptr;
    QAction *pmiSendToTarget[4] = {nullptr, nullptr, nullptr, nullptr};
    QAction *pmiSendAllToTarget[4] = {nullptr, nullptr, nullptr, nullptr};
    QAction *pmiEmptyRecycleBin = nullptr;
    QMenu *pmDetail = nullptr;
    QAction *pmiCreateFromSystem = nullptr;
    QAction *pmiCreateFromSelected = nullptr;
    QAction *pmiDeleteTitle = nullptr;
    QAction *pmiSetDefault = nullptr;
    QAction *pmiImportLayout = nullptr;
    QAction *pmiExportLayout = nullptr;
    QMenu *pmWOTran = nullptr;
    QAction *pmiWODelete = nullptr;
    QAction *pmiStartProcess = nullptr;
    QAction *pmiCloseProcess = nullptr;
    QMenu *pmiFinalize = nullptr;

    QPixmap loginPicture, step3Picture, step4Picture;

    // ---- Start-up and settings (home page)
    void cbDSPropertiesInitPopup(); // refills the list from *.FDB files of ApplicationFolder
    void btnSaveSettingsClick();
    void openWebAddress(); // the address box's button, double-click and Enter
    QString lastOpenedUrl() const { return m_lastUrl; }
    // Shown when no web browser could be started for the address.
    static QString browserFailedMessage(const QString &url)
    {
        return QStringLiteral("No web browser could be started to open %1.\r\nPlease make sure a "
                              "web browser is installed and set as the default one.")
            .arg(url);
    }
    void stepClick(int step); // home-page shortcuts 1 to 4
    // Entries of the "Finalize Process" submenu, one per end type except "In Process".
    void setFinalizeEntries(const QStringList &endTypes);
    // The page a module built for a navigation item without a view, once it was shown.
    QWidget *modulePage(int tag) const { return m_pages.value(tag, nullptr); }

    // ---- Log-in
    bool edPasswordButtonClick(); // the password box's button
    void edPasswordExit(); // leaving the password box after a change
    bool login(bool fromButton);
    void btnLogOffClick();
    void changePasswordClick(); // the "Change Password" item
    static QString accessDeniedMessage();

    // ---- Navigation and pages
    void navigationItemClick(int tag);
    void btnHomeClick();
    void btnCloseClick();
    QString statusText(int panel) const;

    // ---- Views
    // Switches the grid to a view of the catalogue and shows the list page; false (with the
    // invalid-tag message) for a tag outside the catalogue.
    bool ShowView(int tag);
    static QString invalidTagMessage();
    int currentViewTag() const { return m_viewTag; }
    int currentFolder() const { return m_folder; }
    const ViewDecl *currentView() const;
    FocusedLevel focusedLevel() const { return m_focus; }
    // The focused level changed (the grid's signal, or a test): recomputes the tool bar and the
    // editing rights, stores and loads layouts.
    void setFocusedLevel(int levelTag);
    const ViewRules &rules() const { return m_rules; }
    ContextMenu contextMenuOf(int levelTag) const;
    Dataset *datasetOfLevel(int levelTag) const;

    // ---- Tool bar
    void tbNewClick();
    void tbRefreshClick();
    void tbColumnsClick();
    void tbPrintClick();
    void tbDesignClick();
    void rowDoubleClick(); // double-click on the focused row of the current view
    void toolButtonHovered(QToolButton *button);

    // ---- Folders
    void pmiFolderClick(int folder);
    void pmSendToPopup();
    void pmiSendToClick(int target);
    void pmiSendAllToClick(int target);
    void pmiEmptyRecycleBinClick();

    // ---- Detail-row menus
    void pmDetailPopup();
    void pmiDeleteTitleClick();
    void pmWOTranPopup();
    void pmiWODeleteClick();

    // ---- Layouts
    void storeFocusedLayout(); // on closing
    GridView *levelView(int levelTag) const;
    GridLevel *focusedGridLevel() const;
    GridLevel *chartLevel() const; // the cost chart's level, once built
    int focusedDetailRowCount() const; // rows of the focused detail under its master row

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void buildLoginPage();
    void buildMainPage();
    void buildHomePage();
    void buildNavigation();
    void buildListPage();
    void buildBottomPanel(QWidget *parent);
    void buildMenus();
    void buildDetailMenus();
    void runStartup();
    void loadPictures();
    void fillInformation();
    void placeBottomButtons();
    void placeLoginBoxes();
    void setCaption(const QString &itemCaption);
    void updateHomeButton();
    void showFolderInStatus();
    // Panel 0 forgets the hint it shows (another view or page is shown: the hint was of the
    // one before).
    void clearStatusHint();
    void applyRules();
    void openDetailDatasets(const ViewDecl &view);
    void attachPopupPanels();
    EditorRequest editorRequest(int tag) const;
    void openEditor(int tag, const EditorRequest &request);
    void showModulePage(int tag, ViewModule &module);
    void fillCommandItems(QMenu *menu, ContextMenu kind);
    void runCommand(const QString &name, const QString &entry);
    void deleteFocusedDetailRow(bool rereadMaster);
    // grid side
    void createGrid();
    void updateFocus(int levelTag);
    void ensureGridLevels(const ViewDecl &view);
    void activateGridLevel(int tag);
    void applyRulesToGrid();
    void claimViewDatasets(const ViewDecl &view);
    void onGridFocusChanged(GridLevel *previous, GridLevel *current);

    ViewModuleRegistry &m_modules;
    QMap<int, QWidget *> m_pages;
    QList<QPointer<Dataset>> m_claimed; // the datasets the shown view is bound to
    QList<QAction *> m_addedCommandItems;
    Tfrmrptfilters *m_popupForm = nullptr;
    bool m_connected = false;
    QString m_lastUrl;
    int m_folder = DefaultFolder;
    int m_viewTag = 0;
    FocusedLevel m_focus;
    ViewRules m_rules;
    DetailMenuItems m_detailMenu;
};

} // namespace kx
