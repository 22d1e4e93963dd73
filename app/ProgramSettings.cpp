#include "ProgramSettings.h"

#include "platform/MessageBox.h"
#include "platform/ProtectedData.h"
#include "support/ServiceHosts.h"
#include "support/StoredText.h"
#include "support/modNumeric.h"
#include "support/modRegistry.h"
#include "support/modString.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <array>
#include <variant>

ProgramSettings Settings;

namespace {

const QString kSection = QStringLiteral("Settings");

// The main window's AlwaysOnTop is read and written with the settings but is not one of them.
struct WindowField {};

using Member =
    std::variant<bool ProgramSettings::*, int16_t ProgramSettings::*, int32_t ProgramSettings::*,
                 double ProgramSettings::*, QString ProgramSettings::*, WindowField>;

struct Row {
    Setting setting;
    const char* name;
    Member member;
    // Its place among the exit's writes, from 1; 0 for a setting only the options dialog saves.
    int exitOrder;
    bool protectedText = false;  // stored encrypted for the user
};

#define ROW(name, ...)                                            \
    Row {                                                         \
        Setting::name, #name, &ProgramSettings::name, __VA_ARGS__ \
    }

// One row for each setting, in the order of the enumeration, which is the order start-up reads
// them in. The exit writes them in another order, nearly the same.
constexpr std::array kRows = {
    Row{Setting::AlwaysOnTop, "AlwaysOnTop", WindowField{}, 1},
    ROW(ShowAtLaunch, 2),
    ROW(AutoUpdate, 3),
    ROW(RunAtStartup, 4),
    ROW(DemoMode, 5),
    ROW(PortNum, 6),
    ROW(BaudRate, 7),
    ROW(Parity, 8),
    ROW(DataBits, 9),
    ROW(StopBits, 10),
    ROW(ServiceState, 0),
    ROW(Mils, 0),
    ROW(CO2perKWh, 0),
    ROW(LogToCSV, 11),
    ROW(CSVFilename, 12),
    ROW(CSVInterval, 13),
    ROW(LogToPachube, 14),
    ROW(PachubeInterval, 15),
    ROW(PachubeFeedURL, 16),
    ROW(PachubeAPIKey, 17, true),
    ROW(LogToGoogle, 18),
    ROW(GoogleUsername, 20),
    ROW(GooglePassword, 21, true),
    ROW(GoogleInterval, 19),
    ROW(GoogleDocName, 22),
    ROW(GoogleWorksheetName, 23),
    ROW(GoogleSpreadsheetsFeed, 24),
    ROW(GoogleWorksheetsFeed, 25),
    ROW(GoogleListFeed, 26),
    ROW(LogToPowerMeter, 27),
    ROW(PowerMeterInterval, 28),
    ROW(PowerMeterAuthInfo, 29, true),
    ROW(LogToTwitter, 30),
    ROW(AlarmsToTwitter, 31),
    ROW(TwitterUsername, 33),
    ROW(TwitterPassword, 34, true),
    ROW(TwitterMessage, 35),
    ROW(TwitterAlarmMessage, 36),
    ROW(TwitterInterval, 32),
};

#undef ROW

constexpr bool RowsFollowTheSettings() {
    for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].setting != static_cast<Setting>(i)) return false;
    return kRows.back().setting == Setting::TwitterInterval;
}
static_assert(RowsFollowTheSettings(), "each setting has its row, at the setting's number");

constexpr auto kExitRows = static_cast<size_t>(
    std::ranges::count_if(kRows, [](const Row& row) { return row.exitOrder > 0; }));

constexpr bool ExitPlacesAreEachOneRows() {
    for (size_t place = 1; place <= kExitRows; ++place)
        if (std::ranges::count(kRows, static_cast<int>(place), &Row::exitOrder) != 1) return false;
    return true;
}
static_assert(ExitPlacesAreEachOneRows(), "the exit's places run from 1, each one row's");

// The settings the exit writes, in its order.
constexpr std::array<Setting, kExitRows> kExitOrder = [] {
    std::array<Setting, kExitRows> order{};
    for (const Row& row : kRows)
        if (row.exitOrder > 0) order[static_cast<size_t>(row.exitOrder) - 1] = row.setting;
    return order;
}();

const Row& RowOf(Setting setting) {
    return kRows[static_cast<size_t>(setting)];
}

QString App() {
    return platform::ProgramTitle();
}

// The value a row holds now, as SaveSetting takes it.
QVariant Value(const Row& row, const ProgramSettings& s, bool alwaysOnTop) {
    return std::visit(
        [&](auto member) -> QVariant {
            if constexpr (std::is_same_v<decltype(member), WindowField>) {
                return alwaysOnTop;
            } else {
                return QVariant::fromValue(s.*member);
            }
        },
        row.member);
}

// Converts the stored text into the row's member; false when it does not convert.
bool Assign(const Row& row, const QString& text, ProgramSettings& s, bool& alwaysOnTop) {
    bool ok = true;
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, WindowField>) {
                const bool v = StoredText::ParseBoolean(text, &ok);
                if (ok) alwaysOnTop = v;
            } else if constexpr (std::is_same_v<M, bool ProgramSettings::*>) {
                const bool v = StoredText::ParseBoolean(text, &ok);
                if (ok) s.*member = v;
            } else if constexpr (std::is_same_v<M, int16_t ProgramSettings::*>) {
                const int16_t v = StoredText::ParseInteger(text, &ok);
                if (ok) s.*member = v;
            } else if constexpr (std::is_same_v<M, int32_t ProgramSettings::*>) {
                const int32_t v = StoredText::ParseLong(text, &ok);
                if (ok) s.*member = v;
            } else if constexpr (std::is_same_v<M, double ProgramSettings::*>) {
                const double v = StoredText::ParseNumber(text, &ok);
                if (ok) s.*member = v;
            } else {
                s.*member = text;
            }
        },
        row.member);
    return ok;
}

// The protected settings whose stored text is sealed under a key this user no longer has. Each
// reads as empty and keeps its stored text until a new value is given, so that the secret
// comes back when the key does.
QSet<QString>& SealedSecrets() {
    static QSet<QString> names;
    return names;
}

QString Unreadable(const QString& name, const QString& text) {
    return QStringLiteral("The stored setting \"%1\" could not be read: \"%2\"").arg(name, text);
}

}  // namespace

ProgramSettings ProgramSettings::Defaults() {
    ProgramSettings defaults;
    // The program's own folder is not the user's to write to: the log lives with the user's
    // data, in the program's folder there, made when it is missing.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Brackwen/Pellucor");
    QDir().mkpath(folder);
    defaults.CSVFilename = folder + QStringLiteral("/pellucor.csv");
    defaults.PachubeFeedURL = ServiceHosts::Current().PachubeFeed;
    return defaults;
}

namespace ProgramSettingsStore {

QString LoadSettings(bool& alwaysOnTop) {
    const ProgramSettings defaults = ProgramSettings::Defaults();
    Settings = defaults;
    alwaysOnTop = false;
    SealedSecrets().clear();
    QString failures;
    for (const Row& row : kRows) {
        const QString name = QString::fromLatin1(row.name);
        const QString defaultText = StoredText::FormatValue(Value(row, defaults, false));
        QString text = modRegistry::GetSetting(App(), kSection, name, defaultText);
        if (row.protectedText) {
            const std::optional<QString> plain = platform::ProtectedData::Unprotect(text);
            if (!plain) {
                SealedSecrets().insert(name);
                modString::AppendLine(failures,
                                      QStringLiteral("The stored setting \"%1\" cannot be "
                                                     "decrypted with this user's key (the key "
                                                     "file was lost or replaced): enter it again.")
                                          .arg(name));
            }
            text = plain.value_or(QString());
        }
        if (!Assign(row, text, Settings, alwaysOnTop))
            modString::AppendLine(failures, Unreadable(name, text));
    }
    return failures;
}

int32_t LoadDisplaySelection(const QString& name, QString& failures) {
    const QString text = modRegistry::GetSetting(App(), kSection, name, QStringLiteral("0"));
    bool ok = false;
    const int32_t value = StoredText::ParseLong(text, &ok);
    if (ok) return value;
    modString::AppendLine(failures, Unreadable(name, text));
    return 0;
}

DisplayUnit LoadDisplayUnit(const QString& name, QString& failures) {
    // Every int32_t value is one of the enumeration's, named or not.
    return static_cast<DisplayUnit>(LoadDisplaySelection(name, failures));
}

void ClampIntervals() {
    using modNumeric::ClampLong;
    Settings.CSVInterval = ClampLong(Settings.CSVInterval, 60, 3600);
    Settings.GoogleInterval = ClampLong(Settings.GoogleInterval, 60, 3600);
    Settings.PachubeInterval = ClampLong(Settings.PachubeInterval, 60, 3600);
    Settings.PowerMeterInterval = ClampLong(Settings.PowerMeterInterval, 600, 3600);
    Settings.TwitterInterval = ClampLong(Settings.TwitterInterval, 1, 24);
}

QStringList ProtectedValues(const ProgramSettings& values) {
    QStringList secrets;
    for (const Row& row : kRows)
        if (row.protectedText) secrets << Value(row, values, false).toString();
    return secrets;
}

namespace {

bool Save(const QString& name, const QVariant& value, QString& notes) {
    if (modRegistry::SaveSetting(App(), kSection, name, value)) return true;
    modString::AppendLine(notes,
                          QStringLiteral("The setting \"%1\" could not be written.").arg(name));
    return false;
}

// Writes one row as it stands now; false when the write failed. A protected setting is written
// encrypted, or not at all (a note says that its stored value was kept); a sealed secret that
// nobody replaced stays as it is stored.
bool SaveRow(const ProgramSettings& values, Setting setting, bool alwaysOnTop, QString& notes) {
    const Row& row = RowOf(setting);
    const QString name = QString::fromLatin1(row.name);
    QVariant value = Value(row, values, alwaysOnTop);
    if (row.protectedText) {
        if (SealedSecrets().contains(name) && value.toString().isEmpty()) return true;
        // A secret never reaches the store in the clear: without a key it is not written.
        const std::optional<QString> sealed = platform::ProtectedData::Protect(value.toString());
        if (!sealed) {
            modString::AppendLine(notes, QStringLiteral("The setting \"%1\" could not be stored "
                                                        "encrypted; the stored value was kept.")
                                             .arg(name));
            return true;
        }
        value = *sealed;
    }
    return Save(name, value, notes);
}

}  // namespace

bool SaveSettings(bool alwaysOnTop, const DisplaySelections& selections, QString& notes) {
    bool written = true;
    for (const Setting setting : kExitOrder)
        written = SaveRow(Settings, setting, alwaysOnTop, notes) && written;
    const std::pair<const char*, int32_t> displays[] = {
        {"CurrentUnit", static_cast<int32_t>(selections.CurrentUnit)},
        {"CurrentInterval", selections.CurrentInterval},
        {"RecentUnit", static_cast<int32_t>(selections.RecentUnit)},
        {"RecentInterval", selections.RecentInterval},
        {"TotalUnit", static_cast<int32_t>(selections.TotalUnit)},
    };
    for (const auto& [name, value] : displays)
        written = Save(QString::fromLatin1(name), value, notes) && written;
    return written;
}

bool SaveListedSettings(const ProgramSettings& values, std::span<const Setting> settings,
                        QString& notes) {
    bool written = true;
    for (const Setting setting : settings)
        written = SaveRow(values, setting, false, notes) && written;
    return written;
}

}  // namespace ProgramSettingsStore
