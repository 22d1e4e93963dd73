#pragma once

#include "options/OptionsHost.h"
#include "support/modTextBox.h"

#include <QDialog>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedLayout;
struct ProgramSettings;
namespace platform {
class ElasticPanel;
class TabStrip;
}  // namespace platform

// The modal dialog in which the user changes the program's settings: the serial port and demo
// mode, the start-up behaviour, the electricity price and CO2 rate (with defaults per state),
// and each output's switch, interval and account. It shows the settings as they stand when it
// is made; OK writes every control back into its setting, applies what needs applying at once
// and saves the settings it shows (demo mode is saved at exit); Cancel changes nothing.
//
// OK saves all or nothing: when the store fails (another program holds it, the disk is full),
// a box says so, nothing is applied and the dialog stays open with the user's entries. It
// refuses, naming the box, a price or CO2 rate outside 0 to 1,000 per kWh and a text with a
// control character (which the boxes refuse as they are typed or pasted too). An entry that
// is no number at all (a price "abc") leaves its setting as it was, and a list without a
// selection (its stored value is none of its entries) keeps the stored value.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog over Owner, shows it modally and unloads it when it closes.
    static void ShowOptions(QWidget* owner, OptionsHost& host);

    // A dialog loaded from the settings, not shown yet.
    frmOptions(QWidget* owner, OptionsHost& host);

private slots:
    void tabOptions_Click();
    void cboServiceState_Click();
    void cmdSetCSVFilename_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    // What OK takes from the boxes it checks.
    struct Rates {
        double mils;
        double co2perKWh;
    };

    void BuildWindow();
    // Records the label that Box stands by, for the messages that name the box, and returns it.
    QString Labelled(QLineEdit* box, const char* label);
    void Form_Load();
    // The price and the rate, once every box holds what OK can take; nothing when an entry
    // was refused.
    std::optional<Rates> ReadEntries();
    // Tells the user that the entry in Box (named by its label) must meet Requirement, shows
    // its page and puts the user back into it.
    std::nullopt_t Refuse(QLineEdit& box, const QString& requirement);
    // The settings as they stand with every entry of the dialog written into them.
    ProgramSettings WriteEntries(const Rates& rates, bool demoMode) const;
    // Stores Next and sets the autostart entry as it says, as one unit; false, with the reason
    // told in a box, when nothing of it was kept. Notes gets what the store kept otherwise
    // than asked (a secret that could not be encrypted).
    bool Save(const ProgramSettings& next, QString& notes);
    // Puts Next in force and applies what changed with it: the port, the CSV header, the
    // spreadsheet's sign-in.
    void Apply(const ProgramSettings& next);
    // Puts a price and a CO2 rate into their boxes, each with the decimals it needs.
    void ShowRates(double mils, double co2perKWh);

    OptionsHost& host_;
    // The full path of the CSV file; the path box shows it shortened.
    QString keptPath_;
    // What the price and CO2 boxes were given: a box left as it was gives it back unrounded.
    modTextBox::ShownNumber shownMils_;
    modTextBox::ShownNumber shownCO2_;

    // The boxes whose texts OK takes, with their labels.
    std::vector<std::pair<QLineEdit*, QString>> labels_;

    platform::TabStrip* tabOptions;
    QStackedLayout* pages_;  // one page per tab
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
