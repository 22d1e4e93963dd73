#pragma once

#include "support/modTextBox.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
namespace platform {
class ElasticPanel;
class TabStrip;
}  // namespace platform

// What the options dialog applies through the main window when the user chooses OK.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // The serial port: closed, then opened with the settings as they stand (not in demo mode).
    virtual void ClosePort() = 0;
    virtual void OpenPort() = 0;
    // The next line of the CSV log starts with a header.
    virtual void SetWriteCSVHeader(bool write) = 0;
    // The spreadsheet's sign-in token is dropped: the next post signs in again.
    virtual void ClearGoogleAuthToken() = 0;
};

// The modal dialog in which the user changes the program's settings: the serial port and demo
// mode, the start-up behaviour, the electricity price and CO2 rate (with defaults per state),
// and each output's switch, interval and account. It shows the settings as they stand when it
// is made; OK writes every control back into its setting, applies what needs applying at once
// and saves the settings it shows (demo mode is saved at exit); Cancel changes nothing.
//
// An entry that does not convert (a price that is no amount) leaves its setting as it was, and
// a list without a selection (its stored value is none of its entries) keeps the stored value.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog over Owner, shows it modally and unloads it when it closes.
    static void ShowOptions(QWidget* owner, OptionsHost& host);

    // A dialog loaded from the settings, not shown yet.
    frmOptions(QWidget* owner, OptionsHost& host);

private slots:
    void cboServiceState_Click();
    void cmdSetCSVFilename_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void BuildWindow();
    void Form_Load();
    // The run-at-startup entry as the setting says; a failure is told in a box.
    void ApplyRunAtStartup();
    // Puts a price and a CO2 rate into their boxes, each with the decimals it needs.
    void ShowRates(double mils, double co2perKWh);

    OptionsHost& host_;
    // The full path of the CSV file; the path box shows it shortened.
    QString keptPath_;
    // What the price and CO2 boxes were given: a box left as it was gives it back unrounded.
    modTextBox::ShownNumber shownMils_;
    modTextBox::ShownNumber shownCO2_;

    platform::TabStrip* tabOptions;
    std::array<platform::ElasticPanel*, 6> elaOptions;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // General
    QCheckBox* chkShowAtLaunch;
    QCheckBox* chkAutoUpdate;
    QCheckBox* chkRunAtStartup;
    QCheckBox* chkDemoMode;
    QComboBox* cboPortNum;
    QComboBox* cboBaudRate;
    QComboBox* cboParity;
    QComboBox* cboDataBits;
    QComboBox* cboStopBits;
    QComboBox* cboServiceState;
    QLineEdit* txtMils;
    QLineEdit* txtCO2;
    // CSV Log File
    QCheckBox* chkLogToCSV;
    QComboBox* cboCSVInterval;
    QLineEdit* txtCSVFilename;
    QPushButton* cmdSetCSVFilename;
    // Pachube
    QCheckBox* chkLogToPachube;
    QComboBox* cboPachubeInterval;
    QLineEdit* txtPachubeFeedURL;
    QLineEdit* txtPachubeAPIKey;
    // Google Doc
    QCheckBox* chkLogToGoogle;
    QComboBox* cboGoogleInterval;
    QLineEdit* txtGoogleDocName;
    QLineEdit* txtGoogleWorksheetName;
    QLineEdit* txtGoogleUsername;
    QLineEdit* txtGooglePassword;
    // Google PowerMeter
    QCheckBox* chkLogToPowerMeter;
    QComboBox* cboPowerMeterInterval;
    QLineEdit* txtPowerMeterAuthToken;
    QPushButton* cmdTestPowerMeter;
    // Twitter
    QCheckBox* chkLogToTwitter;
    QComboBox* cboTwitterInterval;
    QLineEdit* txtTwitterMessage;
    QCheckBox* chkAlarmsToTwitter;
    QLineEdit* txtTwitterAlarmMessage;
    QLineEdit* txtTwitterUsername;
    QLineEdit* txtTwitterPassword;
};
