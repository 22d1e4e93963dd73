// Local time to UTC: against the system's own conversion for real zones, and with rules made
// by hand.

#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "platform/TimeZoneRules.h"
#include "support/modTimeZone.h"
#include "tests/fixtures/RaisedError.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <QTimeZone>

#include <gmock/gmock.h>

#include <ctime>

using namespace modTimeZone;
using platform::DateSerial;
using platform::TimeSerial;

namespace {

constexpr double kUnixEpoch = 25569;  // 1970-01-01 as a day count

double At(int year, int month, int day, int hour, int minute = 0, double second = 0) {
    return DateSerial(year, month, day) + TimeSerial(hour, minute, 0) + second / 86400;
}

std::string Text(double date) {
    const platform::DateParts p = platform::SplitDate(date);
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(p.year)
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'))
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'))
        .arg(p.millisecond, 3, 10, QLatin1Char('0'))
        .toStdString();
}

// The system's own offset east of UTC at a moment, with TZ as it is set.
long SystemOffset(time_t moment) {
    tm fields{};
    localtime_r(&moment, &fields);
    return fields.tm_gmtoff;
}

// A rule in the registry's 44-byte form, as the database holds it.
QByteArray Record(int32_t bias, int32_t daylightBias, platform::SYSTEMTIME standard,
                  platform::SYSTEMTIME daylight) {
    return platform::REG_TZI_FORMAT{bias, 0, daylightBias, standard, daylight}.ToBytes();
}

clsTimeZone ZoneOf(const QByteArray& record) {
    clsTimeZone zone;
    EXPECT_TRUE(ReadTZI(record, zone.TZI()));
    return zone;
}

// Bias 300, daylight bias -60, the second Sunday of March 02:00 to the first Sunday of
// November 02:00, in the recurring form.
const QByteArray kUsRule = Record(300, -60, {0, 11, 0, 1, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 0, 0, 0});

}  // namespace

// Every hour of four years, turned into local time by the C library with the zone's tz
// rules and back into UTC through the registry's database. A local time that the clock shows
// twice is left out: it stands for two moments.
TEST(TimeZone, EveryHourConvertsAsTheSystemDoes) {
    const time_t from = static_cast<time_t>((DateSerial(2024, 1, 1) - kUnixEpoch) * 86400);
    const time_t to = static_cast<time_t>((DateSerial(2028, 1, 1) - kUnixEpoch) * 86400);
    for (const char* name :
         {"America/New_York", "Europe/Dublin", "Australia/Sydney", "Asia/Jerusalem",
          "America/Santiago", "Australia/Lord_Howe", "Etc/UTC"}) {
        SCOPED_TRACE(name);
        const ScopedEnvironment tz("TZ", QByteArray(name));
        tzset();
        const std::unique_ptr<clsTimeZone> zone = GetLocalTimeZone();
        ASSERT_TRUE(zone);
        int compared = 0;
        int inDaylight = 0;
        int wrong = 0;
        for (time_t moment = from; moment < to; moment += 3600) {
            const long offset = SystemOffset(moment);
            const time_t wall = moment + offset;
            // The same wall clock at another moment, with the offset of a few hours earlier or
            // later.
            bool twice = false;
            for (const time_t near : {moment - 3 * 3600, moment + 3 * 3600}) {
                const long other = SystemOffset(near);
                const time_t again = wall - other;
                twice = twice || (again != moment && SystemOffset(again) == other);
            }
            if (twice) continue;
            const double local = kUnixEpoch + static_cast<double>(wall) / 86400;
            const double utc = kUnixEpoch + static_cast<double>(moment) / 86400;
            ++compared;
            if (IsDaylightTime(local, *zone, false)) ++inDaylight;
            const double converted = LocalToUTC(local, zone.get());
            if (platform::ToMilliseconds(converted) != platform::ToMilliseconds(utc) &&
                ++wrong <= 5)
                ADD_FAILURE() << Text(local) << " local gave " << Text(converted) << ", not "
                              << Text(utc);
        }
        EXPECT_GT(compared, 4 * 365 * 24 - 16);
        EXPECT_EQ(wrong, 0);
        // Etc/UTC has no daylight time; the others some months of each year.
        if (std::string(name) == "Etc/UTC") {
            EXPECT_EQ(inDaylight, 0);
        } else {
            EXPECT_GT(inDaylight, 4 * 100 * 24);
        }
    }
    tzset();
}

TEST(TimeZone, HandMadeRuleOfTheUnitedStates) {
    const clsTimeZone zone = ZoneOf(kUsRule);
    struct Case {
        double local;
        double utc;
    };
    const Case cases[] = {
        {At(2024, 7, 1, 12), At(2024, 7, 1, 16)},
        {At(2024, 1, 1, 12), At(2024, 1, 1, 17)},
        // The repeated hour counts as daylight time; the end itself is standard time.
        {At(2024, 11, 3, 1, 30), At(2024, 11, 3, 5, 30)},
        {At(2024, 11, 3, 2), At(2024, 11, 3, 7)},
        // Half a second before each transition is already on its far side.
        {At(2024, 3, 10, 1, 59, 59.5), At(2024, 3, 10, 5, 59, 59.5)},
        {At(2024, 11, 3, 1, 59, 59.5), At(2024, 11, 3, 6, 59, 59.5)},
        {At(2024, 3, 10, 1, 59, 59), At(2024, 3, 10, 6, 59, 59)},
        {At(2025, 3, 9, 3), At(2025, 3, 9, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(LocalToUTC(c.local, &zone)), Text(c.utc)) << Text(c.local);
    EXPECT_EQ(Text(GetDaylightTransition(2024, zone)), Text(At(2024, 3, 10, 2)));
    EXPECT_EQ(Text(GetStandardTransition(2025, zone)), Text(At(2025, 11, 2, 2)));
    // The repeated hour read the other way.
    EXPECT_FALSE(IsDaylightTime(At(2024, 11, 3, 1, 30), zone, true));
}

TEST(TimeZone, RuleForms) {
    // The last Sunday of February, in a month with four of them (2026) and with five (2032).
    clsTimeZone last = ZoneOf(Record(0, -60, {0, 10, 0, 5, 3, 0, 0, 0}, {0, 2, 0, 5, 1, 0, 0, 0}));
    EXPECT_EQ(Text(GetDaylightTransition(2026, last)), Text(At(2026, 2, 22, 1)));
    EXPECT_EQ(Text(GetDaylightTransition(2032, last)), Text(At(2032, 2, 29, 1)));
    // An absolute date is that date in every year.
    clsTimeZone fixed =
        ZoneOf(Record(0, -60, {2020, 10, 0, 25, 3, 0, 0, 0}, {2020, 3, 0, 29, 2, 0, 0, 0}));
    EXPECT_EQ(Text(GetDaylightTransition(2024, fixed)), Text(At(2020, 3, 29, 2)));
    // No daylight time: local plus the bias, all year.
    const clsTimeZone none = ZoneOf(Record(-330, 0, {}, {}));
    EXPECT_FALSE(none.ObserveDST(2024));
    EXPECT_EQ(GetDaylightTransition(2024, none), 0);
    for (const double local : {At(2024, 1, 1, 12), At(2024, 7, 1, 12)})
        EXPECT_EQ(Text(LocalToUTC(local, &none)), Text(local - 5.5 / 24));
    // Daylight time across the turn of the year (bias -600, from the first Sunday of October
    // 02:00 to the first Sunday of April 03:00): summer is daylight time, winter is not.
    const clsTimeZone south =
        ZoneOf(Record(-600, -60, {0, 4, 0, 1, 3, 0, 0, 0}, {0, 10, 0, 1, 2, 0, 0, 0}));
    EXPECT_EQ(Text(LocalToUTC(At(2025, 1, 15, 12), &south)), Text(At(2025, 1, 15, 1)));
    EXPECT_EQ(Text(LocalToUTC(At(2025, 7, 15, 12), &south)), Text(At(2025, 7, 15, 2)));
    EXPECT_EQ(Text(LocalToUTC(At(2025, 12, 31, 23), &south)), Text(At(2025, 12, 31, 12)));
    EXPECT_EQ(Text(LocalToUTC(At(2025, 4, 6, 2, 30), &south)), Text(At(2025, 4, 5, 15, 30)));
    EXPECT_EQ(Text(LocalToUTC(At(2025, 10, 5, 3), &south)), Text(At(2025, 10, 4, 16)));
    clsTimeZoneInformation untouched;
    untouched.Bias = 7;
    EXPECT_FALSE(ReadTZI(QByteArray(43, '\0'), untouched));
    EXPECT_EQ(untouched.Bias, 7);
}

TEST(TimeZone, PerYearRulesWithTheNearestForYearsOutside) {
    clsTimeZone zone = ZoneOf(kUsRule);
    zone.SetFirstTZI(2006);
    zone.SetLastTZI(2007);
    // 2006: the first Sunday of April to the last Sunday of October; 2007 on: the US rule
    // with a bias that tells the records apart.
    ReadTZI(Record(300, -60, {0, 10, 0, 5, 2, 0, 0, 0}, {0, 4, 0, 1, 2, 0, 0, 0}),
            zone.AddDynamicTZI(2006));
    ReadTZI(Record(240, -60, {0, 11, 0, 1, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 0, 0, 0}),
            zone.AddDynamicTZI(2007));
    EXPECT_EQ(ErrorNumberOf([&] { zone.AddDynamicTZI(2007); }), ErrorNumber::KeyNotUnique);
    EXPECT_EQ(Text(GetDaylightTransition(1990, zone)), Text(At(1990, 4, 1, 2)));
    EXPECT_EQ(Text(GetDaylightTransition(2006, zone)), Text(At(2006, 4, 2, 2)));
    EXPECT_EQ(Text(GetDaylightTransition(2030, zone)), Text(At(2030, 3, 10, 2)));
    EXPECT_EQ(zone.Bias(2030), 240);
    EXPECT_EQ(zone.Bias(0), 300);  // year 0: the static rule
    // Bias and dates come from the same year's rule.
    EXPECT_EQ(Text(LocalToUTC(At(2030, 1, 1, 12), &zone)), Text(At(2030, 1, 1, 16)));
    EXPECT_EQ(Text(LocalToUTC(At(2006, 3, 20, 12), &zone)), Text(At(2006, 3, 20, 17)));
}

TEST(TimeZone, ZoneThatCannotBeReadIsAnErrorNeverLocalTime) {
    try {
        LoadTimeZone("Nowhere/Land");
        ADD_FAILURE() << "no error";
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.Number(), ErrorNumber::FileNotFound);
        EXPECT_EQ(error.Description(),
                  "The time zone 'Nowhere/Land' could not be read from the time-zone database");
    }
    EXPECT_EQ(ErrorNumberOf([] { LoadTimeZone("  "); }), ErrorNumber::FileNotFound);
    // Blanks around a key name do not count.
    const clsTimeZone dublin = LoadTimeZone(" Europe/Dublin ");
    EXPECT_EQ(dublin.StandardName(), "Europe/Dublin");
    EXPECT_EQ(dublin.DisplayName(), "(UTC) Europe/Dublin");
    EXPECT_EQ(dublin.FirstTZI(), 1970);
    EXPECT_EQ(dublin.DynamicTZI().size(), size_t(2037 - 1970 + 1));
    EXPECT_EQ(dublin.DynamicTZI().at("2024").Year, 2024);

    const ScopedEnvironment tz("TZ", QByteArray("Nowhere/Land"));
    EXPECT_EQ(GetLocalTimeZone(), nullptr);
    try {
        LocalToUTC(At(2024, 7, 1, 12), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.Number(), ErrorNumber::ObjectNotSet);
        EXPECT_EQ(error.Source(), "Pellucor");
        EXPECT_EQ(error.Description(), "The computer's time zone is not known");
    }
}
