#include "shell/tfrmfabrikxmain.h"

#include "app/startup.h"
#include "data/appglobals.h"
#include "data/prompter.h"
#include "data/tdm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kx {

Tfrmfabrikxmain::Tfrmfabrikxmain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmfabrikxmain"));
    buildUi();
    runStartup();
}

Tfrmfabrikxmain::~Tfrmfabrikxmain()
{
    settings::writeAutoLayout(cbAutoLyt->isChecked());
}

void Tfrmfabrikxmain::buildUi()
{
    setWindowTitle(QStringLiteral("Fabrion Kx - Home"));
    resize(1024, 720);
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    pcMain = new QStackedWidget(central);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    // Log-in page
    auto *login = new QLabel(pcMain);
    login->setObjectName(QStringLiteral("imgLogin"));
    login->setAlignment(Qt::AlignCenter);
    pcMain->addWidget(login);

    // Main page: navigation at the left, inner pages at the right
    auto *mainPage = new QWidget(pcMain);
    auto *mainLayout = new QHBoxLayout(mainPage);
    navigation = new QWidget(mainPage);
    navigation->setObjectName(QStringLiteral("nbMain"));
    navigation->setMinimumWidth(180);
    mainLayout->addWidget(navigation);
    jvPageCtrl = new QStackedWidget(mainPage);
    jvPageCtrl->setObjectName(QStringLiteral("jvPageCtrl"));
    mainLayout->addWidget(jvPageCtrl, 1);
    pcMain->addWidget(mainPage);

    auto *home = new QWidget(jvPageCtrl);
    home->setObjectName(QStringLiteral("tsHome"));
    auto *homeLayout = new QVBoxLayout(home);
    auto *header = new QLabel(QStringLiteral("<b>Fabrion Kx </b><br>Monitor your production flow "
                                             "and cost at your fingertips"),
                              home);
    homeLayout->addWidget(header);
    stepPanel = new QWidget(home);
    stepPanel->setObjectName(QStringLiteral("pnlSteps"));
    homeLayout->addWidget(stepPanel);

    auto *versionBox = new QGroupBox(QStringLiteral("Fabrion Kx Version Details"), home);
    auto *vl = new QVBoxLayout(versionBox);
    lbVersion = new QListWidget(versionBox);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    vl->addWidget(lbVersion);
    homeLayout->addWidget(versionBox);

    auto *sysBox = new QGroupBox(QStringLiteral("System Information"), home);
    sysBox->setToolTip(QStringLiteral("Show System Info of current machine"));
    auto *sl = new QVBoxLayout(sysBox);
    lbSysInfo = new QListWidget(sysBox);
    lbSysInfo->setObjectName(QStringLiteral("lbSysInfo"));
    sl->addWidget(lbSysInfo);
    homeLayout->addWidget(sysBox);

    auto *settingsBox = new QGroupBox(QStringLiteral("Settings"), home);
    auto *setl = new QVBoxLayout(settingsBox);
    setl->addWidget(new QLabel(QStringLiteral("Data Source"), settingsBox));
    cbDS = new QComboBox(settingsBox);
    cbDS->setObjectName(QStringLiteral("cbDS"));
    cbDS->setEditable(true);
    setl->addWidget(cbDS);
    setl->addWidget(new QLabel(QStringLiteral("A data source other than the default one can be "
                                              "given as the full path to a database file."),
                               settingsBox));
    btnSaveSettings = new QPushButton(QStringLiteral("Save"), settingsBox);
    btnSaveSettings->setObjectName(QStringLiteral("btnSaveSettings"));
    btnSaveSettings->setToolTip(QStringLiteral("Save changes  of settings"));
    connect(btnSaveSettings, &QPushButton::clicked, this, &Tfrmfabrikxmain::btnSaveSettingsClick);
    setl->addWidget(btnSaveSettings);
    setl->addWidget(new QLabel(QStringLiteral("Grid Layout"), settingsBox));
    cbAutoLyt = new QCheckBox(
        QStringLiteral("Always remember the layout of grids and auto load on startup"), settingsBox);
    cbAutoLyt->setObjectName(QStringLiteral("cbAutoLyt"));
    setl->addWidget(cbAutoLyt);
    homeLayout->addWidget(settingsBox);
    jvPageCtrl->addWidget(home);

    outer->addWidget(pcMain, 1);

    // Bottom panel: web address, Home, Log Off, Close
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Address"), central));
    cbWebAddress = new QComboBox(central);
    cbWebAddress->setObjectName(QStringLiteral("cbWebAddress"));
    cbWebAddress->setEditable(true);
    cbWebAddress->addItems(Startup::presetWebAddresses());
    cbWebAddress->setCurrentText(Startup::defaultWebAddress());
    cbWebAddress->setMinimumWidth(300);
    connect(cbWebAddress->lineEdit(), &QLineEdit::returnPressed, this,
            &Tfrmfabrikxmain::openWebAddress);
    bottom->addWidget(cbWebAddress);
    auto *go = new QPushButton(QStringLiteral("Go"), central);
    connect(go, &QPushButton::clicked, this, &Tfrmfabrikxmain::openWebAddress);
    bottom->addWidget(go);
    bottom->addStretch(1);
    auto *closeBtn = new QPushButton(QStringLiteral("Close"), central);
    connect(closeBtn, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(closeBtn);
    outer->addLayout(bottom);
    setCentralWidget(central);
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
            prompter().error(QStringLiteral("%1: %2").arg(QString::fromLatin1(p.file),
                                                          reader.errorString()));
            return;
        }
        *p.target = QPixmap::fromImage(img);
    }
    if (auto *login = qobject_cast<QLabel *>(pcMain->widget(0)))
        login->setPixmap(loginPicture);
}

void Tfrmfabrikxmain::runStartup()
{
    pcMain->setCurrentIndex(0);
    loadPictures();
    cbDS->setCurrentText(settings::readDataSource());
    cbAutoLyt->setChecked(settings::readAutoLayout());
    jvPageCtrl->setCurrentIndex(0);
    const QString path = Startup::resolveDataSource();
    cbDS->setCurrentText(path);
    m_connected = Startup::connect(path);
    fillInformation();
    navigation->setEnabled(m_connected);
    stepPanel->setEnabled(m_connected);
    dm()->applyDisplayFormats();
}

void Tfrmfabrikxmain::fillInformation()
{
    lbVersion->clear();
    lbVersion->addItems(Startup::versionLines());
    lbSysInfo->clear();
    lbSysInfo->addItems(Startup::systemInfoLines());
}

void Tfrmfabrikxmain::cbDSPropertiesInitPopup()
{
    const QString text = cbDS->currentText();
    cbDS->clear();
    cbDS->addItems(Startup::dataSourceChoices());
    cbDS->setCurrentText(text);
}

void Tfrmfabrikxmain::btnSaveSettingsClick()
{
    prompter().information(Startup::saveDataSource(cbDS->currentText()));
}

void Tfrmfabrikxmain::openWebAddress()
{
    m_lastUrl = Startup::webAddress(cbWebAddress->currentText());
    if (qEnvironmentVariableIsEmpty("KX_NO_BROWSER"))
        QDesktopServices::openUrl(QUrl(m_lastUrl));
}

} // namespace kx
