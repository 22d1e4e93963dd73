/*
 * Lets the user edit the program's settings on six tabs and puts them in force as one step on OK.
 * The constructor builds the controls and then loads them from the global Settings, which stay
 * untouched while the dialog is open. On OK the entries are checked, laid over a copy of Settings,
 * stored together with the autostart entry, and only after that made current by Apply, which tells
 * the host what has to be restarted. A refused entry or a failed save leaves the dialog open and
 * Settings as they were. Cancel has nothing to undo.
 */
#include "frmOptions.h"

#include "app/ProgramSettings.h"
#include "meters/SerialInput.h"
#include "options/modStateRates.h"
#include "platform/Autostart.h"
#include "platform/ElasticPanel.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/TabStrip.h"
#include "resources/MainWindowImages.h"
#include "support/RegionalSettings.h"
#include "support/modControl.h"
#include "support/modFile.h"
#include "support/modFormatting.h"
#include "support/modMsgBox.h"
#include "support/modString.h"
#include "support/modTextBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

using modControl::FindItemData;
using modControl::FindListText;
using modControl::GetSelectedItemData;

namespace {

// The longest file name the box is given, in characters. A longer path is shortened for display
// only; the full one is held in keptPath_.
constexpr int32_t kPathChars = 55;

const QString kDemoWarning = QStringLiteral(
    "Running in 'Demo Mode' will ignore all real device inputs, even if they are connnected and "
    "communicating.\r\nPellucor will display entirely fictitious data for each channel until "
    "this mode is switched off.");

const QString kNothingSaved =
    QStringLiteral("Nothing was saved, and the settings in use are as they were.");

using Entries = std::initializer_list<const char*>;
using DataEntries = std::initializer_list<std::pair<const char*, int32_t>>;

// Ports 1 to 11 stand at list positions 0 to 10, so loading subtracts one from the port number and
// saving adds it back.
constexpr int16_t kPortCount = 11;
constexpr int kPortEntryChars = 20;  // "COM11: /dev/ttyUSB10"
const Entries kBaudRates = {"256000", "128000", "115200", "57600", "56000",
                            "38400",  "28800",  "19200",  "9600",  "4800",
                            "2400",   "1200",   "600",    "300",   "110"};
// The leading blanks are part of the captions but not of the settings. SelectTrimmedText and
// TakeTrimmedText strip them on the way in and out, so " N" on the list is "N" in the settings.
const Entries kParities = {" E", " M", " N", " O", " S"};
const Entries kDataBits = {" 4", " 5", " 6", " 7", " 8"};
const Entries kStopBits = {" 1", "1.5", " 2"};
// Seconds.
const DataEntries kIntervals = {{"1 minute", 60},    {"5 minutes", 300},   {"10 minutes", 600},
                                {"15 minutes", 900}, {"30 minutes", 1800}, {"1 hour", 3600}};
// Shorter than kIntervals: a stored interval of 60 or 300 seconds finds no entry here, shows as no
// selection, and is kept unchanged on OK unless the user picks another.
const DataEntries kPowerMeterIntervals = {
    {"10 minutes", 600}, {"15 minutes", 900}, {"30 minutes", 1800}, {"1 hour", 3600}};
// Hours.
const DataEntries kTwitterIntervals = {{"1 hour", 1},    {"2 hours", 2},  {"3 hours", 3},
                                       {"4 hours", 4},   {"6 hours", 6},  {"8 hours", 8},
                                       {"12 hours", 12}, {"24 hours", 24}};

// Every list starts without a selection; the load selects what the settings hold.
QComboBox* NewList(const char* name) {
    auto* list = new QComboBox;
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

QComboBox* NewList(const char* name, const Entries& entries) {
    QComboBox* list = NewList(name);
    for (const char* entry : entries) list->addItem(QString::fromLatin1(entry));
    // Qt selects the first item when it is added to an empty list. Undoing that keeps a stored
    // value the list lacks from looking like the first entry, and from being overwritten by it on
    // OK.
    list->setCurrentIndex(-1);
    return list;
}

QComboBox* NewList(const char* name, const DataEntries& entries) {
    QComboBox* list = NewList(name);
    for (const auto& [caption, data] : entries)
        list->addItem(QString::fromLatin1(caption), QVariant(data));
    // Cleared for the same reason as in the text lists: an unknown interval must show as none.
    list->setCurrentIndex(-1);
    return list;
}

QCheckBox* NewCheckBox(const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

enum class Echo { Normal, Password, Secret };

// Passwords show a "*" for every character; the long-lived keys show in clear only while
// they are being edited. No box takes a control character.
QLineEdit* NewTextBox(const char* name, Echo echo = Echo::Normal,
                      modTextBox::Lines lines = modTextBox::Lines::Single) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    modTextBox::RefuseControlCharacters(box, lines);
    if (echo == Echo::Password) box->setEchoMode(QLineEdit::Password);
    if (echo == Echo::Secret) box->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    // 42 is the character code of "*"; it replaces the mask character of the platform's style.
    if (echo != Echo::Normal)
        box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return box;
}

QPushButton* NewButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A position the list has, or none.
void SelectPosition(QComboBox& list, int32_t position) {
    // With 11 ports, port 11 asks for position 10 and is selected; port 12 asks for 11 and port 0
    // for -1, and both leave the list without a selection.
    list.setCurrentIndex(position >= 0 && position < list.count() ? position : -1);
}

// The entry whose text without its blanks is Text, or none.
void SelectTrimmedText(QComboBox& list, const QString& text) {
    // Only the list's side is trimmed here, so the text passed in must already be without blanks.
    // The first match wins.
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemText(i).trimmed() == text) {
            list.setCurrentIndex(i);
            return;
        }
    }
    list.setCurrentIndex(-1);
}

// The selected entry's text without its blanks into Setting. A list without a selection
// leaves the setting as it is.
void TakeTrimmedText(const QComboBox& list, QString& setting) {
    // Without a selection currentText is empty, and taking it would wipe a stored value that the
    // list merely does not offer.
    if (list.currentIndex() >= 0) setting = list.currentText().trimmed();
}

// The same rule for lists whose entries carry a number: no selection, no change to the setting.
void TakeItemData(const QComboBox& list, int32_t& setting) {
    if (list.currentIndex() >= 0) setting = GetSelectedItemData(list);
}

QString Tr(const char* text) {
    return QString::fromLatin1(text);
}

// A frame of the General tab: its picture at the left, its rows beside it.
QGroupBox* NewFrame(const QString& title, const QString& pictureKey, QFormLayout*& rows) {
    auto* frame = new QGroupBox(title);
    auto* picture = new platform::ElasticPanel;
    picture->SetPicture(MainWindowImages::LoadPicture(pictureKey));
    picture->setFixedSize(32, 32);
    // The caller's pointer is redirected to the new frame's rows, so BuildWindow can reuse one
    // variable: rows added after a call belong to the frame made last.
    rows = new QFormLayout;
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(rows, 1);
    return frame;
}

// A box with what stands at its right: a button, or the unit of its value.
QHBoxLayout* Beside(QWidget* box, QWidget* right) {
    auto* row = new QHBoxLayout;
    // The stretch factor gives the box all spare width; the button or unit keeps its natural size.
    row->addWidget(box, 1);
    row->addWidget(right);
    return row;
}

// The frame of an account's user name and password.
QGroupBox* NewLoginFrame(const QString& title, const QString& userLabel, QLineEdit* user,
                         const QString& passwordLabel, QLineEdit* password) {
    auto* frame = new QGroupBox(title);
    auto* rows = new QFormLayout(frame);
    rows->addRow(userLabel, user);
    rows->addRow(passwordLabel, password);
    return frame;
}

// A check box with the list of its interval beside it.
QHBoxLayout* SwitchRow(QCheckBox* check, QComboBox* interval) {
    auto* row = new QHBoxLayout;
    row->addWidget(check);
    row->addWidget(interval);
    row->addStretch();
    return row;
}

// The most a price or a CO2 rate can be, per kWh; beyond it lies a typing error, and numbers
// the program cannot work with (an overflow in the price's rounding, the no-value marker).
constexpr double kMaxRate = 1000;

// Both ends are allowed: 0 and 1000 pass, while -0.01, 1000.01 and infinity do not.
bool SaneRate(double rate) {
    return rate >= 0 && rate <= kMaxRate;  // NaN is neither
}

// The number a price or rate box gives OK: the one the program put there while the box still
// holds it, else what Read makes of the text (NaN and infinities too, so that they are refused
// rather than ignored), else, for a text that is no number, Current: the setting stays.
template <typename Read>
double BoxNumber(const QLineEdit& box, const modTextBox::ShownNumber& shown, double current,
                 Read read) {
    // Taking the remembered number avoids a round trip through its formatted text, which could
    // alter it although the user changed nothing.
    if (const std::optional<double> untouched = shown.Untouched(box)) return *untouched;
    return read(box.text()).value_or(current);
}

// The settings that OK saves, in the order the store gets them.
constexpr std::array kSavedSettings = [] {
    using enum Setting;
    // DemoMode is not in the list: Apply puts it in force for the running program, but Save does
    // not hand it to the store with these. A new setting with a control here needs an entry in
    // this list as well as lines in Form_Load and WriteEntries.
    return std::array{ShowAtLaunch,       AutoUpdate,
                      RunAtStartup,       PortNum,
                      BaudRate,           Parity,
                      DataBits,           StopBits,
                      ServiceState,       Mils,
                      CO2perKWh,          LogToCSV,
                      CSVFilename,        CSVInterval,
                      LogToPachube,       PachubeInterval,
                      PachubeFeedURL,     PachubeAPIKey,
                      LogToGoogle,        GoogleInterval,
                      GoogleUsername,     GooglePassword,
                      GoogleDocName,      GoogleWorksheetName,
                      LogToPowerMeter,    PowerMeterInterval,
                      PowerMeterAuthInfo, LogToTwitter,
                      AlarmsToTwitter,    TwitterInterval,
                      TwitterUsername,    TwitterPassword,
                      TwitterMessage,     TwitterAlarmMessage};
}();

}  // namespace

void frmOptions::ShowOptions(QWidget* owner, OptionsHost& host) {
    // The dialog lives on the stack for one modal run. It keeps a reference to the host, which
    // must therefore outlast this call.
    frmOptions dialog(owner, host);
    dialog.exec();
}

frmOptions::frmOptions(QWidget* owner, OptionsHost& host)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      host_(host) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    // The controls are null pointers or unset until this has run, so it has to precede Form_Load,
    // which writes into them.
    BuildWindow();
    Form_Load();
}

// Creates all controls first, then lays them out page by page, and connects the signals last. The
// controls start without a parent and get one when a layout takes them in. Laying out the text
// boxes also fills labels_, which the checks on OK depend on.
void frmOptions::BuildWindow() {
    chkShowAtLaunch =
        NewCheckBox("chkShowAtLaunch", QStringLiteral("Show main window when Pellucor launches"));
    chkAutoUpdate = NewCheckBox("chkAutoUpdate", QStringLiteral("Alert me to Pellucor updates"));
    chkRunAtStartup =
        NewCheckBox("chkRunAtStartup", QStringLiteral("Run Pellucor when Windows starts"));
    chkDemoMode =
        NewCheckBox("chkDemoMode", QStringLiteral("Run in \"Demo Mode\" using fabricated data"));
    // Each port with the device it reaches, so that the user finds the adapter's; the list's
    // position stays the port number.
    cboPortNum = NewList("cboPortNum");
    for (int16_t port = 1; port <= kPortCount; ++port) cboPortNum->addItem(PortCaption(port));
    cboPortNum->setCurrentIndex(-1);
    // A long name (a link to a /dev/serial/by-id/... path) does not widen the dialog: the box
    // takes the room a short device's entry needs, and its open list shows every entry whole.
    cboPortNum->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboPortNum->setMinimumContentsLength(kPortEntryChars);
    cboBaudRate = NewList("cboBaudRate", kBaudRates);
    cboParity = NewList("cboParity", kParities);
    cboDataBits = NewList("cboDataBits", kDataBits);
    cboStopBits = NewList("cboStopBits", kStopBits);
    cboServiceState = NewList("cboServiceState");
    // A state's position in the list is its row in the table, and that position is what gets saved
    // as ServiceState. Reordering the table would make stored settings point at other states.
    for (const modStateRates::StateRate& row : modStateRates::kStateRates)
        cboServiceState->addItem(QString::fromLatin1(row.Code));
    cboServiceState->setCurrentIndex(-1);
    txtMils = NewTextBox("txtMils");
    txtCO2 = NewTextBox("txtCO2");

    chkLogToCSV = NewCheckBox(
        "chkLogToCSV", QStringLiteral("Log data to a Comma Seperated Value (CSV) file every"));
    cboCSVInterval = NewList("cboCSVInterval", kIntervals);
    txtCSVFilename = NewTextBox("txtCSVFilename");
    cmdSetCSVFilename = NewButton("cmdSetCSVFilename", QStringLiteral("Set..."));

    chkLogToPachube =
        NewCheckBox("chkLogToPachube", QStringLiteral("Log data to this Pachube feed every"));
    cboPachubeInterval = NewList("cboPachubeInterval", kIntervals);
    txtPachubeFeedURL = NewTextBox("txtPachubeFeedURL");
    txtPachubeAPIKey = NewTextBox("txtPachubeAPIKey", Echo::Secret);

    chkLogToGoogle =
        NewCheckBox("chkLogToGoogle", QStringLiteral("Log data to a Google Doc spreadsheet every"));
    cboGoogleInterval = NewList("cboGoogleInterval", kIntervals);
    txtGoogleDocName = NewTextBox("txtGoogleDocName");
    txtGoogleWorksheetName = NewTextBox("txtGoogleWorksheetName");
    txtGoogleUsername = NewTextBox("txtGoogleUsername");
    txtGooglePassword = NewTextBox("txtGooglePassword", Echo::Password);

    chkLogToPowerMeter =
        NewCheckBox("chkLogToPowerMeter", QStringLiteral("Log data to Google PowerMeter every"));
    cboPowerMeterInterval = NewList("cboPowerMeterInterval", kPowerMeterIntervals);
    // The key box of the design holds lines: a key is pasted in one or in several.
    txtPowerMeterAuthToken =
        NewTextBox("txtPowerMeterAuthToken", Echo::Secret, modTextBox::Lines::Multi);
    cmdTestPowerMeter = NewButton("cmdTestPowerMeter", QStringLiteral("Test..."));
    cmdTestPowerMeter->setEnabled(false);  // there is no test to run

    chkLogToTwitter = NewCheckBox(
        "chkLogToTwitter", QStringLiteral("Post usage statistics to a Twitter account every"));
    cboTwitterInterval = NewList("cboTwitterInterval", kTwitterIntervals);
    txtTwitterMessage = NewTextBox("txtTwitterMessage");
    chkAlarmsToTwitter = NewCheckBox(
        "chkAlarmsToTwitter", QStringLiteral("Post alarms to a Twitter account when they occur"));
    txtTwitterAlarmMessage = NewTextBox("txtTwitterAlarmMessage");
    txtTwitterUsername = NewTextBox("txtTwitterUsername");
    txtTwitterPassword = NewTextBox("txtTwitterPassword", Echo::Password);

    cmdOK = NewButton("cmdOK", QStringLiteral("OK"));
    cmdCancel = NewButton("cmdCancel", QStringLiteral("Cancel"));
    cmdOK->setDefault(true);  // Enter; Esc ends the dialog as Cancel does

    // The pages, one for each tab.
    tabOptions = new platform::TabStrip;
    tabOptions->setObjectName(QStringLiteral("tabOptions"));
    // One page is visible at a time, inside the tab strip's own client area.
    pages_ = new QStackedLayout(tabOptions->ClientArea());
    const char* const tabs[] = {"General",    "CSV Log File",      "Pachube",
                                "Google Doc", "Google PowerMeter", "Twitter"};
    // Tab and page are added in the same pass, so that their indexes agree; tabOptions_Click and
    // Refuse both use one number for the two. The captions above must number as many as the pages.
    for (size_t i = 0; i < elaOptions.size(); ++i) {
        tabOptions->AddTab(Tr(tabs[i]));
        elaOptions[i] = new platform::ElasticPanel;
        elaOptions[i]->setObjectName(QStringLiteral("elaOptions_%1").arg(i));
        pages_->addWidget(elaOptions[i]);
    }
    connect(tabOptions, &platform::TabStrip::Click, this, &frmOptions::tabOptions_Click);

    // General
    QFormLayout* rows = nullptr;
    auto* general = new QVBoxLayout(elaOptions[0]);
    general->addWidget(
        NewFrame(QStringLiteral("Application Settings"), QStringLiteral("APPLICATION"), rows));
    for (QCheckBox* check : {chkShowAtLaunch, chkAutoUpdate, chkRunAtStartup, chkDemoMode})
        rows->addRow(check);
    general->addWidget(NewFrame(QStringLiteral("Communications Settings"),
                                QStringLiteral("COMMUNICATIONS"), rows));
    rows->addRow(QStringLiteral("Port:"), cboPortNum);
    auto* serial = new QHBoxLayout;
    // Each list stands under its own label in a narrow column, and the four columns share one row
    // of the frame.
    for (const auto& [label, list] :
         {std::pair{"Baud rate", cboBaudRate}, std::pair{"Parity", cboParity},
          std::pair{"Data bits", cboDataBits}, std::pair{"Stop bits", cboStopBits}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(Tr(label)));
        column->addWidget(list);
        serial->addLayout(column);
    }
    rows->addRow(serial);
    general->addWidget(
        NewFrame(QStringLiteral("Electricity Information"), QStringLiteral("ELECTRICITY"), rows));
    auto* state = new QHBoxLayout;
    state->addWidget(cboServiceState);
    state->addWidget(new QLabel(QStringLiteral("(to set defaults)")));
    state->addStretch();
    rows->addRow(QStringLiteral("Service State:"), state);
    // Labelled supplies the row's caption and also registers the box, which includes it in the
    // control-character check and gives a refusal its name.
    rows->addRow(Labelled(txtMils, "Average cost of electricity:"),
                 Beside(txtMils, new QLabel(QStringLiteral("per kWh"))));
    rows->addRow(Labelled(txtCO2, "Average CO2 emissions rate:"),
                 Beside(txtCO2, new QLabel(QStringLiteral("lbs per kWh"))));

    // CSV Log File
    auto* csv = new QFormLayout(elaOptions[1]);
    csv->addRow(SwitchRow(chkLogToCSV, cboCSVInterval));
    // This box is not registered with Labelled, because OK does not read its text: the file name
    // that is saved comes from keptPath_.
    csv->addRow(QStringLiteral("Log File Name:"), Beside(txtCSVFilename, cmdSetCSVFilename));

    // Pachube
    auto* pachube = new QFormLayout(elaOptions[2]);
    pachube->addRow(SwitchRow(chkLogToPachube, cboPachubeInterval));
    pachube->addRow(Labelled(txtPachubeFeedURL, "Pachube Feed URL:"), txtPachubeFeedURL);
    pachube->addRow(Labelled(txtPachubeAPIKey, "Pachube API Key:"), txtPachubeAPIKey);

    // Google Doc
    auto* google = new QFormLayout(elaOptions[3]);
    google->addRow(SwitchRow(chkLogToGoogle, cboGoogleInterval));
    google->addRow(Labelled(txtGoogleDocName, "Spreadsheet Name:"), txtGoogleDocName);
    google->addRow(Labelled(txtGoogleWorksheetName, "Worksheet Name:"), txtGoogleWorksheetName);
    google->addRow(NewLoginFrame(
        QStringLiteral("Google Login"), Labelled(txtGoogleUsername, "Username (email address):"),
        txtGoogleUsername, Labelled(txtGooglePassword, "Password:"), txtGooglePassword));

    // Google PowerMeter
    auto* powerMeter = new QFormLayout(elaOptions[4]);
    powerMeter->addRow(SwitchRow(chkLogToPowerMeter, cboPowerMeterInterval));
    powerMeter->addRow(Labelled(txtPowerMeterAuthToken, "Google PowerMeter Key:"),
                       Beside(txtPowerMeterAuthToken, cmdTestPowerMeter));

    // Twitter
    auto* twitter = new QFormLayout(elaOptions[5]);
    twitter->addRow(SwitchRow(chkLogToTwitter, cboTwitterInterval));
    twitter->addRow(Labelled(txtTwitterMessage, "Status Message*:"), txtTwitterMessage);
    twitter->addRow(chkAlarmsToTwitter);
    twitter->addRow(Labelled(txtTwitterAlarmMessage, "Alarm Message*:"), txtTwitterAlarmMessage);
    auto* lblSubstitutions = new QLabel(QStringLiteral(
        "* %T=Current Time, %W=Current Power, %D=Total Usage Today, %Y=Total Usage Yesterday, "
        "%P=Peak Demand Today, %N=Kill-A-Watt Name"));
    lblSubstitutions->setObjectName(QStringLiteral("lblSubstitutions"));
    lblSubstitutions->setWordWrap(true);
    twitter->addRow(lblSubstitutions);
    twitter->addRow(NewLoginFrame(QStringLiteral("Twitter Login"),
                                  Labelled(txtTwitterUsername, "Username:"), txtTwitterUsername,
                                  Labelled(txtTwitterPassword, "Password:"), txtTwitterPassword));

    // A panel asks only for the room of its picture or caption; these hold laid-out rows.
    for (platform::ElasticPanel* page : elaOptions)
        page->setMinimumSize(page->layout()->sizeHint());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* form = new QVBoxLayout(this);
    form->addWidget(tabOptions);
    form->addLayout(buttons);
    // Fixes the window at the size its layout asks for.
    form->setSizeConstraint(QLayout::SetFixedSize);

    // The activated signal reports a choice by the user, not a change made by setCurrentIndex.
    // That is why Form_Load calls the handler itself after selecting the stored state.
    connect(cboServiceState, &QComboBox::activated, this, &frmOptions::cboServiceState_Click);
    connect(cmdSetCSVFilename, &QPushButton::clicked, this, &frmOptions::cmdSetCSVFilename_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
}

// Records the box with its label and returns the label for the layout. A box that skips this is
// not looked at in the first check of ReadEntries, and Refuse would have no name for it.
QString frmOptions::Labelled(QLineEdit* box, const char* label) {
    labels_.emplace_back(box, Tr(label));
    return labels_.back().second;
}

void frmOptions::tabOptions_Click() {
    // Shows the page that has the same index as the chosen tab.
    pages_->setCurrentIndex(tabOptions->CurrentTab());
}

void frmOptions::Form_Load() {
    const ProgramSettings& s = Settings;
    chkShowAtLaunch->setChecked(s.ShowAtLaunch);
    chkAutoUpdate->setChecked(s.AutoUpdate);
    chkRunAtStartup->setChecked(s.RunAtStartup);
    chkDemoMode->setChecked(s.DemoMode);
    // Port 3 is selected at position 2. A port outside the list leaves it without a selection, and
    // OK then keeps the stored number.
    SelectPosition(*cboPortNum, s.PortNum - 1);
    cboBaudRate->setCurrentIndex(FindListText(*cboBaudRate, s.BaudRate));
    SelectTrimmedText(*cboParity, s.Parity);
    SelectTrimmedText(*cboDataBits, s.DataBits);
    SelectTrimmedText(*cboStopBits, s.StopBits);
    // The state's rates go into the boxes first; the stored price and rate replace them.
    SelectPosition(*cboServiceState, s.ServiceState);
    cboServiceState_Click();
    // This second call also replaces what shownMils_ and shownCO2_ remember, so boxes left alone
    // give back the stored numbers and not the state's.
    ShowRates(s.Mils, s.CO2perKWh);

    chkLogToCSV->setChecked(s.LogToCSV);
    cboCSVInterval->setCurrentIndex(FindItemData(*cboCSVInterval, s.CSVInterval));
    txtCSVFilename->setText(modFile::CompactPath(s.CSVFilename, kPathChars));
    // The box may show a shortened path from which the full one cannot be recovered, so the full
    // path is kept beside it for saving and for the file dialog.
    keptPath_ = s.CSVFilename;

    chkLogToPachube->setChecked(s.LogToPachube);
    cboPachubeInterval->setCurrentIndex(FindItemData(*cboPachubeInterval, s.PachubeInterval));
    txtPachubeFeedURL->setText(s.PachubeFeedURL);
    txtPachubeAPIKey->setText(s.PachubeAPIKey);

    chkLogToGoogle->setChecked(s.LogToGoogle);
    cboGoogleInterval->setCurrentIndex(FindItemData(*cboGoogleInterval, s.GoogleInterval));
    txtGoogleUsername->setText(s.GoogleUsername);
    txtGooglePassword->setText(s.GooglePassword);
    txtGoogleDocName->setText(s.GoogleDocName);
    txtGoogleWorksheetName->setText(s.GoogleWorksheetName);

    chkLogToPowerMeter->setChecked(s.LogToPowerMeter);
    cboPowerMeterInterval->setCurrentIndex(
        FindItemData(*cboPowerMeterInterval, s.PowerMeterInterval));
    txtPowerMeterAuthToken->setText(s.PowerMeterAuthInfo);

    chkLogToTwitter->setChecked(s.LogToTwitter);
    cboTwitterInterval->setCurrentIndex(FindItemData(*cboTwitterInterval, s.TwitterInterval));
    txtTwitterUsername->setText(s.TwitterUsername);
    txtTwitterPassword->setText(s.TwitterPassword);
    txtTwitterMessage->setText(s.TwitterMessage);
    chkAlarmsToTwitter->setChecked(s.AlarmsToTwitter);
    txtTwitterAlarmMessage->setText(s.TwitterAlarmMessage);
}

void frmOptions::cboServiceState_Click() {
    // Choosing a state overwrites both rate boxes, including anything typed there. Where the
    // position has no row, as with no selection, the boxes stay as they are.
    const modStateRates::StateRate* row =
        modStateRates::StateRateAt(cboServiceState->currentIndex());
    if (!row) return;
    ShowRates(row->Mils, row->CO2perKWh);
}

void frmOptions::ShowRates(double mils, double co2perKWh) {
    // Four decimals, or as many as the stored value has: the box shows what is stored.
    constexpr int32_t kDecimals = 4;
    // Each box is filled together with the number behind its text. BoxNumber later uses that pair
    // to tell an untouched box, which yields this exact number, from an edited one, whose text is
    // read.
    shownMils_.Show(
        *txtMils, mils,
        modFormatting::FormatCurrencyAuto(mils, modTextBox::DecimalsToShow(mils, kDecimals)));
    shownCO2_.Show(*txtCO2, co2perKWh,
                   modFormatting::FormatNumberAuto(
                       co2perKWh, modTextBox::DecimalsToShow(co2perKWh, kDecimals)));
}

void frmOptions::cmdSetCSVFilename_Click() {
    QFileDialog dialog(this, QStringLiteral("Save Log File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("CSV (Comma Separated Value) File (*.csv)"));
    // Appending to a file that is there is what the log does: no question for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Starts from the full path, since the shortened text in the box need not name a real file.
    dialog.selectFile(keptPath_);
    // Answering No to the question below brings the file dialog up again; cancelling the file
    // dialog ends the loop and leaves both the box and keptPath_ as they were.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        if (!QFileInfo::exists(chosen) &&
            modMsgBox::ShowMessage(chosen + QStringLiteral("\r\nThis file does not exist.\r\nDo "
                                                           "you want to create it?"),
                                   platform::vbYesNo | platform::vbExclamation,
                                   QStringLiteral("Save Log File")) != platform::vbYes)
            continue;  // back to the choice
        // The shown text and the kept path change together. The file itself is not created here,
        // and the new name reaches the settings only when OK is chosen.
        txtCSVFilename->setText(modFile::CompactPath(chosen, kPathChars));
        keptPath_ = chosen;
        return;
    }
}

// The order matters: entries are checked before any question is asked, the store is written before
// Settings change, and the dialog closes last. Leaving early at either return keeps the dialog
// open with everything the user entered.
void frmOptions::cmdOK_Click() {
    const std::optional<Rates> rates = ReadEntries();
    if (!rates) return;
    bool demoMode = chkDemoMode->isChecked();
    // Switched on, demo mode needs the user's word first; switched off, it needs none.
    if (demoMode && !Settings.DemoMode) {
        // Declining the warning does not stop OK. It only turns the wish for demo mode off, and
        // the other settings are saved as entered.
        demoMode =
            modMsgBox::ShowMessage(kDemoWarning, platform::vbOKCancel | platform::vbInformation,
                                   QStringLiteral("Consider yourself warned!")) == platform::vbOK;
    }
    // From the copy of the settings to their taking effect nothing lets events run, so no
    // change that a post or the update check makes meanwhile can be lost.
    const ProgramSettings next = WriteEntries(*rates, demoMode);
    QString notes;
    // Save has already told the user about the failure when it returns false. When it returns
    // true, notes may still hold remarks, which are shown once the settings are in force.
    if (!Save(next, notes)) return;
    Apply(next);
    // The settings are in force; what the store did not keep, the user must hear of.
    if (!notes.isEmpty())
        modMsgBox::ShowMessage(notes, platform::vbExclamation | platform::vbOKOnly,
                               QStringLiteral("Error!"));
    accept();
}

std::optional<frmOptions::Rates> frmOptions::ReadEntries() {
    // Checks the registered boxes on every tab, not just the visible one. A pasted text is covered
    // too, since the test looks at the whole content of the box and not at single keystrokes.
    for (const auto& [box, label] : labels_) {
        if (!box->hasAcceptableInput()) {
            return Refuse(*box, QStringLiteral("must not contain control characters such as a "
                                               "NUL or a tab"));
        }
    }
    // Built once for both refusals and written as the user's regional settings write numbers, so
    // that the limits look like what can be typed.
    const QString range = QStringLiteral("from %1 to %2")
                              .arg(RegionalSettings::NumberText(0, 0, true),
                                   RegionalSettings::NumberText(kMaxRate, 0, true));
    Rates rates{};
    // Rounding happens before the range check: 0.12346 becomes 1234.6, then 1235, then 0.1235. In
    // the same way 1000.00004 comes down to 1000 and passes, while 1000.0001 stays above the limit
    // and is refused. A price the user did not touch skips this rounding.
    rates.mils = BoxNumber(*txtMils, shownMils_, Settings.Mils, [](const QString& text) {
        std::optional<double> price =
            RegionalSettings::ReadCurrencyText(text, RegionalSettings::NonFinite::Read);
        // An amount of money has four decimals.
        if (price) *price = std::nearbyint(*price * 10000) / 10000;
        return price;
    });
    // Applies to untouched and stored prices as well, so a stored value out of range also has to
    // be corrected before OK goes through.
    if (!SaneRate(rates.mils))
        return Refuse(*txtMils, QStringLiteral("must be an amount %1 per kWh").arg(range));
    // Read like the price but without rounding, as a rate is not an amount of money.
    rates.co2perKWh = BoxNumber(*txtCO2, shownCO2_, Settings.CO2perKWh, [](const QString& text) {
        return RegionalSettings::ReadNumberText(text, RegionalSettings::NonFinite::Read);
    });
    if (!SaneRate(rates.co2perKWh))
        return Refuse(*txtCO2, QStringLiteral("must be a number %1 lbs per kWh").arg(range));
    return rates;
}

// Brings up the page that holds the box, names the entry by its label, and puts the user back into
// it with the text selected. Its result is the empty optional that ReadEntries passes on, so each
// refusal there is a single return.
std::nullopt_t frmOptions::Refuse(QLineEdit& box, const QString& requirement) {
    for (size_t i = 0; i < elaOptions.size(); ++i) {
        // The box may sit deeper inside the page, for example in a login frame, so the whole chain
        // of parents is searched and not just the direct one.
        if (!elaOptions[i]->isAncestorOf(&box)) continue;
        tabOptions->SetCurrentTab(static_cast<int>(i));
        // Called directly so that the page has changed before the message appears and the box gets
        // the focus, whether or not setting the tab raises Click.
        tabOptions_Click();
        break;
    }
    const auto labelled = std::find_if(labels_.begin(), labels_.end(),
                                       [&](const auto& entry) { return entry.first == &box; });
    // An unregistered box would give an empty name in the message, not an error.
    const QString label = labelled != labels_.end() ? labelled->second : QString();
    modMsgBox::ShowMessage(QStringLiteral("The entry for \"%1\" %2.").arg(label, requirement),
                           platform::vbOKOnly | platform::vbExclamation);
    box.setFocus();
    box.selectAll();
    return std::nullopt;
}

// Starts from a copy of the current settings, so that a setting without a control here keeps its
// value. Settings themselves are not changed; cmdOK_Click hands the copy to Save and Apply.
ProgramSettings frmOptions::WriteEntries(const Rates& rates, bool demoMode) const {
    ProgramSettings s = Settings;
    s.ShowAtLaunch = chkShowAtLaunch->isChecked();
    s.AutoUpdate = chkAutoUpdate->isChecked();
    s.RunAtStartup = chkRunAtStartup->isChecked();
    // Taken from the argument and not from the check box, which stays ticked when the user
    // declines the demo warning.
    s.DemoMode = demoMode;
    // A list without a selection leaves its setting as it is.
    if (cboPortNum->currentIndex() >= 0)
        s.PortNum = static_cast<int16_t>(cboPortNum->currentIndex() + 1);
    TakeTrimmedText(*cboBaudRate, s.BaudRate);
    TakeTrimmedText(*cboParity, s.Parity);
    TakeTrimmedText(*cboDataBits, s.DataBits);
    TakeTrimmedText(*cboStopBits, s.StopBits);
    // The position is stored as it is, counted from 0, unlike the port number above.
    if (cboServiceState->currentIndex() >= 0)
        s.ServiceState = static_cast<int16_t>(cboServiceState->currentIndex());
    s.Mils = rates.mils;
    s.CO2perKWh = rates.co2perKWh;

    s.LogToCSV = chkLogToCSV->isChecked();
    // The full path, not the possibly shortened text in the box.
    s.CSVFilename = keptPath_;
    TakeItemData(*cboCSVInterval, s.CSVInterval);

    s.LogToPachube = chkLogToPachube->isChecked();
    TakeItemData(*cboPachubeInterval, s.PachubeInterval);
    s.PachubeFeedURL = txtPachubeFeedURL->text();
    s.PachubeAPIKey = txtPachubeAPIKey->text();

    // The feeds the spreadsheet post found are dropped where a name they were found for changed.
    if (txtGoogleDocName->text() != s.GoogleDocName) s.GoogleWorksheetsFeed.clear();
    // Both comparisons need the old names still in the copy. They have to stay above the lines
    // that store the new document and worksheet names, or no change would ever be noticed.
    if (txtGoogleWorksheetName->text() != s.GoogleWorksheetName) s.GoogleListFeed.clear();
    s.LogToGoogle = chkLogToGoogle->isChecked();
    s.GoogleUsername = txtGoogleUsername->text();
    s.GooglePassword = txtGooglePassword->text();
    TakeItemData(*cboGoogleInterval, s.GoogleInterval);
    s.GoogleDocName = txtGoogleDocName->text();
    s.GoogleWorksheetName = txtGoogleWorksheetName->text();

    s.LogToPowerMeter = chkLogToPowerMeter->isChecked();
    TakeItemData(*cboPowerMeterInterval, s.PowerMeterInterval);
    // Goes into the setting exactly as the box holds it, without trimming.
    s.PowerMeterAuthInfo = txtPowerMeterAuthToken->text();

    s.LogToTwitter = chkLogToTwitter->isChecked();
    s.AlarmsToTwitter = chkAlarmsToTwitter->isChecked();
    TakeItemData(*cboTwitterInterval, s.TwitterInterval);
    s.TwitterUsername = txtTwitterUsername->text();
    s.TwitterPassword = txtTwitterPassword->text();
    s.TwitterMessage = txtTwitterMessage->text();
    s.TwitterAlarmMessage = txtTwitterAlarmMessage->text();
    return s;
}

// Runs three steps in a chain: write the settings, change the autostart entry, commit. Each runs
// only if the one before succeeded, and a failing step leaves its reason in failure for the common
// message at the end. The result is true only after a successful commit.
bool frmOptions::Save(const ProgramSettings& next, QString& notes) {
    using platform::RegistryError::Success;
    // The store waits for another program's lock once, as the transaction begins; when that
    // fails, every write in it fails at once.
    platform::RegistryTransaction transaction;
    // The entry goes with the settings: changed before they are committed, put back when the
    // commit fails.
    platform::Autostart::EntryChange entry;
    QString failure;
    if (!ProgramSettingsStore::SaveListedSettings(next, kSavedSettings, notes)) {
        // An error of the transaction itself is the root cause when every write failed, so it is
        // preferred; the notes of the single writes are used when the transaction reports success.
        const long error = transaction.Error();
        failure = error != Success ? platform::RegistryErrorText(error) : notes;
    } else if (!entry.Apply(next.RunAtStartup, QCoreApplication::applicationFilePath(), failure)) {
        // Apply has put the technical reason into failure; the sentence placed before it says
        // which of the two changes, switching on or off, did not work.
        failure = (next.RunAtStartup
                       ? QStringLiteral("Pellucor could not be set to run when you log in: ")
                       : QStringLiteral("Pellucor could not be kept from running when you log "
                                        "in: ")) +
                  failure;
    } else if (const long error = transaction.Commit(); error != Success) {
        // The autostart entry is already changed at this point although the settings did not go
        // through, so it is put back. If that fails as well, its reason is added below the first
        // one.
        failure = platform::RegistryErrorText(error);
        QString undo;
        if (!entry.Undo(undo)) modString::AppendLine(failure, undo);
    } else {
        // Makes the change of the entry final. It must wait for the commit, since until then the
        // entry may still have to be undone.
        entry.Keep();
        return true;
    }
    // Reached only from the failing branches, as the successful one has returned.
    modString::AppendLine(failure, kNothingSaved);
    modMsgBox::ShowMessage(failure, platform::vbExclamation | platform::vbOKOnly,
                           QStringLiteral("Error!"));
    return false;
}

void frmOptions::Apply(const ProgramSettings& next) {
    // Settings are replaced before the host is called, so that OpenPort works with the new values.
    // The old ones are kept to find out what changed.
    const ProgramSettings before = std::exchange(Settings, next);
    // A new file has no header yet; with the same file name the log goes on as it was.
    if (next.CSVFilename != before.CSVFilename) host_.SetWriteCSVHeader(true);
    // The next spreadsheet post signs in again where the account changed.
    if (next.GoogleUsername != before.GoogleUsername ||
        next.GooglePassword != before.GooglePassword)
        host_.ClearGoogleAuthToken();
    // Only these six settings affect the connection. A change to anything else, such as a price or
    // an interval, leaves the port open and its data flowing.
    const bool reopen = next.DemoMode != before.DemoMode || next.PortNum != before.PortNum ||
                        next.BaudRate != before.BaudRate || next.Parity != before.Parity ||
                        next.DataBits != before.DataBits || next.StopBits != before.StopBits;
    if (reopen) {
        // Closed before it is opened, so that the new settings take hold. After switching to demo
        // mode the same two calls are made, and the host leaves the port closed.
        host_.ClosePort();
        host_.OpenPort();
    }
}

// Nothing has to be restored: the entries exist only in the controls until OK, and these go with
// the dialog.
void frmOptions::cmdCancel_Click() {
    reject();
}
