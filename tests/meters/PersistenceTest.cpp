/*
 * Checks that a meter's settings survive being written to the registry as text and read back into
 * a new object. A fully filled meter is saved and loaded, and the two are compared member by
 * member, with a tolerance where the text holds only 15 significant digits. Other cases write raw
 * values first and then load them, to pin down what happens to missing, malformed, out-of-range or
 * binary data. The last cases cover how meter names become registry subkeys. The tests set up a
 * scoped store before touching the registry, and those that depend on number format also pin a
 * locale.
 */
#include "meters/clsKillAWatt.h"
#include "platform/OleDate.h"
#include "platform/Registry.h"
#include "support/NoValue.h"
#include "support/RegionalSettings.h"
#include "support/modRegistry.h"
#include "tests/fixtures/ScopedLocale.h"
#include "tests/fixtures/ScopedRegistryStore.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::DateSerial;
using platform::TimeSerial;

namespace {

const QString kApp = QStringLiteral("Pellucor");
const QString kSection = QStringLiteral("KillAWatts\\Fridge");

// A meter with every stored member away from its default and a full history.
clsKillAWatt BusyMeter() {
    clsKillAWatt m;
    m.SetName("Fridge, kitchen");
    m.SetXBeeAddress(-12);
    m.SetNominalVoltage(240);
    m.SetNominalFrequency(50);
    m.SetChannelType(1);
    m.SetCurrentOffset(510);
    m.SetCurrentScaler(0.07);
    m.SetVoltageScaler(1.2);
    m.SetAlarmActive(true);
    m.SetAlarmUpperLimit(812.5);
    m.SetAlarmLowerLimit(-3.25);
    m.SetAlarmDuration(300);
    m.SetAlarmInterval(1800);
    m.SetTimestamp(DateSerial(2024, 3, 5) + TimeSerial(23, 59, 58));
    for (int32_t level = 0; level < kHistoryIntervals; ++level) {
        // UBound is the last valid index, not a count, so loops over these arrays run up to and
        // including it. The filled arrays take effect through the two setters after the inner
        // loop.
        DoubleArray demand = m.DemandRecent(level), usage = m.UsageRecent(level);
        for (int32_t i = 0; i <= demand.UBound(); ++i) {
            // Thirds have no exact decimal form, so they exercise the rounding to 15 digits. At
            // level 0 the entries start 33.33, 66.67, 100 and then NoValue at index 3, since 3 % 7
            // == 3. StoredTextForms expects exactly this beginning, so changing the formula breaks
            // that test too.
            demand(i) = i % 7 == 3 ? NoValue : 100.0 / 3 * (i + 1) * (level + 1);
            usage(i) = 0.0001234567890123 * i + level;
        }
        m.SetDemandRecent(level, demand);
        m.SetUsageRecent(level, usage);
    }
    for (int32_t p = 0; p < kUsagePeriods; ++p) {
        // Period 0 is the one stored as UsageYesterday, which StoredTextForms expects to hold the
        // text of NoValue.
        m.SetUsage(p, p == 0 ? NoValue : 1234.56789012345 * p);
        m.SetPeak(p, 99.5 + p);
        // Each period gets its own date and time, so two peak times swapped on the way would show
        // up: period 2 has 3 March, 02:04:06.
        m.SetPeakTime(p, DateSerial(2024, 3, 1 + p) + TimeSerial(p, 2 * p, 3 * p));
    }
    return m;
}

// The second argument sets the tolerance, so pass the saved value there. For 100 it allows a
// difference of 1e-12; for 0 it allows none. NoValue marks an absent reading and must come back
// exactly, so it is kept out of the tolerance branch.
void ExpectClose(double a, double b, const std::string& what) {
    if (a == NoValue || b == NoValue) {
        EXPECT_EQ(a, b) << what;
    } else {
        EXPECT_NEAR(a, b, std::fabs(b) * 1e-14) << what;  // 15 significant digits
    }
}

void ExpectSameStoredMembers(const clsKillAWatt& a, const clsKillAWatt& b) {
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.XBeeAddress(), b.XBeeAddress());
    EXPECT_EQ(a.NominalVoltage(), b.NominalVoltage());
    EXPECT_EQ(a.NominalFrequency(), b.NominalFrequency());
    EXPECT_EQ(a.ChannelType(), b.ChannelType());
    EXPECT_EQ(a.CurrentOffset(), b.CurrentOffset());
    ExpectClose(a.CurrentScaler(), b.CurrentScaler(), "CurrentScaler");
    ExpectClose(a.VoltageScaler(), b.VoltageScaler(), "VoltageScaler");
    EXPECT_EQ(a.AlarmActive(), b.AlarmActive());
    // Exact comparison works for the limits because 812.5 and -3.25 are exact in binary and short
    // in decimal, so their text loses nothing.
    EXPECT_EQ(a.AlarmUpperLimit(), b.AlarmUpperLimit());
    EXPECT_EQ(a.AlarmLowerLimit(), b.AlarmLowerLimit());
    EXPECT_EQ(a.AlarmDuration(), b.AlarmDuration());
    EXPECT_EQ(a.AlarmInterval(), b.AlarmInterval());
    // Dates are compared as whole milliseconds, because a date rebuilt from text may differ in the
    // last bits of its floating-point day fraction.
    EXPECT_EQ(platform::ToMilliseconds(a.Timestamp()), platform::ToMilliseconds(b.Timestamp()));
    for (int32_t level = 0; level < kHistoryIntervals; ++level) {
        for (int32_t i = 0; i <= a.DemandRecent(level).UBound(); ++i) {
            ExpectClose(a.DemandRecent(level)(i), b.DemandRecent(level)(i),
                        "demand " + std::to_string(level));
            ExpectClose(a.UsageRecent(level)(i), b.UsageRecent(level)(i),
                        "usage " + std::to_string(level));
        }
    }
    for (int32_t p = 0; p < kUsagePeriods; ++p) {
        ExpectClose(a.Usage(p), b.Usage(p), "usage period");
        ExpectClose(a.Peak(p), b.Peak(p), "peak period");
        EXPECT_EQ(platform::ToMilliseconds(a.PeakTime(p)), platform::ToMilliseconds(b.PeakTime(p)));
    }
}

}  // namespace

TEST(MeterPersistence, RoundTripOfEveryStoredValue) {
    // German writes a decimal comma, which would also clash with the commas between history
    // entries. Running both locales shows that the stored text does not depend on the one in
    // force.
    for (const char* locale : {"en_US", "de_DE"}) {
        ScopedRegistryStore store;
        ScopedLocale pin(locale);
        const clsKillAWatt saved = BusyMeter();
        EXPECT_TRUE(saved.SaveSettings(kSection));
        clsKillAWatt loaded;
        QString failure;
        EXPECT_TRUE(loaded.LoadSettings(kSection, &failure));
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        ExpectSameStoredMembers(loaded, saved);
        // The alarm counters start afresh: switched on by the load, a notice is due at the trip.
        EXPECT_FALSE(loaded.AlarmTripped());
    }
}

TEST(MeterPersistence, StoredTextForms) {
    ScopedRegistryStore store;
    ScopedLocale pin("de_DE");
    BusyMeter().SaveSettings(kSection);
    // The fallback "?" differs from each text expected below, so a value that was never written
    // cannot pass as a stored one.
    const auto stored = [](const char* name) {
        return modRegistry::GetSetting(kApp, kSection, name, "?");
    };
    EXPECT_EQ(stored("AlarmActive"), "True");
    EXPECT_EQ(stored("XBeeAddress"), "-12");
    EXPECT_EQ(stored("AlarmLowerLimit"), "-3.25");
    EXPECT_EQ(stored("Timestamp"), "2024-03-05 23:59:58");
    EXPECT_EQ(stored("UsageYesterday"), "1E+308");
    EXPECT_EQ(stored("ChannelType"), "1");
    EXPECT_EQ(stored("DemandRecentWeek").split(',').size(), 7);
    EXPECT_TRUE(
        stored("DemandRecentMinute").startsWith("33.3333333333333,66.6666666666667,100,1E+308,"));
    clsKillAWatt fresh;
    fresh.SaveSettings("TotalKillAWatt");
    // A timestamp of zero is written as a time alone, without a date part.
    EXPECT_EQ(modRegistry::GetSetting(kApp, "TotalKillAWatt", "Timestamp", "?"), "00:00:00");
    // 47 values in their order: the 46 of every meter, then the channel type.
    QStringList names;
    QMap<QString, QString> values;
    ASSERT_TRUE(modRegistry::EnumRegValues(modRegistry::HKEY_CURRENT_USER,
                                           "Software\\Brackwen\\Pellucor\\" + kSection, names,
                                           values));
    // The positions checked below depend on the order of writing. Indexes 13 to 24 hold the recent
    // histories and 25 to 45 the usage, peak and peak time values, so inserting or moving a value
    // shifts those after it.
    ASSERT_EQ(names.size(), 47);
    EXPECT_EQ(names[0], "Name");
    EXPECT_EQ(names[12], "Timestamp");
    EXPECT_EQ(names[13], "DemandRecentMinute");
    EXPECT_EQ(names[25], "UsageYesterday");
    EXPECT_EQ(names[45], "PeakTimeSinceReset");
    EXPECT_EQ(names[46], "ChannelType");
}

TEST(MeterPersistence, MissingAndEmptySections) {
    ScopedRegistryStore store;
    clsKillAWatt m;
    EXPECT_FALSE(m.LoadSettings("KillAWatts\\Nothing"));
    EXPECT_EQ(m.Name(), "New Appliance");
    // One unrelated value is enough to make the section exist. The load then answers true although
    // it finds nothing of its own, and the members stay at their defaults; a section that does not
    // exist answers false.
    ASSERT_TRUE(modRegistry::SaveSetting(kApp, "KillAWatts\\Empty", "Unrelated", "x"));
    EXPECT_TRUE(m.LoadSettings("KillAWatts\\Empty"));
    ExpectSameStoredMembers(m, clsKillAWatt());
}

TEST(MeterPersistence, ReadBackRulesAndOneBadValue) {
    ScopedRegistryStore store;
    ScopedLocale pin("de_DE");
    // ASSERT_TRUE inside a lambda leaves only the lambda, so after a failed write the test itself
    // still runs on.
    const auto put = [](const char* name, const char* text) {
        ASSERT_TRUE(modRegistry::SaveSetting(kApp, kSection, name, QString(text)));
    };
    put("Name", "Heater");
    put("XBeeAddress", "40000");  // outside 16 bits: only this value keeps its default
    put("NominalVoltage", "240");
    put("VoltageScaler", "2");
    put("CurrentOffset", "2000");
    put("AlarmUpperLimit", "0,5");  // an older value in the locale's own form
    // The empty piece between the commas reads as 0, while entries beyond the last piece, from
    // index 3 on, stay NoValue.
    put("DemandRecentMinute", "1,,2");
    put("UsageRecentHour", QStringList(70, "3").join(',').toLatin1().constData());
    put("UsageToday", "12.5");
    clsKillAWatt m;
    QString failure;
    EXPECT_TRUE(m.LoadSettings(kSection, &failure));
    // The return value tells whether the section was there, not whether each value converted. Bad
    // values are reported only through the failure text, which is why the load above still answers
    // true.
    EXPECT_TRUE(failure.contains("XBeeAddress")) << failure.toStdString();
    EXPECT_EQ(m.XBeeAddress(), 0);
    EXPECT_EQ(m.Name(), "Heater");
    // The stored scaler of 2 comes back as 1.5 with a nominal voltage of 240, and as 0.75 with 120
    // at the end of this test. The result therefore depends on the nominal voltage stored beside
    // it.
    EXPECT_EQ(m.VoltageScaler(), 1.5);
    EXPECT_EQ(m.CurrentOffset(), 1023);
    EXPECT_EQ(m.AlarmUpperLimit(), 0.5);
    EXPECT_EQ(m.DemandRecent(Minute)(0), 1);
    EXPECT_EQ(m.DemandRecent(Minute)(1), 0);
    EXPECT_EQ(m.DemandRecent(Minute)(2), 2);
    EXPECT_EQ(m.DemandRecent(Minute)(3), NoValue);
    EXPECT_EQ(m.UsageRecent(Hour)(59), 3);
    EXPECT_EQ(m.Usage(Today), 12.5);
    EXPECT_EQ(m.ChannelType(), 0);  // a section written without it is a load channel

    put("VoltageScaler", "2");
    put("NominalVoltage", "120");
    clsKillAWatt small;
    small.LoadSettings(kSection);
    EXPECT_EQ(small.VoltageScaler(), 0.75);
}

// Every value that does not convert is named on a line of its own, and keeps its member as
// it was; a number that is not finite is no number.
TEST(MeterPersistence, EveryUnreadableValueIsNamed) {
    ScopedRegistryStore store;
    ScopedLocale pin("en_US");
    const struct {
        const char* name;
        const char* text;
    } stored[] = {
        {"UsageToday", "NaN"},       {"UsageThisWeek", "nan"},   {"AlarmUpperLimit", "inf"},
        {"AlarmLowerLimit", "-inf"}, {"PeakToday", "1E+308"},    {"UsageRecentHour", "1,nan,2"},
        {"XBeeAddress", "40000"},    {"UsageThisMonth", "12.5"},
    };
    for (const auto& value : stored)
        ASSERT_TRUE(
            modRegistry::SaveSetting(kApp, kSection, value.name, QString::fromUtf8(value.text)));
    clsKillAWatt m;
    // These two start away from their defaults, so the checks below can tell a member left alone
    // from one reset to its default.
    m.SetAlarmUpperLimit(800);
    m.SetUsage(ThisWeek, 7);
    QString failure;
    ASSERT_TRUE(m.LoadSettings(kSection, &failure));
    const QStringList lines = failure.split(QStringLiteral("\r\n"));
    // Eight values are stored but five are reported. 1E+308 is the valid text of NoValue, 12.5
    // converts, and a bad piece inside a history list becomes 0 without a report.
    ASSERT_EQ(lines.size(), 5) << failure.toStdString();
    for (const char* name : {"\"XBeeAddress\"", "\"AlarmUpperLimit\"", "\"AlarmLowerLimit\"",
                             "\"UsageToday\"", "\"UsageThisWeek\""}) {
        EXPECT_EQ(lines.filter(QString::fromUtf8(name)).size(), 1) << name;
    }
    EXPECT_EQ(m.XBeeAddress(), 0);
    EXPECT_EQ(m.AlarmUpperLimit(), 800);
    EXPECT_EQ(m.AlarmLowerLimit(), 0);
    EXPECT_EQ(m.Usage(Today), 0);
    EXPECT_EQ(m.Usage(ThisWeek), 7);
    EXPECT_EQ(m.Usage(ThisMonth), 12.5);
    EXPECT_EQ(m.Peak(Today), NoValue);
    EXPECT_EQ(m.UsageRecent(Hour)(1), 0);  // a piece that is no number
    EXPECT_EQ(m.UsageRecent(Hour)(2), 2);

    clsKillAWatt clean;
    // The old text must be gone after a load without errors, so a caller may reuse the same
    // string.
    failure = QStringLiteral("stale");
    clean.SaveSettings(QStringLiteral("KillAWatts\\Clean"));
    EXPECT_TRUE(clean.LoadSettings(QStringLiteral("KillAWatts\\Clean"), &failure));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

// A value of another type than text, as pellucor-reg imports "hex:" data, reads as its text.
TEST(MeterPersistence, BinaryValuesReadAsTheirText) {
    ScopedRegistryStore store;
    platform::RegistryKey key;
    ASSERT_EQ(platform::RegistryKey::Create(modRegistry::HKEY_CURRENT_USER,
                                            modRegistry::GetKeyPath(kApp, kSection),
                                            platform::KEY_ALL_ACCESS, key),
              0);
    // Written through the key itself, because SaveSetting stores text. The byte array's size
    // leaves out the terminating zero, so the data is just the six characters.
    key.SetValue(QStringLiteral("Name"), platform::REG_BINARY, QByteArray("Fridge"));
    key.SetValue(QStringLiteral("XBeeAddress"), platform::REG_BINARY, QByteArray("7"));
    key.SetValue(QStringLiteral("UsageToday"), platform::REG_BINARY, QByteArray("12.5"));
    clsKillAWatt m;
    QString failure;
    ASSERT_TRUE(m.LoadSettings(kSection, &failure));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(m.Name(), "Fridge");
    EXPECT_EQ(m.XBeeAddress(), 7);
    EXPECT_EQ(m.Usage(Today), 12.5);
}

// A write that fails makes the save answer false; the other values are still written.
TEST(MeterPersistence, SaveReportsFailedWrites) {
    ScopedRegistryStore store;
    clsKillAWatt m;
    m.SetXBeeAddress(5);
    EXPECT_FALSE(m.SaveSettings("KillAWatts\\" + QString(300, u'x')));  // a name the store refuses
    // The peak time that cannot be written is left out entirely, as the fallback text below
    // proves, and PeakTimeThisWeek still gets its zero date.
    m.SetPeakTime(Today, 1e12);                                         // a date without a text
    EXPECT_FALSE(m.SaveSettings(kSection));
    EXPECT_EQ(modRegistry::GetSetting(kApp, kSection, "PeakTimeToday", "<missing>"), "<missing>");
    EXPECT_EQ(modRegistry::GetSetting(kApp, kSection, "XBeeAddress", "<missing>"), "5");
    EXPECT_EQ(modRegistry::GetSetting(kApp, kSection, "PeakTimeThisWeek", "<missing>"), "00:00:00");
    m.SetPeakTime(Today, 0);
    EXPECT_TRUE(m.SaveSettings(kSection));
}

TEST(MeterPersistence, LoadedTimestampRollsOverAtTheFirstSample) {
    ScopedRegistryStore store;
    clsKillAWatt m;
    m.AddSample(120, 0, 100, DateSerial(2024, 3, 5) + TimeSerial(10, 0, 0), 1000);
    // The second sample comes 1000 ms after the first at 100 W, so today's usage is 100 / 3600,
    // about 0.028 watt-hours.
    m.AddSample(120, 0, 100, DateSerial(2024, 3, 5) + TimeSerial(10, 0, 1), 2000);
    const double today = m.Usage(Today);
    m.SaveSettings(kSection);
    clsKillAWatt loaded;
    loaded.LoadSettings(kSection);
    EXPECT_NEAR(loaded.Usage(Today), today, 1e-15);  // stored to 15 significant digits
    // The loaded timestamp is from the day before, so this sample moves today's usage to
    // yesterday. The tick is 3000 ms past the last one before the save, yet that gap must add
    // nothing.
    loaded.AddSample(120, 0, 100, DateSerial(2024, 3, 6) + TimeSerial(8, 0, 0), 5000);
    EXPECT_NEAR(loaded.Usage(Yesterday), today, 1e-15);  // no energy across a restart
    EXPECT_EQ(loaded.Usage(Today), 0);
}

TEST(MeterPersistence, SubkeysKeepEveryMeterApart) {
    const QString a300(300, u'a');
    const QString smiley = QString::fromUtf16(u"\U0001F600");
    const struct {
        QStringList names;
        // The subkey expected for the name at the same index. Names that differ only in case
        // collide, and the later one keeps its own spelling plus a number. A generated name counts
        // as taken too: the second "A" becomes "A (2)", so a meter really called "A (2)" becomes
        // "A (2) (2)". With a suffix, 251 characters plus the 4 of " (2)" make 255.
        QStringList subkeys;
    } cases[] = {
        {{"Fridge", "TV"}, {"Fridge", "TV"}},
        {{"Fridge", "fridge", "FRIDGE"}, {"Fridge", "fridge (2)", "FRIDGE (3)"}},
        {{"A", "A", "A (2)"}, {"A", "A (2)", "A (2) (2)"}},
        {{"Shed\\Pump", ""}, {"Shed/Pump", "(no name)"}},
        // Folded as the store folds: a dotless i upper-cases to I.
        {{"kit", "kıt", "KIT"}, {"kit", "kıt (2)", "KIT (3)"}},
        {{QString::fromUtf16(u"a\0b", 3)}, {QString::fromUtf16(u"a\uFFFDb")}},
        // Cut to the store's 255 characters, the suffix kept whole, a surrogate pair not split.
        {{a300, a300 + "b"}, {a300.left(255), a300.left(251) + " (2)"}},
        {{a300.left(254) + smiley}, {a300.left(254)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KillAWattSubkeys(c.names), c.subkeys) << c.names.join('|').toStdString();
}

TEST(MeterPersistence, MetersWithAwkwardNamesSurviveARestart) {
    ScopedRegistryStore store;
    // Both names have 300 characters and differ only in the last, so cutting them to 255 makes
    // them equal and only the suffix keeps their subkeys apart.
    const QString long1 = QString(299, u'x') + "1", long2 = QString(299, u'x') + "2";
    const QStringList names = {"Lamp", "lamp", "Shed\\Pump", "", "kit", "kıt", long1, long2};
    // The whole list is converted in one call, since a clash can be seen only against the names
    // before it.
    const QStringList subkeys = KillAWattSubkeys(names);
    for (int i = 0; i < names.size(); ++i) {
        clsKillAWatt m;
        m.SetName(names[i]);
        m.SetXBeeAddress(static_cast<int16_t>(i + 1));
        EXPECT_TRUE(m.SaveSettings("KillAWatts\\" + subkeys[i])) << i;
    }
    QStringList stored;
    ASSERT_TRUE(modRegistry::EnumRegKeys(modRegistry::HKEY_CURRENT_USER,
                                         "Software\\Brackwen\\Pellucor\\KillAWatts", stored));
    // Had two meters shared a subkey, the later save would have overwritten the earlier one and
    // fewer keys would be found.
    ASSERT_EQ(stored.size(), names.size());
    QStringList loadedNames;
    for (const QString& subkey : stored) {
        clsKillAWatt m;
        m.LoadSettings("KillAWatts\\" + subkey);
        loadedNames.append(m.Name());
    }
    // Both lists are sorted, so the test does not rely on the order in which the store lists its
    // keys. The names come from the stored Name value, which is why they return uncut and without
    // suffixes.
    loadedNames.sort();
    // A stored empty text reads as missing, so the unnamed meter comes back with the default name.
    QStringList expected = {"Lamp", "lamp", "Shed\\Pump", "New Appliance",
                            "kit",  "kıt",  long1,        long2};
    expected.sort();
    EXPECT_EQ(loadedNames, expected);
}
