/*
 * Checks the settings functions of modRegistry, both those that take a program and section name
 * and those that take a root and a path, against a registry store held by the fixture. Put,
 * PutText and Raw use platform::RegistryKey directly, so a test can store bytes that the settings
 * functions would not write and can compare the exact bytes that they did write. StoreFaults makes
 * chosen writes or listings fail, to show what is left behind after an error. Several tests count
 * on starting without a program key.
 */
#include "support/modRegistry.h"

#include "platform/OleDate.h"
#include "platform/Registry.h"
#include "support/RegionalSettings.h"
#include "support/StoredText.h"
#include "tests/fixtures/ScopedLocale.h"
#include "tests/fixtures/ScopedRegistryStore.h"
#include "tests/fixtures/StoreFaults.h"

#include <gtest/gtest.h>

using namespace modRegistry;

namespace {

// No test stores this text, so getting it back proves that the fallback was used.
const QString kDefault = QStringLiteral("default");

class modRegistryTest : public testing::Test {
protected:
    // Writes a value of any type straight into the registry.
    static void Put(const QString& path, const QString& name, uint32_t type, const QByteArray& data,
                    uint32_t root = HKEY_CURRENT_USER) {
        platform::RegistryKey key;
        // A failed ASSERT leaves only this helper, which must return void for that reason. The
        // calling test is marked as failed but runs on.
        ASSERT_EQ(platform::RegistryKey::Create(root, path, platform::KEY_ALL_ACCESS, key), 0);
        ASSERT_EQ(key.SetValue(name, type, data), 0);
    }

    static void PutText(const QString& path, const QString& name, const QString& text) {
        Put(path, name, platform::REG_SZ, platform::RegistryStringData(text));
    }

    // The raw data of a value, "<missing>" when it cannot be read.
    static QByteArray Raw(const QString& path, const QString& name, uint32_t* type = nullptr) {
        platform::RegistryKey key;
        uint32_t valueType = 0;
        QByteArray data;
        // A missing key, a missing value and a failed read all end in the same marker, and the
        // caller's type is then left untouched.
        if (platform::RegistryKey::Open(HKEY_CURRENT_USER, path, platform::KEY_READ, key) != 0 ||
            key.QueryValue(name, valueType, data) != 0) {
            return "<missing>";
        }
        if (type) *type = valueType;
        return data;
    }

    // An empty program name stands for Pellucor, so this is the key that GetSetting and
    // SaveSetting use for the section "Settings" when they get an empty first argument.
    static QString SettingsPath() { return GetKeyPath(QString(), QStringLiteral("Settings")); }

    ScopedRegistryStore store_;
};

TEST_F(modRegistryTest, KeyPathsLieBelowTheProgramKey) {
    EXPECT_EQ(GetKeyPath(QStringLiteral("Pellucor"), QStringLiteral("Settings")),
              "Software\\Brackwen\\Pellucor\\Settings");
    EXPECT_EQ(GetKeyPath(QString(), QStringLiteral("Settings")),
              "Software\\Brackwen\\Pellucor\\Settings");
    // With both arguments empty the result is the program key itself, without a trailing
    // backslash.
    EXPECT_EQ(GetKeyPath(QString(), QString()), "Software\\Brackwen\\Pellucor");
    // A section may hold backslashes and then names a nested key.
    EXPECT_EQ(GetKeyPath(QStringLiteral("Other"), QStringLiteral("KillAWatts\\Fridge")),
              "Software\\Brackwen\\Other\\KillAWatts\\Fridge");
}

TEST_F(modRegistryTest, GetSettingGivesTheTextOrTheDefault) {
    // Nothing has been written yet, so here the whole section is missing and not just the value.
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("Missing"), QStringLiteral("Port"), kDefault),
              kDefault);
    // A stored empty text gives the default just as a missing value does, so a caller of
    // GetSetting cannot tell the two apart.
    PutText(SettingsPath(), QStringLiteral("Empty"), QString());
    // The length is given because fromUtf16 would otherwise stop at the first NUL and the tail
    // would never be stored.
    PutText(SettingsPath(), QStringLiteral("Inner"), QString::fromUtf16(u"abc\0def", 7));
    // Text data of zero bytes lacks even the closing NUL, and the reader has to cope with that.
    Put(SettingsPath(), QStringLiteral("NoBytes"), platform::REG_SZ, QByteArray());
    // Any type is taken as text, the bytes of a type other than text as UTF-8: a DWORD 65
    // reads as "A", binary bytes of ASCII as that ASCII.
    Put(SettingsPath(), QStringLiteral("Dword"), platform::REG_DWORD,
        QByteArray("\x41\x00\x00\x00", 4));
    Put(SettingsPath(), QStringLiteral("Binary"), platform::REG_BINARY, QByteArray("12.5"));
    // A single byte is half a UTF-16 unit, so "7" can come back only if binary data is not read as
    // UTF-16.
    Put(SettingsPath(), QStringLiteral("OneByte"), platform::REG_BINARY, QByteArray("7"));
    // The bytes C3 A4 are one letter in UTF-8. The 12 bytes are 7 for the word, one NUL and 4 for
    // "rest", and the text read ends before the NUL.
    Put(SettingsPath(), QStringLiteral("BinaryNul"), platform::REG_BINARY,
        QByteArray("Z\xc3\xa4hler\0rest", 12));
    struct Case {
        const char* key;
        const char* expected;
    };
    // "Inner" is looked up in two spellings, because value names are matched without regard to
    // case.
    for (const Case& c :
         {Case{"Port", "default"}, Case{"Empty", "default"}, Case{"NoBytes", "default"},
          Case{"Inner", "abc"}, Case{"INNER", "abc"}, Case{"Dword", "A"}, Case{"Binary", "12.5"},
          Case{"OneByte", "7"}, Case{"BinaryNul", "Zähler"}}) {
        EXPECT_EQ(GetSetting(QString(), QStringLiteral("Settings"), QLatin1String(c.key), kDefault),
                  QString::fromUtf8(c.expected))
            << c.key;
    }
}

TEST_F(modRegistryTest, SaveSettingWritesTheStoredFormAsTextWithOneNul) {
    // German writes one half as "0,5". The stored form must keep the point, or a value saved under
    // one locale could not be read under another.
    ScopedLocale locale("de_DE");
    const QString section = QStringLiteral("KillAWatts\\Fridge");
    // Neither the program key nor "KillAWatts" exists yet.
    EXPECT_FALSE(SectionExists(QString(), QString()));
    // One save has to create the program key, "KillAWatts" and "Fridge", which the two checks
    // after it confirm.
    EXPECT_TRUE(SaveSetting(QString(), section, QStringLiteral("Usage0"), 0.5));
    EXPECT_TRUE(SectionExists(QString(), QStringLiteral("KillAWatts")));
    EXPECT_TRUE(SectionExists(QStringLiteral("Pellucor"), section));
    EXPECT_TRUE(SaveSetting(QString(), section, QStringLiteral("Reset"),
                            QVariant::fromValue(OleDateTime{platform::DateSerial(2010, 3, 1)})));
    // Seven UTF-16 units with a NUL among them take 14 bytes, and the closing NUL makes the 16
    // bytes expected further down.
    EXPECT_TRUE(SaveSetting(QString(), section, QStringLiteral("Text"),
                            QString::fromUtf16(u"abc\0def", 7)));

    const QString path = GetKeyPath(QString(), section);
    uint32_t type = 0;
    EXPECT_EQ(Raw(path, QStringLiteral("Usage0"), &type),
              platform::RegistryStringData(QStringLiteral("0.5")));
    EXPECT_EQ(type, platform::REG_SZ);
    // A date without a time of day is stored as year, month and day only, whatever the locale.
    EXPECT_EQ(Raw(path, QStringLiteral("Reset")),
              platform::RegistryStringData(QStringLiteral("2010-03-01")));
    // The text is stored whole; only the reader stops at the first NUL.
    EXPECT_EQ(Raw(path, QStringLiteral("Text")), QByteArray("a\0b\0c\0\0\0d\0e\0f\0\0\0", 16));
    EXPECT_EQ(GetSetting(QString(), section, QStringLiteral("Text"), kDefault), "abc");
    // A date the date type cannot hold has no text: nothing is written.
    EXPECT_FALSE(SaveSetting(QString(), section, QStringLiteral("Bad"),
                             QVariant::fromValue(OleDateTime{1e12})));
    EXPECT_EQ(Raw(path, QStringLiteral("Bad")), "<missing>");
}

// The values of a section written together: the section is made as SaveSetting makes it, "*"
// names the unnamed value, and a value that cannot be written leaves the others written.
TEST_F(modRegistryTest, SaveSettingsWritesEveryValueOfTheSection) {
    StoreFaults::RefuseWritesOf(QStringLiteral("Refused"));
    const QString section = QStringLiteral("KillAWatts\\Fridge");
    // The two values that fail stand second and fourth, so the ones after them prove that the work
    // goes on past a failure. A single failure is enough to make the result false.
    EXPECT_FALSE(SaveSettings(QString(), section,
                              {{QStringLiteral("Usage0"), 0.5},
                               {QStringLiteral("Refused"), QStringLiteral("x")},
                               {QStringLiteral("*"), QStringLiteral("unnamed")},
                               {QStringLiteral("Bad"), QVariant::fromValue(OleDateTime{1e12})},
                               {QStringLiteral("Name"), QStringLiteral("Fridge")}}));
    const QString path = GetKeyPath(QString(), section);
    EXPECT_EQ(Raw(path, QStringLiteral("Usage0")),
              platform::RegistryStringData(QStringLiteral("0.5")));
    // The empty name reads the unnamed value, which is where the entry "*" has to end up.
    EXPECT_EQ(Raw(path, QString()), platform::RegistryStringData(QStringLiteral("unnamed")));
    EXPECT_EQ(Raw(path, QStringLiteral("Name")),
              platform::RegistryStringData(QStringLiteral("Fridge")));
    EXPECT_EQ(Raw(path, QStringLiteral("Refused")), "<missing>");
    EXPECT_EQ(Raw(path, QStringLiteral("Bad")), "<missing>");
    // The refusal set above holds for one name only, so this call succeeds and replaces 0.5.
    EXPECT_TRUE(SaveSettings(QString(), section, {{QStringLiteral("Usage0"), 1.5}}));
    EXPECT_EQ(GetSetting(QString(), section, QStringLiteral("Usage0"), kDefault), "1.5");
    // A section that cannot be made takes none of them.
    EXPECT_FALSE(SaveSettings(QString(), QString(300, u'x'), {{QStringLiteral("Usage0"), 1}}));
}

TEST_F(modRegistryTest, StarNamesTheUnnamedValue) {
    EXPECT_TRUE(SaveSetting(QString(), QStringLiteral("Settings"), QStringLiteral("*"),
                            QStringLiteral("unnamed")));
    // Raw does not translate "*", so reading with an empty name shows that SaveSetting did so
    // before it wrote.
    EXPECT_EQ(Raw(SettingsPath(), QString()),
              platform::RegistryStringData(QStringLiteral("unnamed")));
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("Settings"), QStringLiteral("*"), kDefault),
              "unnamed");
    EXPECT_TRUE(DeleteSetting(QString(), QStringLiteral("Settings"), QStringLiteral("*")));
    // The first delete removed the value, and deleting what is not there gives false. The same
    // holds when the whole section is missing.
    EXPECT_FALSE(DeleteSetting(QString(), QStringLiteral("Settings"), QStringLiteral("*")));
    EXPECT_FALSE(
        DeleteSetting(QString(), QStringLiteral("Missing"), QStringLiteral("SkipVersion")));
    // Outside the section operations "*" is an ordinary name.
    EXPECT_TRUE(SetRegString(HKEY_CURRENT_USER, SettingsPath(), QStringLiteral("*"),
                             QStringLiteral("star")));
    // The unnamed value was deleted above, so it would exist again only if SetRegString had
    // translated the star.
    EXPECT_EQ(Raw(SettingsPath(), QString()), "<missing>");
    EXPECT_EQ(Raw(SettingsPath(), QStringLiteral("*")),
              platform::RegistryStringData(QStringLiteral("star")));
}

TEST_F(modRegistryTest, DeleteSectionRemovesUpToThreeLevelsBelow) {
    const auto make = [](const QString& section) {
        return SaveSetting(QString(), section, QStringLiteral("V"), 1);
    };
    // "Two" gets two branches, one of them two levels deep, so the deletion has to handle siblings
    // as well as depth.
    make(QStringLiteral("Two"));
    make(QStringLiteral("Two\\A"));
    make(QStringLiteral("Two\\A\\X"));
    make(QStringLiteral("Two\\B"));
    EXPECT_TRUE(DeleteSection(QString(), QStringLiteral("Two")));
    EXPECT_FALSE(SectionExists(QString(), QStringLiteral("Two")));

    // Only the lowest key is written, and its parents come into being with it. C lies three levels
    // below "Three", the deepest that DeleteSection still reaches.
    make(QStringLiteral("Three\\A\\B\\C"));
    EXPECT_TRUE(DeleteSection(QString(), QStringLiteral("Three")));
    EXPECT_FALSE(SectionExists(QString(), QStringLiteral("Three")));

    // D lies four levels below "Deep", one more than DeleteSection reaches. It therefore stays,
    // and with it C, B, A and "Deep", since a key that still has subkeys is not removed.
    make(QStringLiteral("Deep\\A\\B\\C\\D"));
    make(QStringLiteral("Deep\\Other"));
    // False does not mean that nothing changed: the sibling branch is gone afterwards.
    EXPECT_FALSE(DeleteSection(QString(), QStringLiteral("Deep")));
    EXPECT_TRUE(SectionExists(QString(), QStringLiteral("Deep\\A\\B\\C\\D")));
    EXPECT_FALSE(SectionExists(QString(), QStringLiteral("Deep\\Other")));  // what could go, went

    EXPECT_FALSE(DeleteSection(QString(), QStringLiteral("Missing")));
}

TEST_F(modRegistryTest, EnumRegKeysListsSortedNamesAndKeepsTheListOnFailure) {
    for (const char* name : {"fridge", "Dryer", "TV"})
        ASSERT_TRUE(SaveSetting(QString(), QStringLiteral("KillAWatts\\") + QLatin1String(name),
                                QStringLiteral("Name"), QLatin1String(name)));
    const QString meters = GetKeyPath(QString(), QStringLiteral("KillAWatts"));
    QStringList keys{QStringLiteral("old")};
    EXPECT_TRUE(EnumRegKeys(HKEY_CURRENT_USER, meters, keys));
    // The order ignores case. Sorting by character code would put "TV" before "fridge", because
    // capitals come first there.
    EXPECT_EQ(keys, (QStringList{"Dryer", "fridge", "TV"}));

    keys = QStringList{QStringLiteral("old")};
    // "TV" exists but has no subkeys. The result is false as for a missing key, yet here the list
    // is emptied, while a missing key leaves the old entries in place.
    EXPECT_FALSE(EnumRegKeys(HKEY_CURRENT_USER, meters + QStringLiteral("\\TV"), keys));
    EXPECT_TRUE(keys.isEmpty());
    keys = QStringList{QStringLiteral("old")};
    EXPECT_FALSE(EnumRegKeys(HKEY_CURRENT_USER, meters + QStringLiteral("\\Missing"), keys));
    EXPECT_EQ(keys, QStringList{QStringLiteral("old")});
}

TEST_F(modRegistryTest, ListRegKeysTellsAMissingOrEmptyKeyFromAFailure) {
    for (const char* name : {"fridge", "Dryer"})
        ASSERT_TRUE(SaveSetting(QString(), QStringLiteral("KillAWatts\\") + QLatin1String(name),
                                QStringLiteral("Name"), QLatin1String(name)));
    const QString meters = GetKeyPath(QString(), QStringLiteral("KillAWatts"));
    const struct {
        QString path;
        QStringList listed;
    } cases[] = {
        {meters, {"Dryer", "fridge"}},
        {meters + QStringLiteral("\\Dryer"), {}},    // no subkeys
        {meters + QStringLiteral("\\Missing"), {}},  // no key
        {QStringLiteral("Software\\Nowhere\\At\\All"), {}},
    };
    // Each pass starts with a stale entry, so an empty result shows that the list was really
    // replaced. Unlike EnumRegKeys, this function reports success for a missing key and empties
    // the list.
    for (const auto& c : cases) {
        QStringList keys{QStringLiteral("old")};
        EXPECT_EQ(ListRegKeys(HKEY_CURRENT_USER, c.path, keys), platform::RegistryError::Success)
            << c.path.toStdString();
        EXPECT_EQ(keys, c.listed) << c.path.toStdString();
    }

    // A store that answers an error part-way: no list at all, and the reason.
    StoreFaults::FailingListings failing;
    QStringList keys{QStringLiteral("old")};
    EXPECT_NE(ListRegKeys(HKEY_CURRENT_USER, meters, keys), platform::RegistryError::Success);
    EXPECT_EQ(keys, QStringList{QStringLiteral("old")});
    // The classic listing cannot tell it from an empty key.
    EXPECT_FALSE(EnumRegKeys(HKEY_CURRENT_USER, meters, keys));
    // The list is emptied although the key has two subkeys. A caller that must not take an error
    // for "no subkeys" has to use ListRegKeys.
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(modRegistryTest, EnumRegValuesGivesTheTextValuesInOrder) {
    const QString path = QStringLiteral("Software\\Mixed");
    PutText(path, QStringLiteral("Second"), QStringLiteral("2"));
    // The number stands between the two texts, so the listing has to skip it and go on rather than
    // end there.
    Put(path, QStringLiteral("Number"), platform::REG_DWORD, QByteArray("\x05\x00\x00\x00", 4));
    // The six units are "1", a NUL and "tail". The value comes back as "1", cut at the NUL as
    // GetSetting does it.
    PutText(path, QStringLiteral("First"), QString::fromUtf16(u"1\0tail", 6));
    QStringList names;
    QMap<QString, QString> values;
    EXPECT_TRUE(EnumRegValues(HKEY_CURRENT_USER, path, names, values));
    // The names keep the order in which they were written. The map cannot show that, since QMap
    // sorts by key and would give "First" before "Second".
    EXPECT_EQ(names, (QStringList{"Second", "First"}));
    EXPECT_EQ(values, (QMap<QString, QString>{{"Second", "2"}, {"First", "1"}}));

    // "Software" exists only as the parent of "Mixed" and has no values. That counts as success
    // with empty results, whereas EnumRegKeys gives false for a key without subkeys.
    EXPECT_TRUE(EnumRegValues(HKEY_CURRENT_USER, QStringLiteral("Software"), names, values));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(
        EnumRegValues(HKEY_CURRENT_USER, QStringLiteral("Software\\Missing"), names, values));
}

TEST_F(modRegistryTest, QueryRegValueConvertsByType) {
    // A key of the store (the time-zone database's own key is served read-only).
    const QString zone =
        QStringLiteral("Software\\Brackwen\\Typed Values\\W. Europe Standard Time");
    Put(zone, QStringLiteral("Std"), platform::REG_SZ,
        platform::RegistryStringData(QStringLiteral("W. Europe Standard Time")),
        HKEY_LOCAL_MACHINE);
    Put(zone, QStringLiteral("Index"), platform::REG_DWORD, QByteArray("\x05\x00\x00\x00", 4),
        HKEY_LOCAL_MACHINE);
    // The same four bytes as in "Index" but in reverse order. Read with the lowest byte first, 05
    // 00 00 00 gives 5 and 00 00 00 05 gives 0x05000000.
    Put(zone, QStringLiteral("Big"), platform::REG_DWORD_BIG_ENDIAN,
        QByteArray("\x00\x00\x00\x05", 4), HKEY_LOCAL_MACHINE);
    // The text must come back with "%TZ%" unexpanded and, unlike plain text, with its closing NUL:
    // four characters and the NUL make the five units expected below.
    Put(zone, QStringLiteral("Expand"), platform::REG_EXPAND_SZ,
        platform::RegistryStringData(QStringLiteral("%TZ%")), HKEY_LOCAL_MACHINE);
    // The stored data is a, NUL, b, NUL and the closing NUL that the conversion adds. Only that
    // last one is dropped, which leaves the four units expected below.
    Put(zone, QStringLiteral("Multi"), platform::REG_MULTI_SZ,
        platform::RegistryStringData(QString::fromUtf16(u"a\0b\0", 4)), HKEY_LOCAL_MACHINE);
    Put(zone, QStringLiteral("TZI"), platform::REG_BINARY, QByteArray("\xc4\xff\x00", 3),
        HKEY_LOCAL_MACHINE);
    // Eight bytes are too many for a 32-bit number, so the query has to fail and not cut the data
    // short.
    Put(zone, QStringLiteral("Long"), platform::REG_DWORD, QByteArray(8, '\1'), HKEY_LOCAL_MACHINE);
    struct Case {
        const char* name;
        QVariant expected;
    };
    const Case cases[] = {
        {"Std", QStringLiteral("W. Europe Standard Time")},
        {"Index", QVariant::fromValue<qint32>(5)},
        {"Big", QVariant::fromValue<qint32>(0x05000000)},  // the bytes as stored, not swapped
        {"Expand", QString::fromUtf16(u"%TZ%\0", 5)},
        {"Multi", QString::fromUtf16(u"a\0b\0", 4)},
        {"TZI", QByteArray("\xc4\xff\x00", 3)},
    };
    for (const Case& c : cases) {
        QVariant value;
        EXPECT_TRUE(QueryRegValue(HKEY_LOCAL_MACHINE, zone, QLatin1String(c.name), value))
            << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
        // QVariant can call values of different number types equal, so the type is compared as
        // well. A DWORD has to arrive as a signed 32-bit integer.
        EXPECT_EQ(value.metaType(), c.expected.metaType()) << c.name;
    }
    // The starting value 7 shows that a failed query does not touch the caller's variable.
    QVariant unchanged(7);
    EXPECT_FALSE(QueryRegValue(HKEY_LOCAL_MACHINE, zone, QStringLiteral("Long"), unchanged));
    EXPECT_FALSE(QueryRegValue(HKEY_LOCAL_MACHINE, zone, QStringLiteral("Missing"), unchanged));
    // The values were written below the machine root, so the same path below the user root finds
    // nothing.
    EXPECT_FALSE(QueryRegValue(HKEY_CURRENT_USER, zone, QStringLiteral("Std"), unchanged));
    EXPECT_EQ(unchanged, QVariant(7));
}

TEST_F(modRegistryTest, GeneralOperationsWorkOnAnyRoot) {
    const QString run = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, run));
    EXPECT_TRUE(SetRegString(HKEY_LOCAL_MACHINE, run, QStringLiteral("Pellucor"),
                             QStringLiteral("/usr/bin/pellucor")));
    QVariant value;
    // The name is given in lower case although it was stored with a capital, because QueryRegValue
    // ignores case too.
    EXPECT_TRUE(QueryRegValue(HKEY_LOCAL_MACHINE, run, QStringLiteral("pellucor"), value));
    EXPECT_EQ(value, QStringLiteral("/usr/bin/pellucor"));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, run));
    EXPECT_TRUE(DeleteRegValue(HKEY_LOCAL_MACHINE, run, QStringLiteral("Pellucor")));
    EXPECT_FALSE(DeleteRegValue(HKEY_LOCAL_MACHINE, run, QStringLiteral("Pellucor")));
    EXPECT_FALSE(
        DeleteRegKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft")));  // has subkeys
    // This key has no subkeys, so it can go, unlike its ancestor just above. DeleteRegKey does not
    // clear a tree by itself, as DeleteSection does down to its limit.
    EXPECT_TRUE(DeleteRegKey(HKEY_LOCAL_MACHINE, run));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, run));
    EXPECT_TRUE(IsWindowsNT());
}

TEST_F(modRegistryTest, ConvertSettingsCopiesTheLegacyAreaOnce) {
    // As on a real machine: no legacy area, nothing happens, and the program key stays absent.
    ConvertSettings(QStringLiteral("Pellucor"), false);
    EXPECT_FALSE(SectionExists(QString(), QString()));

    const QString legacy = QString::fromUtf16(kLegacySettingsKey) + QStringLiteral("\\Pellucor");
    PutText(legacy + QStringLiteral("\\Settings"), QStringLiteral("PortNum"), QStringLiteral("3"));
    PutText(legacy + QStringLiteral("\\Settings"), QStringLiteral("DemoMode"),
            QStringLiteral("True"));
    PutText(legacy + QStringLiteral("\\Settings"), QStringLiteral("CSVInterval"),
            QStringLiteral("60"));
    // A value that is not text, placed among the texts to show that the conversion leaves it out.
    Put(legacy + QStringLiteral("\\Settings"), QStringLiteral("Binary"), platform::REG_DWORD,
        QByteArray(4, '\0'));
    // The next two values lie one level too high and one too low: only values of sections directly
    // below the legacy program key are copied.
    PutText(legacy, QStringLiteral("Direct"), QStringLiteral("not a section"));
    PutText(legacy + QStringLiteral("\\Settings\\Below"), QStringLiteral("Deep"),
            QStringLiteral("not copied"));

    ConvertSettings(QString(), false);
    QStringList names;
    QMap<QString, QString> values;
    EXPECT_TRUE(EnumRegValues(HKEY_CURRENT_USER, SettingsPath(), names, values));
    // "Binary" is missing here, and the three texts arrive in the order of the legacy section.
    EXPECT_EQ(names, (QStringList{"PortNum", "DemoMode", "CSVInterval"}));
    EXPECT_EQ(values.value(QStringLiteral("DemoMode")), "True");
    QStringList keys;
    EXPECT_EQ(EnumRegKeys(HKEY_CURRENT_USER, GetKeyPath(QString(), QString()), keys), true);
    EXPECT_EQ(keys, QStringList{QStringLiteral("Settings")});
    EXPECT_FALSE(SectionExists(QString(), QStringLiteral("Settings\\Below")));
    // An empty section reads the program key itself, which is where "Direct" would be if it had
    // been copied.
    EXPECT_EQ(GetSetting(QString(), QString(), QStringLiteral("Direct"), kDefault), kDefault);
    // The legacy area is left as it was.
    EXPECT_EQ(Raw(legacy + QStringLiteral("\\Settings"), QStringLiteral("PortNum")),
              platform::RegistryStringData(QStringLiteral("3")));

    // Once the program key exists, later starts copy nothing; Overwrite copies again.
    PutText(legacy + QStringLiteral("\\Settings"), QStringLiteral("PortNum"), QStringLiteral("4"));
    // The first conversion created the program key, so the value stays 3 although the legacy area
    // now holds 4.
    ConvertSettings(QStringLiteral("Pellucor"), false);
    EXPECT_EQ(
        GetSetting(QString(), QStringLiteral("Settings"), QStringLiteral("PortNum"), kDefault),
        "3");
    // With true the existing program key no longer stops the copy, and the newer legacy value
    // replaces the one already there.
    ConvertSettings(QStringLiteral("Pellucor"), true);
    EXPECT_EQ(
        GetSetting(QString(), QStringLiteral("Settings"), QStringLiteral("PortNum"), kDefault),
        "4");
}

TEST_F(modRegistryTest, ConvertSettingsCutShortCopiesNothing) {
    const QString legacy = QString::fromUtf16(kLegacySettingsKey) + QStringLiteral("\\Pellucor");
    // "PortNum" is stored before the value that will be refused, so the conversion meets one good
    // value before it fails.
    PutText(legacy + QStringLiteral("\\Settings"), QStringLiteral("PortNum"), QStringLiteral("3"));
    PutText(legacy + QStringLiteral("\\Settings"), QStringLiteral("CSVInterval"),
            QStringLiteral("60"));
    StoreFaults::RefuseWritesOf(QStringLiteral("CSVInterval"));
    // The outcome is judged by the store alone. The program key has to be absent again, since its
    // presence is what marks the conversion as done.
    ConvertSettings(QString(), false);
    // Had the first value stayed, the program key would stop every later start from copying.
    EXPECT_FALSE(SectionExists(QString(), QString()));
}

}  // namespace
