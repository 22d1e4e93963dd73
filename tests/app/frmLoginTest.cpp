/*
 * Checks the login prompt frmLogin: its designed controls, where the focus starts, and what it
 * reports after being left. Values go in through the setters or as simulated keystrokes, and are
 * read back through Username, Password and Cancelled once the modal call has returned. Tests of
 * layout and focus merely show the prompt, while those of its result run it through ShowModal.
 */
#include "app/frmLogin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Login, DesignedControls) {
    frmLogin login;
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Login"));
    EXPECT_EQ(login.lblLabels[0]->text(), QStringLiteral("&User Name:"));
    EXPECT_EQ(login.lblLabels[0]->buddy(), login.txtUserName);
    EXPECT_EQ(login.lblLabels[1]->text(), QStringLiteral("&Password:"));
    EXPECT_EQ(login.lblLabels[1]->buddy(), login.txtPassword);
    EXPECT_EQ(login.findChild<QLineEdit*>(QStringLiteral("txtPassword")), login.txtPassword);
    EXPECT_EQ(login.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login.txtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                    login.txtPassword),
              '*');
    EXPECT_TRUE(login.cmdOK->isDefault());
    EXPECT_EQ(login.cmdCancel->text(), QStringLiteral("Cancel"));
    // Tab order: user name, password, OK, Cancel.
    login.show();
    login.txtUserName->setFocus();
    // Ends at the user name again, so the order must also wrap around. The casts give the list one
    // element type, which its deduction needs.
    for (QWidget* next :
         {static_cast<QWidget*>(login.txtPassword), static_cast<QWidget*>(login.cmdOK),
          static_cast<QWidget*>(login.cmdCancel), static_cast<QWidget*>(login.txtUserName)}) {
        QTest::keyClick(login.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(login.focusWidget(), next) << next->objectName().toStdString();
    }
}

TEST(Login, FocusGoesToTheFirstEmptyBox) {
    struct Case {
        const char* user;
        const char* password;
        bool focusOnPassword;
    };
    // Only a filled user name with an empty password moves the focus to the password; with both
    // filled it stays on the user name.
    for (const Case& c : {Case{"", "", false}, Case{"bob", "", true}, Case{"", "secret", false},
                          Case{"bob", "secret", false}}) {
        frmLogin login;
        login.SetUsername(QString::fromLatin1(c.user));
        login.SetPassword(QString::fromLatin1(c.password));
        login.show();
        EXPECT_EQ(login.focusWidget(), c.focusOnPassword ? login.txtPassword : login.txtUserName)
            << c.user << "/" << c.password;
    }
}

// Shows the prompt modally as the callers do and runs Keys while it is open.
template <typename Keys>
void ShowModal(frmLogin& login, Keys keys) {
    // Queued before exec() and run by its event loop, so the prompt is already open when the keys
    // arrive. Capturing by reference works because exec() keeps this frame alive meanwhile.
    QTimer::singleShot(0, &login, [&] {
        keys();
        // If the keys did not close the prompt, exec() would never return; the failure is recorded
        // and the prompt ended by force.
        if (login.isVisible()) {
            ADD_FAILURE() << "still open";
            login.done(QDialog::Rejected);
        }
    });
    login.exec();
    EXPECT_FALSE(login.isVisible());
}

TEST(Login, EnterConfirmsTheTypedValues) {
    frmLogin login;
    login.setWindowTitle(QStringLiteral("Google Login"));
    login.SetUsername(QStringLiteral("old@example.com"));
    ShowModal(login, [&] {
        // Selects the preset name so that typing replaces it instead of adding to it.
        login.txtUserName->selectAll();
        QTest::keyClicks(login.txtUserName, QStringLiteral("me@example.com"));
        QTest::keyClicks(login.txtPassword, QStringLiteral("pa55"));
        // Return in a line edit triggers the dialog's default button, which is OK.
        QTest::keyClick(login.txtPassword, Qt::Key_Return);
    });
    EXPECT_FALSE(login.Cancelled());
    EXPECT_EQ(login.Username(), QStringLiteral("me@example.com"));
    EXPECT_EQ(login.Password(), QStringLiteral("pa55"));
}

TEST(Login, EscCancelAndTheCloseBoxCancel) {
    const std::function<void(frmLogin&)> leave[] = {
        [](frmLogin& l) { QTest::keyClick(l.txtUserName, Qt::Key_Escape); },
        [](frmLogin& l) { l.cmdCancel->click(); },
        [](frmLogin& l) { l.close(); },
    };
    for (const auto& how : leave) {
        frmLogin login;
        login.SetUsername(QStringLiteral("bob"));
        login.SetPassword(QStringLiteral("secret"));
        // Something is typed first, so that there is a change to abandon. Afterwards only the
        // Cancelled flag is checked, not the values.
        ShowModal(login, [&] {
            QTest::keyClicks(login.txtPassword, QStringLiteral("typed"));
            how(login);
        });
        EXPECT_TRUE(login.Cancelled());
    }
    // OK after an earlier Cancel of the same prompt counts as OK.
    frmLogin login;
    // Uses one object twice: the flag set by the first run must not survive the second.
    ShowModal(login, [&] { login.cmdCancel->click(); });
    ShowModal(login, [&] { login.cmdOK->click(); });
    EXPECT_FALSE(login.Cancelled());
}

}  // namespace
