/*
 * Runs a small modal prompt whose two line edits are the only place the user name and password are
 * held. The caller fills them before showing it, because showEvent chooses the focus by which box
 * is empty. OK clears the cancelled flag and accepts, while Cancel, Esc and the close box all meet
 * in reject, which sets it.
 */
#include "frmLogin.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // An asterisk for every character, whatever the style's own password character.
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    const QString labels[2] = {QStringLiteral("&User Name:"), QStringLiteral("&Password:")};
    // Same order as the labels: the buddy makes Alt+U and Alt+P jump to the matching box.
    QLineEdit* const buddies[2] = {txtUserName, txtPassword};
    auto* fields = new QFormLayout;
    for (int i = 0; i < 2; ++i) {
        lblLabels[i] = new QLabel(labels[i], this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        lblLabels[i]->setBuddy(buddies[i]);
        fields->addRow(lblLabels[i], buddies[i]);
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter in either text box acts as OK.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog

    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

QString frmLogin::Password() const {
    return txtPassword->text();
}
void frmLogin::SetPassword(const QString& value) {
    txtPassword->setText(value);
}
QString frmLogin::Username() const {
    return txtUserName->text();
}
void frmLogin::SetUsername(const QString& value) {
    txtUserName->setText(value);
}

// Both buttons end the modal showing and hide the prompt; the caller unloads it.
void frmLogin::cmdOK_Click() {
    // Cleared explicitly, since the same prompt may be shown again after a Cancel.
    Cancelled_ = false;
    accept();
}

void frmLogin::cmdCancel_Click() {
    // Calls the override below, so the flag is set in one place.
    reject();
}

void frmLogin::reject() {
    // Set before the base call, which emits the signals and ends exec, so whoever reacts to them
    // already reads the right value.
    Cancelled_ = true;
    QDialog::reject();
}

// The first empty box gets the focus; with both filled in, the user name's, the first in the
// tab order.
void frmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With a stored user name and no password both tests fail and the password box gets the focus.
    if (txtUserName->text().isEmpty() || !txtPassword->text().isEmpty())
        txtUserName->setFocus();
    else
        txtPassword->setFocus();
}
