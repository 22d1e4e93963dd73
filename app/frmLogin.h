#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The login prompt: asks for a user name and a password. The caller sets the caption and the
// stored values, shows it modally, reads Cancelled and, after OK, the two texts; the prompt
// itself validates and stores nothing.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // True when the prompt was left with Cancel (or Esc, or its close box); False after OK.
    bool Cancelled() const { return Cancelled_; }
    QString Password() const;
    void SetPassword(const QString& value);
    QString Username() const;
    void SetUsername(const QString& value);

    QLabel* lblLabels[2];
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    // Esc and the close box leave the prompt as Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Cancelled_ = false;
};
