// Log-in page, log-in, log-off and the change-password item.
#include "shell/tfrmfabrikxmain.h"

#include "data/appglobals.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "shell/navigationpane.h"
#include "shell/shellicons.h"
#include "shell/tfrmchangepass.h"
#include "shell/uppercaseedit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace kx {

// Fixed text that login shows on every failed attempt.
QString Tfrmfabrikxmain::accessDeniedMessage()
{
    return QStringLiteral("Access denied. Please enter a valid User ID and Password.");
}

// Builds page 0 of pcMain. login switches to index 1 on success, and btnLogOffClick returns to 0.
// edPasswordExit acts only while index 0 is current.
void Tfrmfabrikxmain::buildLoginPage()
{
    tsLogPage = new QWidget(pcMain);
    tsLogPage->setObjectName(QStringLiteral("tsLogPage"));
    tsLogPage->setAutoFillBackground(true);
    QPalette pal = tsLogPage->palette();
    // The Window colour only paints because autoFillBackground is on; the labels are styled white
    // to show against it.
    pal.setColor(QPalette::Window, QColor(0x1d, 0x3a, 0x5f));
    tsLogPage->setPalette(pal);
    tsLogPage->installEventFilter(this);

    // Absolute placement: the boxes follow the picture (placeLoginBoxes).
    imgLogin = new QLabel(tsLogPage);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->setScaledContents(false);

    const auto label = [this](const QString &text, const QString &name) {
        auto *l = new QLabel(text, tsLogPage);
        l->setObjectName(name);
        l->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        l->adjustSize();
        return l;
    };
    lblUserId = label(QStringLiteral("User ID"), QStringLiteral("lblUserId"));
    lblPassword = label(QStringLiteral("Password"), QStringLiteral("lblPassword"));

    edUserId = makeUpperCaseEdit(tsLogPage, QStringLiteral("edUserId"), 10);
    edUserId->resize(180, 26);
    edPassword = makePasswordEdit(tsLogPage, QStringLiteral("edPassword"));
    edPassword->resize(180, 26);
    // The trailing action in the password box serves as the log-in button.
    edPasswordButton = edPassword->addAction(shellIcon(QStringLiteral("password"), 18),
                                             QLineEdit::TrailingPosition);
    edPasswordButton->setObjectName(QStringLiteral("edPasswordButton"));
    edPasswordButton->setToolTip(QStringLiteral("Log In"));
    connect(edPasswordButton, &QAction::triggered, this, [this] { edPasswordButtonClick(); });
    moveToNextOnEnter(edUserId, edPassword);
    // Enter in the password box or moving the focus away after a change logs in.
    connect(edPassword, &QLineEdit::editingFinished, this, &Tfrmfabrikxmain::edPasswordExit);
    setTabOrder(edUserId, edPassword);

    pcMain->addWidget(tsLogPage);
}

// The modified flag is cleared before login, so edPasswordExit, which needs the flag, cannot start
// a second attempt for the same text.
bool Tfrmfabrikxmain::edPasswordButtonClick()
{
    edPassword->setModified(false);
    return login(true);
}

void Tfrmfabrikxmain::edPasswordExit()
{
    // editingFinished fires on Enter and on focus loss. This runs only after a change, and only
    // while the log-in page is current, so leaving the box after a successful log-in does not try
    // again.
    if (!edPassword->isModified() || pcMain->currentIndex() != 0)
        return;
    edPassword->setModified(false);
    login(false);
}

// Checks the pair through dm()->ValidateUser. The password box is emptied in both cases, so no
// password stays on screen. Returns whether the pair was accepted.
bool Tfrmfabrikxmain::login(bool fromButton)
{
    const bool valid = dm()->ValidateUser(edUserId->text(), edPassword->text());
    if (valid) {
        pcMain->setCurrentIndex(1);
        btnLogOff->show();
        session().currentUserId = edUserId->text();
    } else {
        // From the box this is its validation error: shown the same way, the focus stays.
        prompter().error(accessDeniedMessage());
        if (!fromButton)
            edPassword->setFocus();
    }
    edPassword->clear();
    edPassword->setModified(false);
    // Recomputed on every attempt, failed ones too: item 70 shows only when the session's user
    // level is 9.
    navigation->setItemVisible(70, session().currentUserLevel == 9);
    updateHomeButton();
    return valid;
}

// Sets jvPageCtrl back to page 0 first, so the next log-in lands on the home page rather than the
// last list or module page.
void Tfrmfabrikxmain::btnLogOffClick()
{
    jvPageCtrl->setCurrentIndex(0);
    btnHome->hide();
    pcMain->setCurrentIndex(0);
    btnLogOff->hide();
    setWindowTitle(QStringLiteral("Fabrion Kx - Home"));
    edUserId->setFocus();
    // The ID typed next replaces the one still standing in the box.
    edUserId->selectAll();
}

void Tfrmfabrikxmain::changePasswordClick()
{
    TfrmChangePass::execute(this);
}

} // namespace kx
