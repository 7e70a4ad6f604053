#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kx {

// The change-password window: old and new password (upper case, at most 20 characters, shown
// as "*"). "Change" calls ChangePassword for CurrentUserId and closes; "Cancel" closes.
class TfrmChangePass : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChangePass(QWidget *parent = nullptr);

    QLineEdit *edOldPass = nullptr;
    QLineEdit *edNewPass = nullptr;
    QPushButton *btnChange = nullptr;
    QPushButton *btnCancel = nullptr;

    // "Change": returns whether the password was changed. A refusal shows
    // "Change password denied. Please enter a valid old password and try again.".
    bool btnChangeClick();
    void btnCancelClick();
    static QString deniedMessage();

    // Shows the window modally (one line around the handlers above).
    static void execute(QWidget *owner);
};

} // namespace kx
