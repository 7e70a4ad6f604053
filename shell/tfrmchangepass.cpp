/*
 * Builds a modal dialog with old- and new-password boxes and Change and Cancel buttons. Change
 * passes both texts and the session's current user id to dm()->ChangePassword, shows the denied
 * message on a refusal, and closes the dialog. Cancel rejects the dialog. execute creates the
 * dialog on the stack and blocks in exec() until it closes.
 */
#include "shell/tfrmchangepass.h"

#include "data/appglobals.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "shell/uppercaseedit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx {

TfrmChangePass::TfrmChangePass(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePass"));
    setWindowTitle(QStringLiteral("Change Password"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Change Password"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold; color: #1d4f8f;"));
    layout->addWidget(title);

    auto *form = new QFormLayout;
    edOldPass = makePasswordEdit(this, QStringLiteral("edOldPass"));
    edNewPass = makePasswordEdit(this, QStringLiteral("edNewPass"));
    form->addRow(QStringLiteral("Old Password"), edOldPass);
    form->addRow(QStringLiteral("New Password"), edNewPass);
    layout->addLayout(form);
    moveToNextOnEnter(edOldPass, edNewPass);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnChange = new QPushButton(QStringLiteral("Change"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnChange->setToolTip(QStringLiteral("Ok to change"));
    // Neither button is auto-default, so giving one of them focus does not make it the button that
    // Enter presses.
    btnChange->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Cancel and exit"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnChange);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The lambda drops both the clicked flag and the returned result. Callers that need the result
    // call btnChangeClick directly.
    connect(btnChange, &QPushButton::clicked, this, [this] { btnChangeClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmChangePass::btnCancelClick);
}

QString TfrmChangePass::deniedMessage()
{
    return QStringLiteral(
        "Change password denied. Please enter a valid old password and try again.");
}

bool TfrmChangePass::btnChangeClick()
{
    const bool changed
        = dm()->ChangePassword(session().currentUserId, edOldPass->text(), edNewPass->text());
    if (!changed)
        prompter().error(deniedMessage());
    // Accepts even after a refusal, so exec() reports Accepted in both cases and only the return
    // value tells them apart.
    accept();
    return changed;
}

void TfrmChangePass::btnCancelClick()
{
    reject();
}

void TfrmChangePass::execute(QWidget *owner)
{
    TfrmChangePass dlg(owner);
    // The result of exec() is not used, and the dialog is destroyed when execute returns.
    dlg.exec();
}

} // namespace kx
