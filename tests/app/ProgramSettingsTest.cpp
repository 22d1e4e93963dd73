/*
 * Drives ProgramSettingsStore against a temporary registry store: defaults, reading back,
 * clamping, the order of writing, sealed secrets and a refused write. Loading fills the global
 * Settings and hands alwaysOnTop back separately; saving writes Settings together with the on-top
 * flag and the display selection passed as arguments. As Settings outlives each test, a test loads
 * or assigns it before relying on it. Where the default log path or the key of the secrets
 * matters, XDG_DATA_HOME points to a temporary folder, since both lie beneath it.
 */
#include "app/ProgramSettings.h"
#include "platform/Registry.h"
#include "support/RegionalSettings.h"
#include "support/modRegistry.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/ScopedLocale.h"
#include "tests/fixtures/ScopedRegistryStore.h"
#include "tests/fixtures/ScopedServiceHosts.h"
#include "tests/fixtures/StoreFaults.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QMap>

#include <gtest/gtest.h>

namespace {

const QString kApp = QStringLiteral("Pellucor");
const QString kSection = QStringLiteral("Settings");

// Reads the raw text past ProgramSettingsStore. The marker stands for a name the store lacks, so a
// value that was never written can't pass for the expected text.
QString Stored(const QString& name) {
    return modRegistry::GetSetting(kApp, kSection, name, QStringLiteral("<missing>"));
}
// Writes straight to the store, so a test can plant text the program itself would not save, such
// as a malformed number or a plain password.
void Store(const QString& name, const QString& text) {
    EXPECT_TRUE(modRegistry::SaveSetting(kApp, kSection, name, text)) << name.toStdString();
}

// Returns the names in the order the store enumerates them, which the test of the writing order
// relies on; the values are dropped.
QStringList StoredNames() {
    QStringList names;
    QMap<QString, QString> values;
    EXPECT_TRUE(modRegistry::EnumRegValues(
        modRegistry::HKEY_CURRENT_USER, "Software\\Brackwen\\Pellucor\\Settings", names, values));
    return names;
}

}  // namespace

TEST(ProgramSettings, DefaultsOnAnEmptyStore) {
    ScopedRegistryStore store;
    QTemporaryDir dataHome;
    // Declared after dataHome and so destroyed before it: the variable stops pointing at the
    // folder before the folder is deleted.
    ScopedEnvironment data("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    ScopedLocale pin("en_US");
    // Starts as true, so the false expected below can only come from LoadSettings.
    bool alwaysOnTop = true;
    EXPECT_EQ(ProgramSettingsStore::LoadSettings(alwaysOnTop), "");
    EXPECT_FALSE(alwaysOnTop);
    EXPECT_TRUE(Settings == ProgramSettings::Defaults());
    // The log goes to the user's data folder, which is there to write to.
    EXPECT_EQ(Settings.CSVFilename, dataHome.path() + "/Brackwen/Pellucor/pellucor.csv");
    EXPECT_TRUE(QFileInfo(dataHome.path() + "/Brackwen/Pellucor").isDir());
    EXPECT_EQ(Settings.PachubeFeedURL, "https://www.pachube.com/api/feeds/1234.xml");
    // Each default under its stored name, as the exit writes it.
    QString notes;
    // The empty selection stands for zeros, hence "0" for CurrentUnit and TotalUnit in the table
    // below.
    EXPECT_TRUE(ProgramSettingsStore::SaveSettings(false, {}, notes));
    EXPECT_EQ(notes, "");
    const struct {
        const char* name;
        const char* text;
    } defaults[] = {
        {"AlwaysOnTop", "False"},
        {"ShowAtLaunch", "True"},
        {"AutoUpdate", "True"},
        {"RunAtStartup", "False"},
        {"DemoMode", "False"},
        {"PortNum", "3"},
        {"BaudRate", "9600"},
        {"Parity", "N"},
        {"DataBits", "8"},
        {"StopBits", "1"},
        {"LogToCSV", "True"},
        {"CSVInterval", "300"},
        {"LogToPachube", "False"},
        {"PachubeInterval", "300"},
        {"PachubeFeedURL", "https://www.pachube.com/api/feeds/1234.xml"},
        {"LogToGoogle", "False"},
        {"GoogleInterval", "300"},
        {"GoogleDocName", "pellucor"},
        {"GoogleWorksheetName", "Sheet1"},
        {"LogToPowerMeter", "False"},
        {"PowerMeterInterval", "600"},
        {"LogToTwitter", "False"},
        {"AlarmsToTwitter", "False"},
        {"TwitterInterval", "24"},
        {"TwitterMessage", "Currently using %W, %D so far today, %Y yesterday."},
        {"TwitterAlarmMessage",
         "The %N has generated an alarm! It is currently using %W of power."},
        {"CurrentUnit", "0"},
        {"TotalUnit", "0"},
    };
    for (const auto& d : defaults) EXPECT_EQ(Stored(d.name), d.text) << d.name;
    // Mils, CO2perKWh and ServiceState are not among the names this save writes, so they are
    // checked in memory instead of through Stored.
    EXPECT_EQ(Settings.Mils, 0.106);
    EXPECT_EQ(Settings.CO2perKWh, 0.1251);
    EXPECT_EQ(Settings.PachubeAPIKey, "Your Pachube feed API Key should be pasted here...");
    EXPECT_EQ(Settings.PowerMeterAuthInfo,
              "Your complete Google PowerMeter Authentication Info should be pasted here...");
    EXPECT_EQ(Settings.GoogleUsername, "");
    EXPECT_EQ(Settings.ServiceState, 0);

    // A path the user chose stays as it is.
    Store("CSVFilename", "/srv/logs/power.csv");
    ProgramSettingsStore::LoadSettings(alwaysOnTop);
    EXPECT_EQ(Settings.CSVFilename, "/srv/logs/power.csv");
}

TEST(ProgramSettings, ExampleFeedComesFromTheHostTable) {
    TestHttpServer tls(TestHttpServer::Security::Tls);
    {
        // The inner scope ends the replacement of the hosts. Defaults() must read the host table
        // at each call: a feed address fixed at startup would miss the test server.
        ScopedServiceHosts hosts(tls);
        EXPECT_EQ(ProgramSettings::Defaults().PachubeFeedURL, tls.Url("/api/feeds/1234.xml"));
        EXPECT_EQ(ServiceHosts::Current().Twitter, tls.BaseUrl());
    }
    EXPECT_TRUE(ServiceHosts::Current() == ServiceHosts::BuiltIn());
}

TEST(ProgramSettings, ExitWritesTheListedNamesInOrder) {
    ScopedRegistryStore store;
    Settings = ProgramSettings::Defaults();
    QString notes;
    // The selection fills CurrentUnit, CurrentInterval, RecentUnit, RecentInterval and TotalUnit
    // in that order, so the 4 is the one read back as RecentInterval at the end.
    ProgramSettingsStore::SaveSettings(
        true, {DisplayUnit::Energy, 2, DisplayUnit::CO2, 4, DisplayUnit::Cost}, notes);
    // The comparison is of whole lists, so a name that is missing, extra or out of place fails it.
    // A newly saved setting has to be added here at its position in the writing order.
    const QStringList expected = {"AlwaysOnTop",
                                  "ShowAtLaunch",
                                  "AutoUpdate",
                                  "RunAtStartup",
                                  "DemoMode",
                                  "PortNum",
                                  "BaudRate",
                                  "Parity",
                                  "DataBits",
                                  "StopBits",
                                  "LogToCSV",
                                  "CSVFilename",
                                  "CSVInterval",
                                  "LogToPachube",
                                  "PachubeInterval",
                                  "PachubeFeedURL",
                                  "PachubeAPIKey",
                                  "LogToGoogle",
                                  "GoogleInterval",
                                  "GoogleUsername",
                                  "GooglePassword",
                                  "GoogleDocName",
                                  "GoogleWorksheetName",
                                  "GoogleSpreadsheetsFeed",
                                  "GoogleWorksheetsFeed",
                                  "GoogleListFeed",
                                  "LogToPowerMeter",
                                  "PowerMeterInterval",
                                  "PowerMeterAuthInfo",
                                  "LogToTwitter",
                                  "AlarmsToTwitter",
                                  "TwitterInterval",
                                  "TwitterUsername",
                                  "TwitterPassword",
                                  "TwitterMessage",
                                  "TwitterAlarmMessage",
                                  "CurrentUnit",
                                  "CurrentInterval",
                                  "RecentUnit",
                                  "RecentInterval",
                                  "TotalUnit"};
    EXPECT_EQ(StoredNames(),
              expected);  // ServiceState, Mils and CO2perKWh are the options dialog's
    EXPECT_EQ(Stored("AlwaysOnTop"), "True");
    EXPECT_EQ(Stored("RecentInterval"), "4");
}

TEST(ProgramSettings, ReadBackRules) {
    // A Boolean takes numbers, with 0 as false and -1 as true, and True in mixed case. Whole
    // numbers round a half to the even neighbour: 3.5 to 4, but 2.5 to 2. Under de_DE both 0.125
    // and 0,125 give 0.125, so a value stored with a point still reads correctly there.
    const struct {
        const char* locale;
        const char* name;
        const char* text;
        QVariant expected;
    } cases[] = {
        {"en_US", "DemoMode", "0", false},
        {"en_US", "DemoMode", "-1", true},
        {"en_US", "DemoMode", "tRuE", true},
        {"en_US", "PortNum", "3.5", 4},
        {"en_US", "PortNum", "2.5", 2},
        {"en_US", "Mils", "0.125", 0.125},
        {"de_DE", "Mils", "0.125", 0.125},
        {"de_DE", "Mils", "0,125", 0.125},
        {"en_US", "GoogleDocName", "", "pellucor"},  // empty is missing
    };
    for (const auto& c : cases) {
        // A new store for each row, so that a value planted by an earlier row can't reach this
        // one.
        ScopedRegistryStore store;
        ScopedLocale pin(c.locale);
        Store(c.name, c.text);
        bool alwaysOnTop = false;
        EXPECT_EQ(ProgramSettingsStore::LoadSettings(alwaysOnTop), "") << c.name << " " << c.text;
        // Picks the member that belongs to the row's name. A name without a branch of its own
        // falls through to GoogleDocName, so a row for another setting needs a branch here.
        // PortNum is made an int to match the type of the expected value.
        const QVariant actual = QString(c.name) == "DemoMode"  ? QVariant(Settings.DemoMode)
                                : QString(c.name) == "PortNum" ? QVariant(int(Settings.PortNum))
                                : QString(c.name) == "Mils"    ? QVariant(Settings.Mils)
                                                               : QVariant(Settings.GoogleDocName);
        EXPECT_EQ(actual, c.expected) << c.locale << " " << c.name << " " << c.text;
    }
}

TEST(ProgramSettings, OneBadValueKeepsOnlyItsDefault) {
    ScopedRegistryStore store;
    ScopedLocale pin("en_US");
    Store("ShowAtLaunch", "False");
    Store("PortNum", "70000");  // outside 16 bits
    Store("Mils", "0,106");     // grouping is never stored: this is no number here
    Store("CSVInterval", "many");
    Store("TwitterInterval", "12");
    bool alwaysOnTop = false;
    const QString failures = ProgramSettingsStore::LoadSettings(alwaysOnTop);
    EXPECT_TRUE(failures.contains("PortNum"));
    EXPECT_TRUE(failures.contains("Mils"));
    EXPECT_TRUE(failures.contains("CSVInterval"));
    // Three failures have two line breaks between them and none after the last.
    EXPECT_EQ(failures.count("\r\n"), 2);
    EXPECT_FALSE(Settings.ShowAtLaunch);
    EXPECT_EQ(Settings.PortNum, 3);
    EXPECT_EQ(Settings.Mils, 0.106);
    EXPECT_EQ(Settings.CSVInterval, 300);
    EXPECT_EQ(Settings.TwitterInterval, 12);  // rows after the bad ones still load

    QString selectionFailures;
    Store("TotalUnit", "CO2");
    // The text "CO2" is not taken for the unit of that name: the selection is stored as a number,
    // so this falls back to 0 and the failure names the setting.
    EXPECT_EQ(ProgramSettingsStore::LoadDisplaySelection("TotalUnit", selectionFailures), 0);
    EXPECT_TRUE(selectionFailures.contains("TotalUnit"));
    Store("TotalUnit", "3");
    EXPECT_EQ(ProgramSettingsStore::LoadDisplaySelection("TotalUnit", selectionFailures), 3);
}

TEST(ProgramSettings, IntervalClamps) {
    // Each row names a member and a value on or beyond a limit. The log intervals shown run from
    // 60 up to 3600, PowerMeterInterval starts at 600, and TwitterInterval lies between 1 and 24.
    // The 900 is within its range and must come through unchanged.
    const struct {
        int32_t ProgramSettings::*member;
        int32_t stored, clamped;
    } cases[] = {
        {&ProgramSettings::CSVInterval, 30, 60},
        {&ProgramSettings::CSVInterval, 10, 60},
        {&ProgramSettings::CSVInterval, 4000, 3600},
        {&ProgramSettings::PachubeInterval, 5000, 3600},
        {&ProgramSettings::GoogleInterval, 59, 60},
        {&ProgramSettings::PowerMeterInterval, 300, 600},
        {&ProgramSettings::PowerMeterInterval, 900, 900},
        {&ProgramSettings::TwitterInterval, 0, 1},
        {&ProgramSettings::TwitterInterval, 48, 24},
    };
    for (const auto& c : cases) {
        Settings = ProgramSettings{};
        // The dot binds tighter than .* does, so c.member is looked up first and then applied to
        // Settings.
        Settings.*c.member = c.stored;
        ProgramSettingsStore::ClampIntervals();
        EXPECT_EQ(Settings.*c.member, c.clamped) << c.stored;
    }
}

TEST(ProgramSettings, SecretsAreStoredEncrypted) {
    ScopedRegistryStore store;
    QTemporaryDir dataHome;
    ScopedEnvironment data("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    Store("TwitterPassword", "plain-from-an-old-run");
    bool alwaysOnTop = false;
    ProgramSettingsStore::LoadSettings(alwaysOnTop);
    EXPECT_EQ(Settings.TwitterPassword, "plain-from-an-old-run");  // a plain value is used as it is
    Settings.GooglePassword = "s3cret-Passw0rd";
    // Replaces the default hint text with an empty secret. It must come back empty after the
    // reload, not as the hint again.
    Settings.PachubeAPIKey = "";
    QString notes;
    EXPECT_TRUE(ProgramSettingsStore::SaveSettings(false, {}, notes));
    EXPECT_EQ(notes, "");
    const QString first = Stored("GooglePassword");
    // Checks the raw stored text, since Settings would show the password in clear either way.
    EXPECT_FALSE(first.contains("s3cret"));
    EXPECT_FALSE(Stored("TwitterPassword").contains("plain-from"));  // written back encrypted
    ProgramSettingsStore::SaveSettings(false, {}, notes);
    EXPECT_NE(Stored("GooglePassword"), first);  // a fresh nonce every save

    // Clears the secrets in memory, so that the values checked next must have been read from the
    // store and decrypted.
    Settings = ProgramSettings{};
    ProgramSettingsStore::LoadSettings(alwaysOnTop);
    EXPECT_EQ(Settings.GooglePassword, "s3cret-Passw0rd");
    EXPECT_EQ(Settings.TwitterPassword, "plain-from-an-old-run");
    EXPECT_EQ(Settings.PachubeAPIKey, "");  // an empty secret comes back empty
}

TEST(ProgramSettings, ASecretWhoseKeyIsLostStaysStoredUntilReplaced) {
    ScopedRegistryStore store;
    QTemporaryDir dataHome;
    ScopedEnvironment data("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    // The key lies in the data folder, apart from the settings it seals, so a test can take it
    // away while the store stays intact.
    const QString keyFile = dataHome.path() + "/Brackwen/Pellucor/keys/secret.key";
    bool alwaysOnTop = false;
    ProgramSettingsStore::LoadSettings(alwaysOnTop);
    Settings.GooglePassword = "g00gle";
    Settings.TwitterPassword = "tw1tter";
    QString notes;
    ASSERT_TRUE(ProgramSettingsStore::SaveSettings(false, {}, notes));
    const QString google = Stored("GooglePassword");
    const QString twitter = Stored("TwitterPassword");
    // Moved aside rather than deleted, because the last part of the test puts it back.
    ASSERT_TRUE(QFile::rename(keyFile, keyFile + ".saved"));

    // Without its key each sealed secret reads as empty and is named, once.
    const QString failures = ProgramSettingsStore::LoadSettings(alwaysOnTop);
    EXPECT_EQ(Settings.GooglePassword, "");
    EXPECT_EQ(Settings.TwitterPassword, "");
    // PachubeAPIKey is named too, although the test never set it: its default text was sealed by
    // the same save.
    for (const char* name : {"GooglePassword", "TwitterPassword", "PachubeAPIKey"})
        EXPECT_EQ(failures.count(name), 1) << name << " in " << failures.toStdString();
    EXPECT_FALSE(failures.contains("GoogleUsername"));

    // The save leaves them as they are stored, nested in nothing; a new value replaces one.
    Settings.TwitterPassword = "new-one";
    ASSERT_TRUE(ProgramSettingsStore::SaveSettings(false, {}, notes));
    // In memory the password is now empty because it could not be opened. Writing that empty value
    // would destroy a secret that can still be recovered, so the stored text must stay identical.
    EXPECT_EQ(Stored("GooglePassword"), google);
    EXPECT_NE(Stored("TwitterPassword"), twitter);
    ProgramSettingsStore::LoadSettings(alwaysOnTop);
    // A second round of load and save must not wear the secret away either, although the store now
    // also holds a value sealed with a newer key.
    ASSERT_TRUE(ProgramSettingsStore::SaveSettings(false, {}, notes));
    EXPECT_EQ(Stored("GooglePassword"), google);

    // With the old key back, the old secret comes back.
    ASSERT_TRUE(QFile::remove(keyFile));
    // Saving the new password made another key file. QFile::rename does not overwrite, so that
    // file has to be removed before the old key can take its name again.
    ASSERT_TRUE(QFile::rename(keyFile + ".saved", keyFile));
    ProgramSettingsStore::LoadSettings(alwaysOnTop);
    EXPECT_EQ(Settings.GooglePassword, "g00gle");
}

TEST(ProgramSettings, AWriteTheStoreRefusesIsReported) {
    ScopedRegistryStore store;
    QTemporaryDir dataHome;
    ScopedEnvironment data("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    bool alwaysOnTop = false;
    ProgramSettingsStore::LoadSettings(alwaysOnTop);
    // Set after the load and before the save, so that one name is refused and the rest of the
    // writing goes on. The result is false, and the note names the refused setting.
    StoreFaults::RefuseWritesOf("CSVInterval");
    QString notes;
    EXPECT_FALSE(ProgramSettingsStore::SaveSettings(false, {}, notes));
    EXPECT_EQ(notes, "The setting \"CSVInterval\" could not be written.");
    EXPECT_EQ(Stored("CSVFilename"), Settings.CSVFilename);  // the others are written
}
