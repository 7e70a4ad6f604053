// Home page: header, step-by-step shortcuts, version and system information, settings panel;
// the bottom panel with the web-address box.
#include "shell/tfrmfabrikxmain.h"

#include "app/startup.h"
#include "data/prompter.h"
#include "shell/shellicons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kx {

namespace {

// The drop-down of cbDS is refilled each time it opens.
class DataSourceBox : public QComboBox
{
public:
    // initPopup must hold a callable: it is moved into m_init and called with no check each time
    // the list opens.
    DataSourceBox(QWidget *parent, std::function<void()> initPopup)
        : QComboBox(parent)
        , m_init(std::move(initPopup))
    { }
    // The refill runs before the base class opens the list, so the list shows the new items; run
    // after it, the list would show the old ones.
    void showPopup() override
    {
        m_init();
        QComboBox::showPopup();
    }

private:
    // Refill callback; for cbDS it is cbDSPropertiesInitPopup.
    std::function<void()> m_init;
};

// Makes a list that only displays text in the info boxes: no frame, no focus and no selection. The
// object name is what the page's #lbVersion and #lbSysInfo style rules match, so it must stay as
// passed.
QListWidget *infoList(QWidget *parent, const QString &name)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::NoFrame);
    l->setFocusPolicy(Qt::NoFocus);
    l->setSelectionMode(QAbstractItemView::NoSelection);
    l->setWordWrap(true);
    // With word wrap on and no horizontal scroll bar, long entries wrap to the box's width instead
    // of scrolling sideways.
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return l;
}

} // namespace

// Builds page 0 of jvPageCtrl, the page that btnHomeClick and btnLogOffClick return to. The step
// buttons, the two info lists, cbDS, btnSaveSettings and cbAutoLyt are kept in members for the
// rest of the form.
void Tfrmfabrikxmain::buildHomePage()
{
    jvmainpage = new QWidget(jvPageCtrl);
    jvmainpage->setObjectName(QStringLiteral("jvmainpage"));
    // One style sheet for the page: a sheet of a widget's own is worked out as it is set,
    // the page's when the page first shows.
    jvmainpage->setStyleSheet(QStringLiteral(
        "#jvmainpage { background: #f4f8fd; }"
        "QGroupBox { font-weight: bold; color: #1d4f8f; border: 1px solid #c4d6ec;"
        "  border-radius: 6px; margin-top: 10px; padding-top: 6px; background: white; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
        "#wzHeader { background: white; border-bottom: 3px solid #ffc23d; padding: 10px; }"
        "#lbVersion, #lbVersion *, #lbSysInfo, #lbSysInfo * { background: transparent;"
        "  color: #12325c; }"
        "#lblDataSourceNote { color: #4a5d73; font-weight: normal; }"));
    // Without WA_StyledBackground a plain QWidget does not paint the #jvmainpage background rule.
    jvmainpage->setAttribute(Qt::WA_StyledBackground);
    // The first page of the stack is shown as it is added, which lays out what it holds: added
    // while empty, it is laid out when the main page first shows.
    jvPageCtrl->addWidget(jvmainpage);
    auto *layout = new QVBoxLayout(jvmainpage);

    auto *header = new QLabel(jvmainpage);
    header->setObjectName(QStringLiteral("wzHeader"));
    header->setText(QStringLiteral("<span style='font-size:18pt; font-weight:bold; "
                                   "color:#1d4f8f'>Fabrion Kx </span><br><span style='color:"
                                   "#4a5d73'>Monitor your production flow and cost at your "
                                   "fingertips</span>"));
    layout->addWidget(header);

    stepPanel = new QGroupBox(QStringLiteral("Fabrion Kx - Step By Step Wizard"), jvmainpage);
    stepPanel->setObjectName(QStringLiteral("pnlSteps"));
    auto *steps = new QHBoxLayout(stepPanel);
    // Hints and texts are indexed by position 0–3. The first hint is empty, so the log-in button
    // gets no tool tip.
    const char *stepHints[] = {"", "Click here to setup My Company Details",
                               "Click here to create Work Order", "Click here to print Work Order"};
    const char *stepTexts[]
        = {"1. Log In", "2. My Company", "3. New Work Order", "4. Print Work Order"};
    // The count 4 must match both arrays and the size of imgStep.
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(stepPanel);
        b->setObjectName(QStringLiteral("imgStep%1").arg(i + 1));
        b->setText(QString::fromLatin1(stepTexts[i]));
        b->setToolTip(QString::fromLatin1(stepHints[i]));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(120, 80));
        b->setAutoRaise(true);
        // Only the first button gets the user icon; the other three share the company icon.
        b->setIcon(shellIcon(i == 0 ? QStringLiteral("user") : QStringLiteral("company"), 80));
        // Only steps 2–4 get the hand cursor. Step 1 still emits clicked, but stepClick does
        // nothing for 1.
        if (i > 0)
            b->setCursor(Qt::PointingHandCursor);
        // i is captured by value, so button i calls stepClick(i + 1). For example, the left-most
        // button sends 1 and the right-most sends 4.
        connect(b, &QToolButton::clicked, this, [this, i] { stepClick(i + 1); });
        steps->addWidget(b);
        imgStep[i] = b;
    }
    layout->addWidget(stepPanel);

    auto *info = new QHBoxLayout;
    auto *versionBox = new QGroupBox(QStringLiteral("Fabrion Kx Version Details"), jvmainpage);
    auto *vl = new QVBoxLayout(versionBox);
    lbVersion = infoList(versionBox, QStringLiteral("lbVersion"));
    vl->addWidget(lbVersion);
    // The version and system boxes each get stretch 1, so they split the row's width equally.
    info->addWidget(versionBox, 1);
    auto *sysBox = new QGroupBox(QStringLiteral("System Information"), jvmainpage);
    sysBox->setToolTip(QStringLiteral("Show System Info of current machine"));
    auto *sl = new QVBoxLayout(sysBox);
    lbSysInfo = infoList(sysBox, QStringLiteral("lbSysInfo"));
    sl->addWidget(lbSysInfo);
    info->addWidget(sysBox, 1);
    // Stretch 1 gives the info row all spare page height; the header, steps and settings keep
    // their own sizes.
    layout->addLayout(info, 1);

    auto *settingsBox = new QGroupBox(QStringLiteral("Settings"), jvmainpage);
    auto *grid = new QGridLayout(settingsBox);
    grid->addWidget(new QLabel(QStringLiteral("Data Source"), settingsBox), 0, 0);
    // Every time cbDS opens, its items are rebuilt from Startup::dataSourceChoices, and the typed
    // text is kept.
    cbDS = new DataSourceBox(settingsBox, [this] { cbDSPropertiesInitPopup(); });
    cbDS->setObjectName(QStringLiteral("cbDS"));
    // Editable, so that a full database path can be typed, as the note below says.
    cbDS->setEditable(true);
    grid->addWidget(cbDS, 0, 1);
    btnSaveSettings = new QPushButton(QStringLiteral("Save"), settingsBox);
    btnSaveSettings->setObjectName(QStringLiteral("btnSaveSettings"));
    btnSaveSettings->setToolTip(QStringLiteral("Save changes  of settings"));
    connect(btnSaveSettings, &QPushButton::clicked, this, &Tfrmfabrikxmain::btnSaveSettingsClick);
    grid->addWidget(btnSaveSettings, 0, 2);
    auto *note = new QLabel(QStringLiteral("A data source other than the default one can be "
                                           "given as the full path to a database file."),
                            settingsBox);
    note->setObjectName(QStringLiteral("lblDataSourceNote"));
    // The note spans columns 1 and 2, under both the box and Save.
    grid->addWidget(note, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Grid Layout"), settingsBox), 2, 0);
    cbAutoLyt = new QCheckBox(
        QStringLiteral("Always remember the layout of grids and auto load on startup"),
        settingsBox);
    cbAutoLyt->setObjectName(QStringLiteral("cbAutoLyt"));
    grid->addWidget(cbAutoLyt, 2, 1, 1, 2);
    // Column 1 takes the spare width, so the data-source box and the check box grow with the
    // window.
    grid->setColumnStretch(1, 1);
    layout->addWidget(settingsBox);
}

// Builds the bottom strip without a layout, using fixed positions for the label, address box and
// Go. Home, Log Off and Close are parented and sized here but given no position. Events of the
// panel and of the address edit are passed through the form's eventFilter.
void Tfrmfabrikxmain::buildBottomPanel(QWidget *parent)
{
    pnlBottom = new QWidget(parent);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    // The address box and Go sit at y 9 and are 26 high, leaving 9 pixels below within the
    // 44-pixel strip (9 + 26 + 9 = 44).
    pnlBottom->setFixedHeight(44);
    pnlBottom->setAttribute(Qt::WA_StyledBackground);
    pnlBottom->setStyleSheet(QStringLiteral("#pnlBottom { background: #dbe8f6; "
                                            "border-top: 1px solid #a9c3e2; }"));
    pnlBottom->installEventFilter(this);
    auto *address = new QLabel(QStringLiteral("Address"), pnlBottom);
    address->move(10, 13);
    address->adjustSize();
    cbWebAddress = new QComboBox(pnlBottom);
    cbWebAddress->setObjectName(QStringLiteral("cbWebAddress"));
    cbWebAddress->setEditable(true);
    cbWebAddress->addItems(Startup::presetWebAddresses());
    // Because the box is editable, the default address does not need to be one of the presets.
    cbWebAddress->setCurrentText(Startup::defaultWebAddress());
    cbWebAddress->setGeometry(70, 9, 300, 26);
    // Enter in the edit and the Go button use the same slot.
    connect(cbWebAddress->lineEdit(), &QLineEdit::returnPressed, this,
            &Tfrmfabrikxmain::openWebAddress);
    cbWebAddress->lineEdit()->installEventFilter(this);
    auto *go = new QPushButton(QStringLiteral("Go"), pnlBottom);
    go->setObjectName(QStringLiteral("btnGo"));
    go->setGeometry(375, 9, 40, 26);
    connect(go, &QPushButton::clicked, this, &Tfrmfabrikxmain::openWebAddress);

    // Each button made here is parented to pnlBottom and sized 90×28, with no position set.
    const auto button = [this](const QString &text, const QString &name, const QString &hint) {
        auto *b = new QPushButton(text, pnlBottom);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->resize(90, 28);
        return b;
    };
    btnHome = button(QStringLiteral("Home"), QStringLiteral("btnHome"),
                     QStringLiteral("Back to main form"));
    btnLogOff = button(QStringLiteral("Log Off"), QStringLiteral("btnLogOff"),
                       QStringLiteral("Back to Log In form"));
    btnClose = button(QStringLiteral("Close"), QStringLiteral("btnClose"),
                      QStringLiteral("Close and exit"));
    // Home and Log Off start hidden. login shows Log Off on success, and updateHomeButton decides
    // Home's visibility.
    btnHome->hide();
    btnLogOff->hide();
    connect(btnHome, &QPushButton::clicked, this, &Tfrmfabrikxmain::btnHomeClick);
    connect(btnLogOff, &QPushButton::clicked, this, &Tfrmfabrikxmain::btnLogOffClick);
    connect(btnClose, &QPushButton::clicked, this, &Tfrmfabrikxmain::btnCloseClick);
}

// Reads the current text before clear(), which resets the current index, and sets it again after
// the refill. So opening the list never loses what the user typed, even a path that is not among
// the choices.
void Tfrmfabrikxmain::cbDSPropertiesInitPopup()
{
    const QString text = cbDS->currentText();
    cbDS->clear();
    cbDS->addItems(Startup::dataSourceChoices());
    cbDS->setCurrentText(text);
}

void Tfrmfabrikxmain::btnSaveSettingsClick()
{
    // The text returned by saveDataSource is shown as an information message; nothing here
    // branches on the outcome.
    prompter().information(Startup::saveDataSource(cbDS->currentText()));
}

// m_lastUrl is set before any attempt, so it holds the address even when opening fails. There are
// three paths. The environment flag always reports failure. Without xdg-open, QDesktopServices
// answers at once. Otherwise the opener runs in the background and any failure is reported later.
void Tfrmfabrikxmain::openWebAddress()
{
    m_lastUrl = Startup::webAddress(cbWebAddress->currentText());
    // The lambdas capture this local copy, so a later call that changes m_lastUrl does not change
    // the message of an earlier run.
    const QString url = m_lastUrl;
    // KX_NO_BROWSER: the machine counts as having no web browser (the tests run so).
    if (!qEnvironmentVariableIsEmpty("KX_NO_BROWSER")) {
        prompter().error(browserFailedMessage(url));
        return;
    }
    // findExecutable searches PATH and returns an empty string when xdg-open is not found.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // On this path, openUrl's return value is the only sign of failure.
        if (!QDesktopServices::openUrl(QUrl(url)))
            prompter().error(browserFailedMessage(url));
        return;
    }
    // The desktop's opener says only by its exit code that no browser could be started, and
    // with some browsers it runs until the browser is closed: it runs beside the program, which
    // reports a failure when it ends. The process is nobody's child, so that closing the
    // program neither waits for the browser nor ends it; the window's end drops the report.
    auto *process = new QProcess;
    const auto failed = [this, url] {
        prompter().error(browserFailedMessage(url));
    };
    // deleteLater frees the process once it has ended. Only a normal exit with a non-zero code,
    // for example 1, reports the failure; exit code 0 and a crash exit are freed without a
    // message.
    connect(process, &QProcess::finished, this,
            [process, failed](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                if (status == QProcess::NormalExit && code != 0)
                    failed();
            });
    // Only FailedToStart is handled here, because in that case finished is never emitted and the
    // process must be freed here. Other errors are left to the finished handler.
    connect(process, &QProcess::errorOccurred, this, [process, failed](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failed();
    });
    // The URL is passed as one argument with no shell in between, so spaces or special characters
    // in it are not split or interpreted.
    process->start(opener, {url});
}

// Maps the step buttons 2–4 to actions; step 1 and any other value do nothing. Steps 3 and 4 first
// switch to the work-order view, so that tbNewClick and tbPrintClick then act on that view;
// reversing the two calls would act on whatever view was shown before.
void Tfrmfabrikxmain::stepClick(int step)
{
    switch (step) {
    case 2:
        navigationItemClick(tagNumber(ViewTag::CompanyDetails));
        break;
    case 3:
        navigationItemClick(tagNumber(ViewTag::WorkOrders));
        tbNewClick();
        break;
    case 4:
        navigationItemClick(tagNumber(ViewTag::WorkOrders));
        tbPrintClick();
        break;
    default:
        break;
    }
}

} // namespace kx
