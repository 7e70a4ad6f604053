#pragma once

#include <QMainWindow>
#include <QPixmap>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace kx {

class Tfrmrptfilters;

// The main window. Its creation runs the start-up steps: settings, pictures, the data source,
// ConnectDatabase, the home page's information bars, and, when connected, the hooks that need
// the database.
class Tfrmfabrikxmain : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tfrmfabrikxmain(QWidget *parent = nullptr);
    ~Tfrmfabrikxmain() override;

    void setPopupForm(Tfrmrptfilters *form) { m_popupForm = form; }
    Tfrmrptfilters *popupForm() const { return m_popupForm; }

    bool connected() const { return m_connected; }

    // Controls named as the program knows them.
    QStackedWidget *pcMain = nullptr;      // 0 log-in page, 1 main page
    QStackedWidget *jvPageCtrl = nullptr;  // inner pages: 0 home
    QComboBox *cbDS = nullptr;
    QCheckBox *cbAutoLyt = nullptr;
    QPushButton *btnSaveSettings = nullptr;
    QListWidget *lbVersion = nullptr;
    QListWidget *lbSysInfo = nullptr;
    QComboBox *cbWebAddress = nullptr;
    QWidget *navigation = nullptr;
    QWidget *stepPanel = nullptr;

    // Handlers
    void cbDSPropertiesInitPopup();   // refills the list from *.FDB files of ApplicationFolder
    void btnSaveSettingsClick();
    void openWebAddress();            // the address box's button, double-click and Enter
    QString lastOpenedUrl() const { return m_lastUrl; }

    QPixmap loginPicture, step3Picture, step4Picture;

private:
    void buildUi();
    void runStartup();
    void loadPictures();
    void fillInformation();

    Tfrmrptfilters *m_popupForm = nullptr;
    bool m_connected = false;
    QString m_lastUrl;
};

} // namespace kx
