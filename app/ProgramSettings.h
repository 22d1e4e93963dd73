#pragma once

#include "app/DisplayUnit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

// The program's settings: program-wide variables, each named like its value in the registry
// section "Settings", with its built-in default. They are read once at start-up and are the
// settings from then on; the exit and the options dialog write them back.
struct ProgramSettings {
    bool ShowAtLaunch = true;
    bool AutoUpdate = true;
    bool RunAtStartup = false;
    bool DemoMode = false;
    int16_t PortNum = 3;
    QString BaudRate = QStringLiteral("9600");
    QString Parity = QStringLiteral("N");
    QString DataBits = QStringLiteral("8");
    QString StopBits = QStringLiteral("1");
    int16_t ServiceState = 0;
    double Mils = 0.106;        // price per kWh
    double CO2perKWh = 0.1251;  // lbs of CO2 per kWh
    bool LogToCSV = true;
    QString CSVFilename;        // "pellucor.csv" in the user's data folder: see Defaults()
    int32_t CSVInterval = 300;  // seconds
    bool LogToPachube = false;
    int32_t PachubeInterval = 300;
    QString PachubeFeedURL;  // the host table's example feed: see Defaults()
    QString PachubeAPIKey = QStringLiteral("Your Pachube feed API Key should be pasted here...");
    bool LogToGoogle = false;
    QString GoogleUsername;
    QString GooglePassword;
    int32_t GoogleInterval = 300;
    QString GoogleDocName = QStringLiteral("pellucor");
    QString GoogleWorksheetName = QStringLiteral("Sheet1");
    QString GoogleSpreadsheetsFeed;
    QString GoogleWorksheetsFeed;
    QString GoogleListFeed;
    bool LogToPowerMeter = false;
    int32_t PowerMeterInterval = 600;
    QString PowerMeterAuthInfo = QStringLiteral(
        "Your complete Google PowerMeter Authentication Info should be pasted here...");
    bool LogToTwitter = false;
    bool AlarmsToTwitter = false;
    QString TwitterUsername;
    QString TwitterPassword;
    QString TwitterMessage = QStringLiteral("Currently using %W, %D so far today, %Y yesterday.");
    QString TwitterAlarmMessage =
        QStringLiteral("The %N has generated an alarm! It is currently using %W of power.");
    int32_t TwitterInterval = 24;  // hours

    bool operator==(const ProgramSettings&) const = default;

    // The built-in defaults, the CSV file's folder included (it needs the running program).
    static ProgramSettings Defaults();
};

// The settings of this run.
extern ProgramSettings Settings;

// The values of the registry section "Settings" that the settings and the main window's
// AlwaysOnTop are read from and written to, one for each, in the order start-up reads them.
// The saves are given these, so that the compiler checks each name.
enum class Setting {
    AlwaysOnTop,
    ShowAtLaunch,
    AutoUpdate,
    RunAtStartup,
    DemoMode,
    PortNum,
    BaudRate,
    Parity,
    DataBits,
    StopBits,
    ServiceState,
    Mils,
    CO2perKWh,
    LogToCSV,
    CSVFilename,
    CSVInterval,
    LogToPachube,
    PachubeInterval,
    PachubeFeedURL,
    PachubeAPIKey,
    LogToGoogle,
    GoogleUsername,
    GooglePassword,
    GoogleInterval,
    GoogleDocName,
    GoogleWorksheetName,
    GoogleSpreadsheetsFeed,
    GoogleWorksheetsFeed,
    GoogleListFeed,
    LogToPowerMeter,
    PowerMeterInterval,
    PowerMeterAuthInfo,
    LogToTwitter,
    AlarmsToTwitter,
    TwitterUsername,
    TwitterPassword,
    TwitterMessage,
    TwitterAlarmMessage,
    TwitterInterval,  // the last: the rows of the store end with it
};

// The display selections of the pages, stored beside the settings.
struct DisplaySelections {
    DisplayUnit CurrentUnit = DisplayUnit::Power;
    int32_t CurrentInterval = 0;
    DisplayUnit RecentUnit = DisplayUnit::Power;
    int32_t RecentInterval = 0;
    DisplayUnit TotalUnit = DisplayUnit::Power;
};

namespace ProgramSettingsStore {

// Reads every setting into Settings and the main window's AlwaysOnTop, in the stored order.
// Each value converts on its own: one that does not keeps its default, and the description
// of every such value is returned for the start-up to report once (empty when all read). A
// protected setting sealed under a key this user no longer has reads as empty and is named
// too; its stored text stays until a new value replaces it.
QString LoadSettings(bool& alwaysOnTop);

// One display selection (default 0); a stored text that is no number gives 0 and a report.
int32_t LoadDisplaySelection(const QString& name, QString& failures);
// The same for a unit selection; a stored number that is no unit comes back as it is, which a
// unit selector refuses, keeping its own.
DisplayUnit LoadDisplayUnit(const QString& name, QString& failures);

// Holds the logging intervals within their limits; start-up runs it after the load.
void ClampIntervals();

// What the protected settings of Values hold (the passwords, the Pachube API key and the
// PowerMeter authentication text), in the stored order.
QStringList ProtectedValues(const ProgramSettings& values);

// The exit's save: every setting but ServiceState, Mils and CO2perKWh, then the display
// selections. False when a write failed. A protected setting whose encryption is not possible
// is not written at all (the stored value stays). Notes gets a line for every setting that was
// not written.
bool SaveSettings(bool alwaysOnTop, const DisplaySelections& selections, QString& notes);

// The options dialog's save: the listed settings (never AlwaysOnTop, which is the window's)
// as Values holds them, in the order given, protected ones as the exit writes them. False when
// one was not written; Notes gets a line for each. The caller makes it one unit with a
// RegistryTransaction.
bool SaveListedSettings(const ProgramSettings& values, std::span<const Setting> settings,
                        QString& notes);

}  // namespace ProgramSettingsStore
