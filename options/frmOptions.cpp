#include "frmOptions.h"

#include "app/ProgramSettings.h"
#include "meters/SerialInput.h"
#include "options/modStateRates.h"
#include "platform/Autostart.h"
#include "platform/ElasticPanel.h"
#include "platform/TabStrip.h"
#include "resources/MainWindowImages.h"
#include "support/RegionalSettings.h"
#include "support/modControl.h"
#include "support/modFile.h"
#include "support/modFormatting.h"
#include "support/modMsgBox.h"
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

#include <cmath>
#include <initializer_list>
#include <utility>

using modControl::FindItemData;
using modControl::FindListText;
using modControl::GetSelectedItemData;

namespace {

constexpr int32_t kPathChars = 55;

const QString kDemoWarning = QStringLiteral(
    "Running in 'Demo Mode' will ignore all real device inputs, even if they are connnected and "
    "communicating.\r\nPellucor will display entirely fictitious data for each channel until "
    "this mode is switched off.");

using Entries = std::initializer_list<const char*>;
using DataEntries = std::initializer_list<std::pair<const char*, int32_t>>;

constexpr int16_t kPortCount = 11;
constexpr int kPortEntryChars = 20;  // "COM11: /dev/ttyUSB10"
const Entries kBaudRates = {"256000", "128000", "115200", "57600", "56000",
                            "38400",  "28800",  "19200",  "9600",  "4800",
                            "2400",   "1200",   "600",    "300",   "110"};
const Entries kParities = {" E", " M", " N", " O", " S"};
const Entries kDataBits = {" 4", " 5", " 6", " 7", " 8"};
const Entries kStopBits = {" 1", "1.5", " 2"};
// Seconds.
const DataEntries kIntervals = {{"1 minute", 60},    {"5 minutes", 300},   {"10 minutes", 600},
                                {"15 minutes", 900}, {"30 minutes", 1800}, {"1 hour", 3600}};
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
    list->setCurrentIndex(-1);
    return list;
}

QComboBox* NewList(const char* name, const DataEntries& entries) {
    QComboBox* list = NewList(name);
    for (const auto& [caption, data] : entries)
        list->addItem(QString::fromLatin1(caption), QVariant(data));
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
// they are being edited.
QLineEdit* NewTextBox(const char* name, Echo echo = Echo::Normal) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    if (echo == Echo::Password) box->setEchoMode(QLineEdit::Password);
    if (echo == Echo::Secret) box->setEchoMode(QLineEdit::PasswordEchoOnEdit);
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
    list.setCurrentIndex(position >= 0 && position < list.count() ? position : -1);
}

// The entry whose text without its blanks is Text, or none.
void SelectTrimmedText(QComboBox& list, const QString& text) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemText(i).trimmed() == text) {
            list.setCurrentIndex(i);
            return;
        }
    }
    list.setCurrentIndex(-1);
}

// The selected entry's text without its blanks into Setting; true when that changed it. A
// list without a selection leaves the setting as it is.
bool TakeTrimmedText(const QComboBox& list, QString& setting) {
    if (list.currentIndex() < 0) return false;
    const QString text = list.currentText().trimmed();
    const bool changed = text != setting;
    setting = text;
    return changed;
}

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
    rows = new QFormLayout;
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(rows, 1);
    return frame;
}

// A box with what stands at its right: a button, or the unit of its value.
QHBoxLayout* Beside(QWidget* box, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(right);
    return row;
}

// The frame of an account's user name and password.
QGroupBox* NewLoginFrame(const QString& title, const QString& userLabel, QLineEdit* user,
                         QLineEdit* password) {
    auto* frame = new QGroupBox(title);
    auto* rows = new QFormLayout(frame);
    rows->addRow(userLabel, user);
    rows->addRow(QStringLiteral("Password:"), password);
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

}  // namespace

void frmOptions::ShowOptions(QWidget* owner, OptionsHost& host) {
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
    BuildWindow();
    Form_Load();
}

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
    txtPowerMeterAuthToken = NewTextBox("txtPowerMeterAuthToken", Echo::Secret);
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
    auto* pages = new QStackedLayout(tabOptions->ClientArea());
    const char* const tabs[] = {"General",    "CSV Log File",      "Pachube",
                                "Google Doc", "Google PowerMeter", "Twitter"};
    for (size_t i = 0; i < elaOptions.size(); ++i) {
        tabOptions->AddTab(Tr(tabs[i]));
        elaOptions[i] = new platform::ElasticPanel;
        elaOptions[i]->setObjectName(QStringLiteral("elaOptions_%1").arg(i));
        pages->addWidget(elaOptions[i]);
    }
    connect(tabOptions, &platform::TabStrip::Click, this,
            [this, pages] { pages->setCurrentIndex(tabOptions->CurrentTab()); });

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
    rows->addRow(QStringLiteral("Average cost of electricity:"),
                 Beside(txtMils, new QLabel(QStringLiteral("per kWh"))));
    rows->addRow(QStringLiteral("Average CO2 emissions rate:"),
                 Beside(txtCO2, new QLabel(QStringLiteral("lbs per kWh"))));

    // CSV Log File
    auto* csv = new QFormLayout(elaOptions[1]);
    csv->addRow(SwitchRow(chkLogToCSV, cboCSVInterval));
    csv->addRow(QStringLiteral("Log File Name:"), Beside(txtCSVFilename, cmdSetCSVFilename));

    // Pachube
    auto* pachube = new QFormLayout(elaOptions[2]);
    pachube->addRow(SwitchRow(chkLogToPachube, cboPachubeInterval));
    pachube->addRow(QStringLiteral("Pachube Feed URL:"), txtPachubeFeedURL);
    pachube->addRow(QStringLiteral("Pachube API Key:"), txtPachubeAPIKey);

    // Google Doc
    auto* google = new QFormLayout(elaOptions[3]);
    google->addRow(SwitchRow(chkLogToGoogle, cboGoogleInterval));
    google->addRow(QStringLiteral("Spreadsheet Name:"), txtGoogleDocName);
    google->addRow(QStringLiteral("Worksheet Name:"), txtGoogleWorksheetName);
    google->addRow(NewLoginFrame(QStringLiteral("Google Login"),
                                 QStringLiteral("Username (email address):"), txtGoogleUsername,
                                 txtGooglePassword));

    // Google PowerMeter
    auto* powerMeter = new QFormLayout(elaOptions[4]);
    powerMeter->addRow(SwitchRow(chkLogToPowerMeter, cboPowerMeterInterval));
    powerMeter->addRow(QStringLiteral("Google PowerMeter Key:"),
                       Beside(txtPowerMeterAuthToken, cmdTestPowerMeter));

    // Twitter
    auto* twitter = new QFormLayout(elaOptions[5]);
    twitter->addRow(SwitchRow(chkLogToTwitter, cboTwitterInterval));
    twitter->addRow(QStringLiteral("Status Message*:"), txtTwitterMessage);
    twitter->addRow(chkAlarmsToTwitter);
    twitter->addRow(QStringLiteral("Alarm Message*:"), txtTwitterAlarmMessage);
    auto* lblSubstitutions = new QLabel(QStringLiteral(
        "* %T=Current Time, %W=Current Power, %D=Total Usage Today, %Y=Total Usage Yesterday, "
        "%P=Peak Demand Today, %N=Kill-A-Watt Name"));
    lblSubstitutions->setObjectName(QStringLiteral("lblSubstitutions"));
    lblSubstitutions->setWordWrap(true);
    twitter->addRow(lblSubstitutions);
    twitter->addRow(NewLoginFrame(QStringLiteral("Twitter Login"), QStringLiteral("Username:"),
                                  txtTwitterUsername, txtTwitterPassword));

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
    form->setSizeConstraint(QLayout::SetFixedSize);

    connect(cboServiceState, &QComboBox::activated, this, &frmOptions::cboServiceState_Click);
    connect(cmdSetCSVFilename, &QPushButton::clicked, this, &frmOptions::cmdSetCSVFilename_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
}

void frmOptions::Form_Load() {
    const ProgramSettings& s = Settings;
    chkShowAtLaunch->setChecked(s.ShowAtLaunch);
    chkAutoUpdate->setChecked(s.AutoUpdate);
    chkRunAtStartup->setChecked(s.RunAtStartup);
    chkDemoMode->setChecked(s.DemoMode);
    SelectPosition(*cboPortNum, s.PortNum - 1);
    cboBaudRate->setCurrentIndex(FindListText(*cboBaudRate, s.BaudRate));
    SelectTrimmedText(*cboParity, s.Parity);
    SelectTrimmedText(*cboDataBits, s.DataBits);
    SelectTrimmedText(*cboStopBits, s.StopBits);
    // The state's rates go into the boxes first; the stored price and rate replace them.
    SelectPosition(*cboServiceState, s.ServiceState);
    cboServiceState_Click();
    ShowRates(s.Mils, s.CO2perKWh);

    chkLogToCSV->setChecked(s.LogToCSV);
    cboCSVInterval->setCurrentIndex(FindItemData(*cboCSVInterval, s.CSVInterval));
    txtCSVFilename->setText(modFile::CompactPath(s.CSVFilename, kPathChars));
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
    const modStateRates::StateRate* row =
        modStateRates::StateRateAt(cboServiceState->currentIndex());
    if (!row) return;
    ShowRates(row->Mils, row->CO2perKWh);
}

void frmOptions::ShowRates(double mils, double co2perKWh) {
    // Four decimals, or as many as the stored value has: the box shows what is stored.
    constexpr int32_t kDecimals = 4;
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
    dialog.selectFile(keptPath_);
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        if (!QFileInfo::exists(chosen) &&
            modMsgBox::ShowMessage(chosen + QStringLiteral("\r\nThis file does not exist.\r\nDo "
                                                           "you want to create it?"),
                                   platform::vbYesNo | platform::vbExclamation,
                                   QStringLiteral("Save Log File")) != platform::vbYes)
            continue;  // back to the choice
        txtCSVFilename->setText(modFile::CompactPath(chosen, kPathChars));
        keptPath_ = chosen;
        return;
    }
}

void frmOptions::cmdOK_Click() {
    using ProgramSettingsStore::SaveNamedSettings;
    ProgramSettings& s = Settings;
    bool reopen = false;
    QString notes;

    s.ShowAtLaunch = chkShowAtLaunch->isChecked();
    s.AutoUpdate = chkAutoUpdate->isChecked();
    s.RunAtStartup = chkRunAtStartup->isChecked();
    if (chkDemoMode->isChecked() != s.DemoMode) {
        if (!chkDemoMode->isChecked()) {
            s.DemoMode = false;
            reopen = true;
        } else if (modMsgBox::ShowMessage(
                       kDemoWarning, platform::vbOKCancel | platform::vbInformation,
                       QStringLiteral("Consider yourself warned!")) == platform::vbOK) {
            s.DemoMode = true;
            reopen = true;
        }
    }
    ApplyRunAtStartup();
    SaveNamedSettings({"ShowAtLaunch", "AutoUpdate", "RunAtStartup"}, notes);

    if (cboPortNum->currentIndex() >= 0) {
        const auto port = static_cast<int16_t>(cboPortNum->currentIndex() + 1);
        reopen = reopen || port != s.PortNum;
        s.PortNum = port;
    }
    reopen = TakeTrimmedText(*cboBaudRate, s.BaudRate) || reopen;
    reopen = TakeTrimmedText(*cboParity, s.Parity) || reopen;
    reopen = TakeTrimmedText(*cboDataBits, s.DataBits) || reopen;
    reopen = TakeTrimmedText(*cboStopBits, s.StopBits) || reopen;
    SaveNamedSettings({"PortNum", "BaudRate", "Parity", "DataBits", "StopBits"}, notes);

    if (cboServiceState->currentIndex() >= 0)
        s.ServiceState = static_cast<int16_t>(cboServiceState->currentIndex());
    if (const std::optional<double> shown = shownMils_.Untouched(*txtMils)) {
        s.Mils = *shown;
    } else if (const std::optional<double> price =
                   RegionalSettings::ReadCurrencyText(txtMils->text())) {
        s.Mils = std::nearbyint(*price * 10000) / 10000;  // an amount of money has four decimals
    }
    if (const std::optional<double> shown = shownCO2_.Untouched(*txtCO2)) {
        s.CO2perKWh = *shown;
    } else if (const std::optional<double> rate =
                   RegionalSettings::ReadNumberText(txtCO2->text())) {
        s.CO2perKWh = *rate;
    }
    SaveNamedSettings({"ServiceState", "Mils", "CO2perKWh"}, notes);

    if (keptPath_ != s.CSVFilename) host_.SetWriteCSVHeader(true);
    s.LogToCSV = chkLogToCSV->isChecked();
    s.CSVFilename = keptPath_;
    TakeItemData(*cboCSVInterval, s.CSVInterval);
    SaveNamedSettings({"LogToCSV", "CSVFilename", "CSVInterval"}, notes);

    s.LogToPachube = chkLogToPachube->isChecked();
    TakeItemData(*cboPachubeInterval, s.PachubeInterval);
    s.PachubeFeedURL = txtPachubeFeedURL->text();
    s.PachubeAPIKey = txtPachubeAPIKey->text();
    SaveNamedSettings({"LogToPachube", "PachubeInterval", "PachubeFeedURL", "PachubeAPIKey"},
                      notes);

    // What the spreadsheet post keeps of its sign-in and its feeds is dropped where the account
    // or a name it was found for changed.
    if (txtGoogleUsername->text() != s.GoogleUsername ||
        txtGooglePassword->text() != s.GooglePassword)
        host_.ClearGoogleAuthToken();
    if (txtGoogleDocName->text() != s.GoogleDocName) s.GoogleWorksheetsFeed.clear();
    if (txtGoogleWorksheetName->text() != s.GoogleWorksheetName) s.GoogleListFeed.clear();
    s.LogToGoogle = chkLogToGoogle->isChecked();
    s.GoogleUsername = txtGoogleUsername->text();
    s.GooglePassword = txtGooglePassword->text();
    TakeItemData(*cboGoogleInterval, s.GoogleInterval);
    s.GoogleDocName = txtGoogleDocName->text();
    s.GoogleWorksheetName = txtGoogleWorksheetName->text();
    SaveNamedSettings({"LogToGoogle", "GoogleInterval", "GoogleUsername", "GooglePassword",
                       "GoogleDocName", "GoogleWorksheetName"},
                      notes);

    s.LogToPowerMeter = chkLogToPowerMeter->isChecked();
    TakeItemData(*cboPowerMeterInterval, s.PowerMeterInterval);
    s.PowerMeterAuthInfo = txtPowerMeterAuthToken->text();
    SaveNamedSettings({"LogToPowerMeter", "PowerMeterInterval", "PowerMeterAuthInfo"}, notes);

    s.LogToTwitter = chkLogToTwitter->isChecked();
    s.AlarmsToTwitter = chkAlarmsToTwitter->isChecked();
    TakeItemData(*cboTwitterInterval, s.TwitterInterval);
    s.TwitterUsername = txtTwitterUsername->text();
    s.TwitterPassword = txtTwitterPassword->text();
    s.TwitterMessage = txtTwitterMessage->text();
    s.TwitterAlarmMessage = txtTwitterAlarmMessage->text();
    SaveNamedSettings({"LogToTwitter", "AlarmsToTwitter", "TwitterInterval", "TwitterUsername",
                       "TwitterPassword", "TwitterMessage", "TwitterAlarmMessage"},
                      notes);

    if (reopen) {
        host_.ClosePort();
        host_.OpenPort();
    }
    // The settings are in force; what the store did not keep, the user must hear of.
    if (!notes.isEmpty())
        modMsgBox::ShowMessage(notes, platform::vbExclamation | platform::vbOKOnly,
                               QStringLiteral("Error!"));
    accept();
}

void frmOptions::cmdCancel_Click() {
    reject();
}

void frmOptions::ApplyRunAtStartup() {
    QString failure;
    if (Settings.RunAtStartup) {
        if (platform::Autostart::Write(QCoreApplication::applicationFilePath(), failure)) return;
        failure = QStringLiteral("Pellucor could not be set to run when you log in: ") + failure;
    } else {
        if (platform::Autostart::Remove(failure)) return;
        failure =
            QStringLiteral("Pellucor could not be kept from running when you log in: ") + failure;
    }
    modMsgBox::ShowMessage(failure, platform::vbExclamation | platform::vbOKOnly,
                           QStringLiteral("Error!"));
}
