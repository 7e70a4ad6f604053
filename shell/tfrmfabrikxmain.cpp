#include "shell/tfrmfabrikxmain.h"

#include "app/startup.h"
#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "shell/keystatepanel.h"
#include "shell/navigationpane.h"
#include "shell/pagestack.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

Tfrmfabrikxmain::Tfrmfabrikxmain(ViewModuleRegistry &modules, QWidget *parent)
    : QMainWindow(parent)
    , m_modules(modules)
{
    setObjectName(QStringLiteral("frmfabrikxmain"));
    buildUi();
    runStartup();
    // Every new widget asks to be styled from the event loop. A widget is styled anyway when it
    // first shows, so the main page behind the log-in page, the menus and the rest wait till then
    // and the log-in page comes up without them.
    for (QWidget *w : findChildren<QWidget *>())
        QCoreApplication::removePostedEvents(w, QEvent::PolishRequest);
}

Tfrmfabrikxmain::~Tfrmfabrikxmain()
{
    // The way out: the focused grid's layout (when the option is ticked), the report data
    // sources, and the option itself.
    storeFocusedLayout();
    for (ViewModule *m : m_modules.modules())
        m->closing(*this);
    qApp->removeEventFilter(keyState);
    for (Dataset *ds : std::as_const(m_claimed))
        if (ds)
            ds->release(this);
    settings::writeAutoLayout(cbAutoLyt->isChecked());
}

void Tfrmfabrikxmain::buildUi()
{
    setWindowTitle(QStringLiteral("Fabrion Kx - Home"));
    resize(1100, 760);
    setMinimumSize(800, 560);
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    pcMain = new PageStack(central);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    outer->addWidget(pcMain, 1);
    // Every widget is made with its final parent: moving a styled subtree to another parent
    // works out its style again for each widget in it.
    buildLoginPage();
    buildMainPage();
    buildBottomPanel(central);
    outer->addWidget(pnlBottom);
    setCentralWidget(central);
    buildMenus();
}

void Tfrmfabrikxmain::buildMainPage()
{
    tsMainPage = new QWidget(pcMain);
    tsMainPage->setObjectName(QStringLiteral("tsMainPage"));
    auto *layout = new QHBoxLayout(tsMainPage);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, tsMainPage);
    splitter->setObjectName(QStringLiteral("splNavigation"));
    // The splitter takes its children as they are made and works out the sizes of those it
    // has at each one: the panes are filled once both are in.
    navigation = new NavigationPane(splitter);
    jvPageCtrl = new PageStack(splitter);
    jvPageCtrl->setObjectName(QStringLiteral("jvPageCtrl"));
    buildNavigation();
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 880});
    layout->addWidget(splitter);
    pcMain->addWidget(tsMainPage);

    buildHomePage();
    buildListPage();
}

void Tfrmfabrikxmain::loadPictures()
{
    struct Pic
    {
        const char *file;
        QPixmap *target;
    };
    const Pic pics[] = {{"main.jpg", &loginPicture},
                        {"wostep3.jpg", &step3Picture},
                        {"wostep4.jpg", &step4Picture}};
    for (const Pic &p : pics) {
        QImageReader reader(applicationFolder() + QString::fromLatin1(p.file));
        const QImage img = reader.read();
        if (img.isNull()) {
            // The first picture that cannot be loaded is reported; the rest are not tried.
            prompter().error(
                QStringLiteral("%1: %2").arg(QString::fromLatin1(p.file), reader.errorString()));
            break;
        }
        *p.target = QPixmap::fromImage(img);
    }
    imgLogin->setPixmap(loginPicture);
    imgLogin->resize(loginPicture.isNull() ? QSize(640, 400) : loginPicture.size());
    if (!step3Picture.isNull())
        imgStep[2]->setIcon(step3Picture);
    if (!step4Picture.isNull())
        imgStep[3]->setIcon(step4Picture);
    placeLoginBoxes();
}

void Tfrmfabrikxmain::runStartup()
{
    pcMain->setCurrentIndex(0);
    navigation->setCurrentPage(0);
    loadPictures();
    cbDS->setCurrentText(settings::readDataSource());
    cbAutoLyt->setChecked(settings::readAutoLayout());
    jvPageCtrl->setCurrentIndex(0);
    const QString path = Startup::resolveDataSource();
    cbDS->setCurrentText(path);
    m_connected = Startup::connect(path);
    fillInformation();
    if (m_connected) {
        for (ViewModule *m : m_modules.modules())
            m->connected(*this);
    } else {
        navigation->setEnabled(false);
        stepPanel->setEnabled(false);
    }
    dm()->applyDisplayFormats();
    showFolderInStatus();
    applyRules();
}

void Tfrmfabrikxmain::fillInformation()
{
    lbVersion->clear();
    lbVersion->addItems(Startup::versionLines());
    lbSysInfo->clear();
    lbSysInfo->addItems(Startup::systemInfoLines());
}

void Tfrmfabrikxmain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeBottomButtons();
    placeLoginBoxes();
}

void Tfrmfabrikxmain::placeBottomButtons()
{
    // "Close" 30 pixels from the right edge, "Log Off" and "Home" each one button width and
    // 10 pixels further left.
    const int w = width();
    const int y = (pnlBottom->height() - btnClose->height()) / 2;
    btnClose->move(w - btnClose->width() - 30, y);
    btnLogOff->move(w - 2 * btnLogOff->width() - 40, y);
    btnHome->move(w - 3 * btnHome->width() - 50, y);
}

void Tfrmfabrikxmain::placeLoginBoxes()
{
    if (!tsLogPage || !imgLogin)
        return;
    // The picture is centred; the user ID box sits a quarter of the picture's height below its
    // top, 20 pixels inside its right edge; the password box 5 pixels below it; each label 5
    // pixels lower than its box, its right edge 15 pixels left of the box.
    const QSize page = tsLogPage->size();
    const QSize pic = imgLogin->size();
    imgLogin->move((page.width() - pic.width()) / 2, (page.height() - pic.height()) / 2);
    const QRect r = imgLogin->geometry();
    edUserId->move(r.right() + 1 - 20 - edUserId->width(), r.top() + r.height() / 4);
    edPassword->move(edUserId->x(), edUserId->y() + edUserId->height() + 5);
    lblUserId->move(edUserId->x() - 15 - lblUserId->width(), edUserId->y() + 5);
    lblPassword->move(edPassword->x() - 15 - lblPassword->width(), edPassword->y() + 5);
}

bool Tfrmfabrikxmain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tsLogPage && event->type() == QEvent::Resize)
        placeLoginBoxes();
    if (watched == pnlBottom && event->type() == QEvent::Resize)
        placeBottomButtons();
    if (cbWebAddress && watched == cbWebAddress->lineEdit()
        && event->type() == QEvent::MouseButtonDblClick)
        openWebAddress();
    if (event->type() == QEvent::Enter)
        if (auto *b = qobject_cast<QToolButton *>(watched); b && b->property("toolHint").isValid())
            toolButtonHovered(b);
    return QMainWindow::eventFilter(watched, event);
}

} // namespace kx
