// The time-zone database of the registry, served from the system's tz database, and the
// platform's current zone.

#include "platform/OleDate.h"
#include "platform/Registry.h"
#include "platform/TimeZoneInformation.h"
#include "platform/TimeZoneRegistry.h"
#include "platform/TimeZoneRules.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <QTimeZone>
#include <QtEndian>

#include <gmock/gmock.h>

using namespace platform;
namespace Error = platform::RegistryError;
using testing::ElementsAre;

namespace {

// Every path below is this key plus "\\" and a zone name; the slash inside a tz name such as
// America/New_York is part of the key's name and separates nothing.
const QString kTimeZones = QString::fromUtf16(kTimeZonesKey);

// Leaves the year at 0, which makes the date a yearly rule: day counts the weekday's occurrences
// in the month, 5 standing for the last one, and Sunday is day 0. Date(11, 0, 1, 2) is therefore
// the first Sunday of November at 02:00, not 1 November.
SYSTEMTIME Date(int16_t month, int16_t dayOfWeek, int16_t day, int16_t hour, int16_t minute = 0,
                int16_t second = 0, int16_t milliseconds = 0) {
    return {0, month, dayOfWeek, day, hour, minute, second, milliseconds};
}

// Biases are minutes to add to local time to get UTC, and the daylight bias is added to the first:
// 300 and -60 give 240 in summer, which is UTC-4. The standard date, where daylight time ends,
// comes before the daylight date, as in the record.
REG_TZI_FORMAT Rule(int32_t bias, int32_t daylightBias, SYSTEMTIME standard, SYSTEMTIME daylight) {
    return {bias, 0, daylightBias, standard, daylight};
}

// Turns the whole record into text, so one comparison covers every field and a failure prints both
// rules readably.
std::string Describe(const REG_TZI_FORMAT& r) {
    const auto date = [](const SYSTEMTIME& d) {
        return QStringLiteral("%1/%2/%3/%4 %5:%6:%7.%8")
            .arg(d.wYear)
            .arg(d.wMonth)
            .arg(d.wDayOfWeek)
            .arg(d.wDay)
            .arg(d.wHour)
            .arg(d.wMinute)
            .arg(d.wSecond)
            .arg(d.wMilliseconds)
            .toStdString();
    };
    return std::to_string(r.Bias) + " " + std::to_string(r.StandardBias) + " " +
           std::to_string(r.DaylightBias) + " std " + date(r.StandardDate) + " dlt " +
           date(r.DaylightDate);
}

// A wrong result is recorded without ending the test, and the key is returned either way. Callers
// that expect FileNotFound drop it.
RegistryKey OpenKey(const QString& path, long expected = Error::Success) {
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ, key), expected)
        << path.toStdString();
    return key;
}

QByteArray ValueOf(const RegistryKey& key, const QString& name, uint32_t expectedType) {
    // Starts as a type that no caller expects, so a query that leaves it unset fails the type
    // check too.
    uint32_t type = REG_NONE;
    QByteArray data;
    EXPECT_EQ(key.QueryValue(name, type, data), Error::Success) << name.toStdString();
    EXPECT_EQ(type, expectedType) << name.toStdString();
    return data;
}

}  // namespace

// Each date is read on the clock in force just before the change. Dublin changes at 01:00 UTC both
// times: in March that clock is at UTC+0 and shows 1, in October it is at UTC+1 and shows 2.
TEST(TimeZoneRules, EachYearsRuleFallsOnItsTransitionsInTheClockTheyEnd) {
    struct Case {
        const char* zone;
        int year;
        REG_TZI_FORMAT rule;
    };
    // Where a zone changes once, the other date is made up from the edge of the year. Volgograd's
    // 2020 starts on a Wednesday, hence Date(1, 3, 1, 0); Caracas's 2016 ends on a Saturday, hence
    // the last Saturday of December at 23:59:59.999. Zones without a change have both dates all
    // zero and a daylight bias of 0.
    const Case cases[] = {
        // The second Sunday of March, 02:00 standard time, to the first Sunday of November,
        // 02:00 daylight time.
        {"America/New_York", 2024, Rule(300, -60, Date(11, 0, 1, 2), Date(3, 0, 2, 2))},
        // Summer is the standard time of the database; here it is daylight time.
        {"Europe/Dublin", 2024, Rule(0, -60, Date(10, 0, 5, 2), Date(3, 0, 5, 1))},
        // Daylight time across the turn of the year: its end comes first.
        {"Australia/Sydney", 2025, Rule(-600, -60, Date(4, 0, 1, 3), Date(10, 0, 1, 2))},
        {"Australia/Lord_Howe", 2025, Rule(-630, -30, Date(4, 0, 1, 2), Date(10, 0, 1, 2))},
        // At midnight on the clock that ends (Saturday 24:00).
        {"America/Santiago", 2024, Rule(240, -60, Date(4, 0, 1, 0), Date(9, 0, 2, 0))},
        // The Friday before the last Sunday of March, here the last Friday.
        {"Asia/Jerusalem", 2024, Rule(-120, -60, Date(10, 0, 5, 2), Date(3, 5, 5, 2))},
        // ... and in 2023 the fourth, Friday 24 March: a week later is still March.
        {"Asia/Jerusalem", 2023, Rule(-120, -60, Date(10, 0, 5, 2), Date(3, 5, 4, 2))},
        // Two changes inside standard time of the database (Ramadan): daylight time outside.
        {"Africa/Casablanca", 2025, Rule(0, -60, Date(2, 0, 5, 3), Date(4, 0, 1, 2))},
        {"Etc/UTC", 2024, Rule(0, 0, {}, {})},
        {"Asia/Kolkata", 2024, Rule(-330, 0, {}, {})},
        // One change for good, down: the old offset is daylight time from the year's start.
        {"Europe/Volgograd", 2020, Rule(-180, -60, Date(12, 0, 5, 2), Date(1, 3, 1, 0))},
        // One change for good, up: the new offset is daylight time to the year's end.
        {"America/Caracas", 2016,
         Rule(270, -30, Date(12, 6, 5, 23, 59, 59, 999), Date(5, 0, 1, 2, 30))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const QTimeZone zone(c.zone);
        // Stops the test if the system's tz database lacks the zone, since no rule could be
        // compared then.
        ASSERT_TRUE(zone.isValid());
        EXPECT_EQ(Describe(TimeZoneRule(zone, c.year)), Describe(c.rule));
    }
}

TEST(TimeZoneRules, RecordsHaveTheRegistrysLittleEndianLayout) {
    // The fields mostly differ, so that a swapped pair shows in the bytes. 300 is 0x012c and gives
    // 2c010000, and -2 gives feffffff. Three 4-byte biases and two dates of eight 2-byte fields
    // make the 44 bytes.
    const REG_TZI_FORMAT rule{300, -2, -60, {1, 11, 0, 1, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 30, 5, 7}};
    const QByteArray bytes = rule.ToBytes();
    ASSERT_EQ(bytes.size(), 44);
    EXPECT_EQ(bytes.toHex(), QByteArray("2c010000"
                                        "feffffff"
                                        "c4ffffff"
                                        "01000b00000001000200000000000000"
                                        "000003000000020002001e0005000700"));
}

class TimeZoneRegistryTest : public testing::Test {
protected:
    // The rule "in force this year" is the clock's.
    ScopedClock clock_{DateSerial(2024, 7, 1) + TimeSerial(12, 0, 0), 0};
};

// Goes down the tree level by level: the list of zones, the values of one zone, then its subkey
// with a rule for each year. Names that must not exist come last.
TEST_F(TimeZoneRegistryTest, ZonesAreKeysWithTheirRuleOfThisYearAndOnePerYear) {
    const RegistryKey top = OpenKey(kTimeZones);
    QStringList names;
    QString name;
    // The index grows until the first result that is not Success. An early failure would end the
    // loop too, and the count below would show it.
    for (uint32_t i = 0; top.EnumKey(i, name) == Error::Success; ++i) names.append(name);
    EXPECT_GT(names.size(), 400);
    for (const char* zone : {"America/New_York", "Etc/UTC", "UTC", "Australia/Lord_Howe"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(zone))) << zone;
    // In the store's order, by the upper-cased names.
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LT(RegistryFoldName(names[i - 1]), RegistryFoldName(names[i]));

    // Names are matched without regard to case, and come back as the database spells them.
    const RegistryKey york = OpenKey(kTimeZones + "\\america/new_york");
    RegistryValue value;
    std::vector<QString> valueNames;
    for (uint32_t i = 0; york.EnumValue(i, value) == Error::Success; ++i)
        valueNames.push_back(value.name);
    // Checks the order of enumeration as well as the names.
    EXPECT_THAT(valueNames, ElementsAre("Display", "Std", "Dlt", "TZI"));
    // Stored text includes its terminating null, hence the QChar(0). The offset shown is that of
    // standard time, although the clock stands in July, when New York is at UTC-4.
    EXPECT_EQ(RegistryDataText(ValueOf(york, "display", REG_SZ)),
              QString("(UTC-05:00) America/New_York") + QChar(0));
    EXPECT_EQ(RegistryDataText(ValueOf(york, "Std", REG_SZ)),
              QString("America/New_York") + QChar(0));
    // The zone's own record is the rule for 2024 because the fixture's clock is in that year.
    const QByteArray tzi = ValueOf(york, "TZI", REG_BINARY);
    EXPECT_EQ(tzi, TimeZoneRule(QTimeZone("America/New_York"), 2024).ToBytes());
    QString sub;
    EXPECT_EQ(york.EnumKey(0, sub), Error::Success);
    EXPECT_EQ(sub, "Dynamic DST");
    EXPECT_EQ(york.EnumKey(1, sub), Error::NoMoreItems);

    const RegistryKey years = OpenKey(kTimeZones + "\\America/New_York\\DYNAMIC dst");
    EXPECT_EQ(qFromLittleEndian<int32_t>(ValueOf(years, "FirstEntry", REG_DWORD).constData()),
              TimeZoneRegistry::FirstYear);
    EXPECT_EQ(qFromLittleEndian<int32_t>(ValueOf(years, "lastentry", REG_DWORD).constData()),
              TimeZoneRegistry::LastYear);
    // 2006 had the first Sunday of April to the last Sunday of October.
    EXPECT_EQ(Describe(TimeZoneRule(QTimeZone("America/New_York"), 2006)),
              Describe(Rule(300, -60, Date(10, 0, 5, 2), Date(4, 0, 1, 2))));
    EXPECT_EQ(ValueOf(years, "2006", REG_BINARY),
              TimeZoneRule(QTimeZone("America/New_York"), 2006).ToBytes());
    RegistryKeyInfo info;
    ASSERT_EQ(years.QueryInfo(info), Error::Success);
    EXPECT_EQ(info.subKeys, 0u);
    // Two values for the limits and one for each year, both ends included: three years would make
    // 5 values.
    EXPECT_EQ(info.values,
              uint32_t(2 + TimeZoneRegistry::LastYear - TimeZoneRegistry::FirstYear + 1));
    // The longest data is a year's 44-byte record; the two limits take 4 bytes each.
    EXPECT_EQ(info.maxValueDataSize, 44u);
    uint32_t type = 0;
    QByteArray data;
    // Two years outside the range, a spelling that equals 2024 only as a number, and a value that
    // belongs to the key above. Names have to match as text, so "02024" must not find "2024".
    for (const char* missing : {"1969", "2038", "02024", "TZI"})
        EXPECT_EQ(years.QueryValue(missing, type, data), Error::FileNotFound) << missing;

    OpenKey(kTimeZones + "\\Nowhere/Land", Error::FileNotFound);
    OpenKey(kTimeZones + "\\America/New_York\\Other", Error::FileNotFound);
    OpenKey(kTimeZones + "\\America/New_York\\Dynamic DST\\Deeper", Error::FileNotFound);
}

// Refusal is checked at each way in: opening or creating with write access, deleting by path, and
// changing through a key that was opened for reading.
TEST_F(TimeZoneRegistryTest, NothingThereCanBeWrittenOrDeleted) {
    const QString zone = kTimeZones + "\\Europe/Dublin";
    RegistryKey key;
    // The request for write access is itself refused, before any write is tried.
    EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, zone, KEY_ALL_ACCESS, key),
              Error::AccessDenied);
    // Read access does not help here, because the key would have to be made first.
    EXPECT_EQ(RegistryKey::Create(HKEY_LOCAL_MACHINE, zone + "\\New", KEY_READ, key),
              Error::AccessDenied);
    EXPECT_EQ(RegistryKey::Create(HKEY_LOCAL_MACHINE, zone, KEY_WRITE, key), Error::AccessDenied);
    EXPECT_EQ(RegistryDeleteKey(HKEY_LOCAL_MACHINE, zone + "\\Dynamic DST"), Error::AccessDenied);
    // An existing key opens through Create for reading, as it does on the platform.
    ASSERT_EQ(RegistryKey::Create(HKEY_LOCAL_MACHINE, zone, KEY_READ, key), Error::Success);
    // The data has the size of a real record, so the refusal cannot be put down to its length.
    EXPECT_EQ(key.SetValue("TZI", REG_BINARY, QByteArray(44, '\0')), Error::AccessDenied);
    EXPECT_EQ(key.DeleteValue("TZI"), Error::AccessDenied);
    EXPECT_EQ(key.DeleteSubKey("Dynamic DST"), Error::AccessDenied);
    RegistryKey sub;
    EXPECT_EQ(key.CreateSubKey("New", KEY_READ, sub), Error::AccessDenied);
    ASSERT_EQ(key.OpenSubKey("dynamic dst", KEY_READ, sub), Error::Success);
    uint32_t type = 0;
    QByteArray data;
    EXPECT_EQ(sub.QueryValue("2024", type, data), Error::Success);
    // The year's rule still reads back in full after the refused changes.
    EXPECT_EQ(data, TimeZoneRule(QTimeZone("Europe/Dublin"), 2024).ToBytes());
    key.Close();
    EXPECT_EQ(key.QueryValue("TZI", type, data), Error::InvalidHandle);
}

// The zone comes from the TZ variable, and the fixture's July date decides the result: summer in
// Dublin, winter in Sydney. A leading colon in TZ is not part of the name, a zone without daylight
// time gives UNKNOWN, and a name that is not in the database gives INVALID.
TEST_F(TimeZoneRegistryTest, CurrentZoneIsNamedByItsTzName) {
    struct Case {
        const char* tz;
        uint32_t result;
        const char* name;
    };
    const Case cases[] = {
        {"Europe/Dublin", TIME_ZONE_ID_DAYLIGHT, "Europe/Dublin"},
        {":Australia/Sydney", TIME_ZONE_ID_STANDARD, "Australia/Sydney"},
        {"Etc/UTC", TIME_ZONE_ID_UNKNOWN, "Etc/UTC"},
        {"Nowhere/Land", TIME_ZONE_ID_INVALID, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        // Has to be set before the call below and lasts for one pass of the loop.
        const ScopedEnvironment tz("TZ", QByteArray(c.tz));
        TIME_ZONE_INFORMATION information;
        EXPECT_EQ(GetTimeZoneInformation(information), c.result);
        // Without a zone there is no name or rule to compare.
        if (c.result == TIME_ZONE_ID_INVALID) continue;
        EXPECT_EQ(QString::fromUtf16(information.StandardName.data()), c.name);
        EXPECT_EQ(QString::fromUtf16(information.DaylightName.data()), c.name);
        // Built from the expected name, since the TZ text may carry the colon.
        const REG_TZI_FORMAT rule = TimeZoneRule(QTimeZone(c.name), 2024);
        EXPECT_EQ(information.Bias, rule.Bias);
        EXPECT_EQ(information.DaylightBias, rule.DaylightBias);
        EXPECT_EQ(information.StandardDate, rule.StandardDate);
        EXPECT_EQ(information.DaylightDate, rule.DaylightDate);
    }
}
