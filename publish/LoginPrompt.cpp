/*
 * Shows the modal login window and reports how it ended; the caller's texts change only after OK,
 * so a cancelled prompt leaves them as they were.
 */
#include "LoginPrompt.h"

#include "app/frmLogin.h"

namespace LoginPrompt {

int32_t PromptLogin(QWidget* owner, const QString& caption, QString& username, QString& password,
                    bool silent) {
    if (silent) return Cancelled;
    frmLogin login(owner);
    login.setWindowTitle(caption);
    login.SetUsername(username);
    login.SetPassword(password);
    login.exec();
    if (login.Cancelled()) return Cancelled;
    username = login.Username();
    password = login.Password();
    return Confirmed;
}

}  // namespace LoginPrompt
