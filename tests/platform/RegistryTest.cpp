/*
 * Runs the registry calls against a store of its own for each test and checks their result codes,
 * what is read back and the state of the SQLite file behind them. Most tests build keys through
 * the fixture's helpers, change them through an open RegistryKey and then look again by path.
 * Writes commit by themselves unless a RegistryTransaction is alive, in which case they last only
 * once the outermost one commits. Some tests inject store faults or start a second process on the
 * same store to check that work is kept whole or not at all.
 */
#include "platform/Registry.h"
#include "tests/fixtures/ScopedRegistryStore.h"
#include "tests/fixtures/StoreFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstring>
#include <optional>

using namespace platform;
namespace Error = platform::RegistryError;

namespace {

class RegistryTest : public testing::Test {
protected:
    // A failure is recorded but does not stop the test, because a gtest ASSERT cannot be used in a
    // function that returns a value. The caller then gets a key that was not opened.
    static RegistryKey Create(const QString& path, uint32_t root = HKEY_CURRENT_USER) {
        RegistryKey key;
        EXPECT_EQ(RegistryKey::Create(root, path, KEY_ALL_ACCESS, key), Error::Success)
            << path.toStdString();
        return key;
    }

    // Gives only the result code; the opened key goes away on return, so the call serves as a test
    // for existence.
    static long OpenResult(const QString& path, uint32_t root = HKEY_CURRENT_USER) {
        RegistryKey key;
        return RegistryKey::Open(root, path, KEY_READ, key);
    }

    static QStringList SubKeys(const QString& path) {
        RegistryKey key;
        EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, path, KEY_READ, key), Error::Success);
        QStringList names;
        QString name;
        uint32_t index = 0;
        long result;
        while ((result = key.EnumKey(index++, name)) == Error::Success) names.append(name);
        // The loop stops on errors as well, so this tells a complete list from one that broke off.
        EXPECT_EQ(result, Error::NoMoreItems);
        return names;
    }

    // Takes any result other than Success as the end of the list.
    static QStringList ValueNames(const RegistryKey& key) {
        QStringList names;
        RegistryValue value;
        for (uint32_t index = 0; key.EnumValue(index, value) == Error::Success; ++index)
            names.append(value.name);
        return names;
    }

    // The closing NUL stored with a string stays in the returned text. Expected values are
    // therefore built with an explicit length, such as 2 for "1" and its NUL. "<missing>" stands
    // for any failed query.
    static QString Text(const RegistryKey& key, const QString& name) {
        uint32_t type = REG_NONE;
        QByteArray data;
        if (key.QueryValue(name, type, data) != Error::Success) return QStringLiteral("<missing>");
        return RegistryDataText(data);
    }

    // The test framework builds a new fixture for each test, so no test sees the keys of another.
    ScopedRegistryStore store_;
};

TEST_F(RegistryTest, CreateMakesEveryMissingKeyAndNamesFoldCaseButKeepIt) {
    Create(QStringLiteral("Software\\Brackwen\\Pellucor\\KillAWatts\\Fridge"));
    EXPECT_EQ(OpenResult(QStringLiteral("SOFTWARE\\brackwen\\PELLUCOR\\killawatts\\fridge")),
              Error::Success);
    // Looked up in lower case, the key still comes back in the spelling it was created with.
    EXPECT_EQ(SubKeys(QStringLiteral("software\\brackwen\\pellucor")),
              QStringList{QStringLiteral("KillAWatts")});
    // Opening an existing key with another case does not add a second one or rename it.
    Create(QStringLiteral("software\\BRACKWEN"));
    EXPECT_EQ(SubKeys(QStringLiteral("Software")), QStringList{QStringLiteral("Brackwen")});
    // Simple case mapping only: "ß" is not "SS".
    Create(QStringLiteral("Software\\Straße"));
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\STRASSE")), Error::FileNotFound);
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\STRAßE")), Error::Success);
    // The other root is a tree of its own.
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\Brackwen"), HKEY_LOCAL_MACHINE),
              Error::FileNotFound);
}

TEST_F(RegistryTest, PathsAndNamesAreChecked) {
    struct Case {
        const char* path;
        long expected;
    };
    const QString longName(kMaxKeyNameLength + 1, u'x');
    Create(QStringLiteral("Software\\A"));
    // The empty path is the root itself and one closing backslash is ignored, but an empty part at
    // the start or in the middle is malformed. A forward slash does not separate: "Software/A" is
    // looked up as a single name and not found.
    for (const Case& c :
         {Case{"", Error::Success}, Case{"Software\\A\\", Error::Success},
          Case{"Software\\\\A", Error::BadPathname}, Case{"\\Software", Error::BadPathname},
          Case{"Software\\Missing", Error::FileNotFound},
          Case{"Software/A", Error::FileNotFound}}) {
        EXPECT_EQ(OpenResult(QString::fromUtf8(c.path)), c.expected) << c.path;
    }
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Create(HKEY_CURRENT_USER, QStringLiteral("Software\\") + longName,
                                  KEY_ALL_ACCESS, key),
              Error::InvalidParameter);
    EXPECT_EQ(RegistryKey::Create(HKEY_CURRENT_USER, QStringLiteral("Software\\\\B"),
                                  KEY_ALL_ACCESS, key),
              Error::BadPathname);
    // The root is checked as well: this one is refused although the path exists under
    // HKEY_CURRENT_USER.
    EXPECT_EQ(OpenResult(QStringLiteral("Software"), 0x80000003), Error::InvalidHandle);
    // A failed creation leaves nothing half made.
    EXPECT_EQ(RegistryKey::Create(HKEY_CURRENT_USER, QStringLiteral("Software\\New\\") + longName,
                                  KEY_ALL_ACCESS, key),
              Error::InvalidParameter);
    // "New" is a valid name and comes before the one that is too long, so it would be left behind
    // if the keys made on the way were not undone.
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\New")), Error::FileNotFound);
}

TEST_F(RegistryTest, ValueNamesUpToTheLimitAreTaken) {
    RegistryKey key = Create(QStringLiteral("Software\\Names"));
    // The two lengths sit on either side of the limit. The refused one must also store nothing,
    // which reading it back confirms.
    const struct {
        int length;
        long expected;
    } cases[] = {{16383, Error::Success}, {16384, Error::InvalidParameter}};
    for (const auto& c : cases) {
        const QString name(c.length, u'v');
        EXPECT_EQ(key.SetValue(name, REG_SZ, RegistryStringData("1")), c.expected) << c.length;
        EXPECT_EQ(Text(key, name) != "<missing>", c.expected == Error::Success) << c.length;
    }
}

TEST_F(RegistryTest, SubkeysComeSortedAndValuesInCreationOrder) {
    for (const char* name : {"b", "_x", "A", "C"})
        Create(QStringLiteral("Software\\Keys\\") + QLatin1String(name));
    // Sorted as the registry sorts, on upper-cased names: "_" comes after the letters.
    EXPECT_EQ(SubKeys(QStringLiteral("Software\\Keys")), (QStringList{"A", "b", "C", "_x"}));

    RegistryKey key = Create(QStringLiteral("Software\\Values"));
    for (const char* name : {"z", "a", "M"})
        key.SetValue(QLatin1String(name), REG_SZ, RegistryStringData("1"));
    key.SetValue(QStringLiteral("Z"), REG_SZ,
                 RegistryStringData("2"));  // an overwrite keeps the place and name
    key.DeleteValue(QStringLiteral("a"));
    key.SetValue(QStringLiteral("a"), REG_SZ, RegistryStringData("3"));  // a new value goes last
    // The order goes from z, a, M to z, M when "a" is deleted, and "a" then joins at the end.
    // Writing "Z" changed the data of "z" but neither its place nor its spelling.
    EXPECT_EQ(ValueNames(key), (QStringList{"z", "M", "a"}));
    EXPECT_EQ(Text(key, QStringLiteral("Z")), QString::fromUtf16(u"2\0", 2));
    RegistryValue value;
    EXPECT_EQ(key.EnumValue(3, value), Error::NoMoreItems);
}

TEST_F(RegistryTest, NamesHoldingANulAreRefused) {
    // The length has to be given, or the text would end at the NUL and be the valid name "a".
    const QString withNul = QString::fromUtf16(u"a\0b", 3);
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Create(HKEY_CURRENT_USER, QStringLiteral("Software\\New\\") + withNul,
                                  KEY_ALL_ACCESS, key),
              Error::InvalidParameter);
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\New")), Error::FileNotFound);
    RegistryKey parent = Create(QStringLiteral("Software\\Parent"));
    EXPECT_EQ(parent.CreateSubKey(withNul, KEY_ALL_ACCESS, key), Error::InvalidParameter);
    EXPECT_EQ(parent.SetValue(withNul, REG_SZ, RegistryStringData("x")), Error::InvalidParameter);
    // Nothing may be stored under a shortened name either, such as "a".
    EXPECT_TRUE(SubKeys(QStringLiteral("Software\\Parent")).isEmpty());
    EXPECT_TRUE(ValueNames(parent).isEmpty());
    // In the data a NUL is just a character.
    EXPECT_EQ(parent.SetValue(QStringLiteral("v"), REG_SZ, RegistryStringData(withNul)),
              Error::Success);
}

TEST_F(RegistryTest, KeysBelowAnOpenKey) {
    RegistryKey software = Create(QStringLiteral("Software"));
    RegistryKey below;
    ASSERT_EQ(software.CreateSubKey(QStringLiteral("A\\B"), KEY_ALL_ACCESS, below), Error::Success);
    below.SetValue(QStringLiteral("V"), REG_SZ, RegistryStringData("1"));
    RegistryKey again;
    ASSERT_EQ(software.OpenSubKey(QStringLiteral("a\\b"), KEY_READ, again), Error::Success);
    EXPECT_EQ(Text(again, QStringLiteral("V")), QString::fromUtf16(u"1\0", 2));
    EXPECT_EQ(software.OpenSubKey(QStringLiteral("A\\Missing"), KEY_READ, again),
              Error::FileNotFound);
    // Deletion works from the bottom up: "A" is refused while "A\B" exists and goes through
    // further down, once "B" is gone.
    EXPECT_EQ(software.DeleteSubKey(QStringLiteral("A")), Error::AccessDenied);  // has a subkey
    EXPECT_EQ(software.DeleteSubKey(QString()), Error::AccessDenied);            // itself
    EXPECT_EQ(software.DeleteSubKey(QStringLiteral("A\\B")), Error::Success);
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\A\\B")), Error::FileNotFound);
    // Creating below needs the right to, and the key must still be there.
    RegistryKey reader;
    RegistryKey::Open(HKEY_CURRENT_USER, QStringLiteral("Software\\A"), KEY_READ, reader);
    // The right that counts is that of the key it is created under, not the one asked for the new
    // key.
    EXPECT_EQ(reader.CreateSubKey(QStringLiteral("C"), KEY_ALL_ACCESS, below), Error::AccessDenied);
    EXPECT_EQ(software.DeleteSubKey(QStringLiteral("A")), Error::Success);
    // An empty path means the key itself. The open key stays tied to the key that was deleted, so
    // the answer is KeyDeleted and not FileNotFound.
    EXPECT_EQ(reader.OpenSubKey(QString(), KEY_READ, below), Error::KeyDeleted);
}

// An enumeration goes on from its last step only while nothing changed meanwhile: changes of
// this process, a rolled-back transaction and another process's commit all count.
TEST_F(RegistryTest, EnumerationFollowsChangesMadeMeanwhile) {
    RegistryKey crash = Create(QStringLiteral("Software\\Crash"));
    for (const char* name : {"M", "N", "Z"}) Create(QStringLiteral("Software\\Crash\\") + name);
    QString name;
    const auto step = [&](uint32_t index) {
        return crash.EnumKey(index, name) == Error::Success ? name : QStringLiteral("<end>");
    };
    EXPECT_EQ(step(0), "M");
    EXPECT_EQ(step(1), "N");
    Create(QStringLiteral("Software\\Crash\\A"));
    // "A" now sorts first and moves the others up by one. Simply going on behind "N", the last
    // name returned, would give "Z".
    EXPECT_EQ(step(2), "N");  // A, M, N, Z
    {
        RegistryTransaction dropped;
        Create(QStringLiteral("Software\\Crash\\B"));
        EXPECT_EQ(step(0), "A");
        EXPECT_EQ(step(1), "B");
    }
    // The rollback takes "B" out again and leaves A, M, N, Z. Index 2 is "N", while going on from
    // "B" would give "M".
    EXPECT_EQ(step(2), "N");
    EXPECT_EQ(step(3), "Z");
    EXPECT_EQ(step(4), "<end>");

    for (const char* value : {"v1", "v2", "v3"})
        crash.SetValue(QLatin1String(value), REG_SZ, RegistryStringData("1"));
    RegistryValue value;
    ASSERT_EQ(crash.EnumValue(0, value), Error::Success);
    ASSERT_EQ(crash.EnumValue(1, value), Error::Success);
    EXPECT_EQ(value.name, "v2");
    crash.DeleteValue(QStringLiteral("v1"));
    // The same index is asked twice: with "v1" gone, "v3" has moved from 2 to 1, so a remembered
    // answer of "v2" would be stale.
    ASSERT_EQ(crash.EnumValue(1, value), Error::Success);
    EXPECT_EQ(value.name, "v3");

    // The crash child, given a "Keep" value to delete, commits Key0 ... Key199 below.
    crash.SetValue(QStringLiteral("Keep"), REG_SZ, RegistryStringData("1"));
    EXPECT_EQ(step(0), "A");
    EXPECT_EQ(step(1), "M");
    QProcess child;
    // The child inherits XDG_CONFIG_HOME and so works on this test's store.
    child.start(QStringLiteral(REGISTRY_CRASH_CHILD), {QStringLiteral("commit")});
    // In this mode the child prints only after its commit, so output means that the new keys are
    // in the store. It never exits by itself after that and has to be killed.
    ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    // Going on behind "M" would give "N"; the keys from the other process sort before "M" and
    // shift the indexes.
    EXPECT_EQ(step(2), "Key1");  // A, Key0, Key1, Key10, ...
}

// A value walk whose next step comes after a deletion counts from the start again: the values
// behind the deleted one have moved up one index.
TEST_F(RegistryTest, AValueWalkAcrossADeletionGoesByTheNewIndexes) {
    RegistryKey key = Create(QStringLiteral("Software\\Walk"));
    for (const char* name : {"v1", "v2", "v3"})
        ASSERT_EQ(key.SetValue(QLatin1String(name), REG_SZ, RegistryStringData("1")),
                  Error::Success);
    RegistryValue value;
    ASSERT_EQ(key.EnumValue(0, value), Error::Success);
    EXPECT_EQ(value.name.toStdString(), "v1");
    ASSERT_EQ(key.DeleteValue(QStringLiteral("v1")), Error::Success);
    // The list is now v2, v3, so index 1 is "v3" and this walk never returns "v2". Code that
    // deletes while it enumerates must ask for the same index again.
    ASSERT_EQ(key.EnumValue(1, value), Error::Success);
    EXPECT_EQ(value.name.toStdString(), "v3");
    EXPECT_EQ(key.EnumValue(2, value), Error::NoMoreItems);
}

TEST_F(RegistryTest, NamesFoldAndValuesReadAsTextByType) {
    // The dotless "ı" and the plain "i" share the upper-case letter "I", so both spellings fold to
    // "KIT" and name the same key.
    EXPECT_EQ(RegistryFoldName(QStringLiteral("kıt")), RegistryFoldName(QStringLiteral("kit")));
    EXPECT_EQ(RegistryFoldName(QStringLiteral("Straße")), QStringLiteral("STRAßE"));
    Create(QStringLiteral("Software\\kit"));
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\KIT")), Error::Success);
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\kıt")), Error::Success);

    EXPECT_EQ(RegistryValueText(REG_SZ, RegistryStringData("12.5")),
              QString::fromUtf16(u"12.5\0", 5));
    EXPECT_EQ(RegistryValueText(REG_EXPAND_SZ, RegistryStringData("€")),
              QString::fromUtf16(u"€\0", 2));
    EXPECT_EQ(RegistryValueText(REG_BINARY, QByteArray("12.5")), "12.5");
    // Types other than the string ones are read byte by byte as UTF-8: the nine bytes here make
    // eight characters, since "ä" takes two, and the NUL inside does not end the text.
    EXPECT_EQ(RegistryValueText(REG_NONE, QByteArray("Z\xc3\xa4hler\0x", 9)),
              QString::fromUtf16(u"Zähler\0x", 8));
    // A number is not formatted: the byte 0x41 becomes the letter "A", followed by three NULs, and
    // not "65".
    EXPECT_EQ(RegistryValueText(REG_DWORD, QByteArray("\x41\x00\x00\x00", 4)),
              QString::fromUtf16(u"A\0\0\0", 4));
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndEveryByte) {
    RegistryKey key = Create(QStringLiteral("Software\\Data"));
    // The rows cover what a text-based store could lose: an unnamed value, a NUL within a string,
    // data of no bytes at all, characters beyond ASCII and bytes that are not valid text.
    const QList<RegistryValue> values = {
        {QString(), REG_SZ, RegistryStringData("unnamed")},
        {QStringLiteral("Inner"), REG_SZ, RegistryStringData(QString::fromUtf16(u"abc\0def", 7))},
        {QStringLiteral("Empty"), REG_SZ, QByteArray()},
        {QStringLiteral("Unicode"), REG_EXPAND_SZ,
         RegistryStringData(QStringLiteral("Zählerstand € %HOME%"))},
        {QStringLiteral("Bytes"), REG_BINARY, QByteArray("\x00\xff\x00\x7f", 4)},
        {QStringLiteral("Number"), REG_DWORD, QByteArray("\x05\x00\x00\x00", 4)},
    };
    for (const RegistryValue& value : values)
        ASSERT_EQ(key.SetValue(value.name, value.type, value.data), Error::Success);
    for (const RegistryValue& value : values) {
        uint32_t type = REG_NONE;
        // The buffer starts filled so that the value without data has to clear it; a call that
        // left it alone would be noticed.
        QByteArray data("untouched");
        ASSERT_EQ(key.QueryValue(value.name.toUpper(), type, data), Error::Success)
            << value.name.toStdString();
        EXPECT_EQ(type, value.type);
        EXPECT_EQ(data, value.data) << value.name.toStdString();
    }
    // QStringLiteral keeps the NUL in the middle, as it takes its length from the literal. Three
    // characters and the closing NUL make four.
    EXPECT_EQ(RegistryDataText(RegistryStringData(QStringLiteral("a\0b"))),
              QString::fromUtf16(u"a\0b\0", 4));

    RegistryKeyInfo info;
    Create(QStringLiteral("Software\\Data\\Twelve chars"));
    ASSERT_EQ(key.QueryInfo(info), Error::Success);
    // Only direct children count here, and the lengths below are in characters while the data size
    // is in bytes.
    EXPECT_EQ(info.subKeys, 1u);
    EXPECT_EQ(info.maxSubKeyLength, 12u);
    EXPECT_EQ(info.values, 6u);
    EXPECT_EQ(info.maxValueNameLength, 7u);             // "Unicode"
    EXPECT_EQ(info.maxValueDataSize, (20u + 1u) * 2u);  // its text and the NUL in UTF-16
}

TEST_F(RegistryTest, DeletionAndAccessFollowTheRegistryRules) {
    RegistryKey parent = Create(QStringLiteral("Software\\Parent"));
    Create(QStringLiteral("Software\\Parent\\Child"));
    parent.SetValue(QStringLiteral("V"), REG_SZ, RegistryStringData("x"));

    // A key with a subkey cannot be deleted, and neither can a root, which is what the empty path
    // below stands for.
    EXPECT_EQ(RegistryDeleteKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Parent")),
              Error::AccessDenied);
    EXPECT_EQ(RegistryDeleteKey(HKEY_CURRENT_USER, QString()), Error::AccessDenied);
    EXPECT_EQ(RegistryDeleteKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Missing")),
              Error::FileNotFound);
    EXPECT_EQ(parent.DeleteValue(QStringLiteral("missing")), Error::FileNotFound);

    RegistryKey reader;
    ASSERT_EQ(
        RegistryKey::Open(HKEY_CURRENT_USER, QStringLiteral("Software\\Parent"), KEY_READ, reader),
        Error::Success);
    // Rights belong to the open key and not to the stored one: the same value can be written
    // through parent, which was opened with full access.
    EXPECT_EQ(reader.SetValue(QStringLiteral("V"), REG_SZ, RegistryStringData("y")),
              Error::AccessDenied);
    EXPECT_EQ(reader.DeleteValue(QStringLiteral("V")), Error::AccessDenied);
    EXPECT_EQ(Text(reader, QStringLiteral("V")), QString::fromUtf16(u"x\0", 2));

    EXPECT_EQ(RegistryDeleteKey(HKEY_CURRENT_USER, QStringLiteral("software\\parent\\CHILD")),
              Error::Success);
    EXPECT_EQ(RegistryDeleteKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Parent")),
              Error::Success);
    uint32_t type = REG_NONE;
    QByteArray data;
    EXPECT_EQ(parent.QueryValue(QStringLiteral("V"), type, data), Error::KeyDeleted);
    // A key made again under the same name is a new key, without the old values.
    RegistryKey again = Create(QStringLiteral("Software\\Parent"));
    EXPECT_EQ(again.QueryValue(QStringLiteral("V"), type, data), Error::FileNotFound);
    // An open key follows the key it was opened on and not the name, so it does not pick up the
    // new one.
    EXPECT_EQ(parent.QueryValue(QStringLiteral("V"), type, data), Error::KeyDeleted);
    parent.Close();
    // A closed key answers with a code of its own, distinct from that of a deleted key.
    EXPECT_EQ(parent.QueryValue(QStringLiteral("V"), type, data), Error::InvalidHandle);
}

TEST_F(RegistryTest, TransactionsKeepAllOrNothing) {
    RegistryKey key = Create(QStringLiteral("Software\\Tx"));
    {
        // A transaction that leaves its scope without Commit rolls back, so both the value and the
        // key made here must be gone.
        RegistryTransaction transaction;
        key.SetValue(QStringLiteral("Dropped"), REG_SZ, RegistryStringData("1"));
        Create(QStringLiteral("Software\\Tx\\DroppedKey"));
        // A call that fails on its own leaves the transaction able to commit.
        EXPECT_EQ(key.DeleteValue(QStringLiteral("Absent")), Error::FileNotFound);
        EXPECT_EQ(transaction.Error(), Error::Success);
    }
    // The key was opened before the transaction and stays usable after the rollback.
    EXPECT_EQ(Text(key, QStringLiteral("Dropped")), "<missing>");
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\Tx\\DroppedKey")), Error::FileNotFound);
    {
        RegistryTransaction outer;
        key.SetValue(QStringLiteral("Outer"), REG_SZ, RegistryStringData("1"));
        {
            // Ending uncommitted undoes only what was done since this inner transaction began;
            // "Outer", written before it, stays.
            RegistryTransaction undone;
            key.SetValue(QStringLiteral("Undone"), REG_SZ, RegistryStringData("1"));
        }
        {
            RegistryTransaction joined;
            key.SetValue(QStringLiteral("Joined"), REG_SZ, RegistryStringData("1"));
            // An inner commit hands its work to the outer transaction, whose own commit is what
            // makes it last.
            EXPECT_EQ(joined.Commit(), Error::Success);
        }
        EXPECT_EQ(outer.Commit(), Error::Success);
    }
    EXPECT_EQ(ValueNames(key), (QStringList{"Outer", "Joined"}));
    {
        RegistryTransaction outer;
        // Destroyed first, being declared last, so the outer one is still open when this one ends.
        RegistryTransaction inner;
        key.SetValue(QStringLiteral("Late"), REG_SZ, RegistryStringData("1"));
        EXPECT_EQ(inner.Commit(), Error::Success);
    }  // the outer scope ends uncommitted: the inner scope's work goes with it
    EXPECT_EQ(ValueNames(key), (QStringList{"Outer", "Joined"}));
}

// A call that fails keeps nothing of itself, inside a transaction as on its own, and the
// transaction it failed in still keeps the other calls: a path whose last key cannot be made
// adds none of its keys, a value that cannot be written keeps what it held.
TEST_F(RegistryTest, AFailedCallKeepsNothingOfItself) {
    RegistryKey key = Create(QStringLiteral("Software\\Tx"));
    // Written before the faults are set, so there is an earlier content that the refused write has
    // to leave as it was.
    ASSERT_EQ(key.SetValue(QStringLiteral("Refused"), REG_SZ, RegistryStringData("before")),
              Error::Success);
    StoreFaults::RefuseKeysNamed(QStringLiteral("Refused"));
    StoreFaults::RefuseWritesOf(QStringLiteral("Refused"));
    // The same calls run twice, first each committing by itself, then together in one transaction,
    // and must leave the same result.
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "inside a transaction" : "on its own");
        // The optional lets the transaction live to the end of the loop body in the second round
        // and be absent in the first.
        std::optional<RegistryTransaction> transaction;
        if (grouped) transaction.emplace();
        EXPECT_EQ(key.SetValue(QStringLiteral("Kept"), REG_SZ, RegistryStringData("1")),
                  Error::Success);
        RegistryKey created;
        // "New" and "Deeper" can be made and only the last key is refused, so the call has to take
        // back two keys that had succeeded.
        EXPECT_NE(RegistryKey::Create(HKEY_CURRENT_USER,
                                      QStringLiteral("Software\\Tx\\New\\Deeper\\Refused"),
                                      KEY_ALL_ACCESS, created),
                  Error::Success);
        EXPECT_NE(key.CreateSubKey(QStringLiteral("Sub\\Refused"), KEY_ALL_ACCESS, created),
                  Error::Success);
        EXPECT_NE(key.SetValue(QStringLiteral("Refused"), REG_SZ, RegistryStringData("after")),
                  Error::Success);
        if (transaction) {
            // The refused calls have undone themselves, so they neither mark the transaction as
            // failed nor keep "Kept" from being committed.
            EXPECT_EQ(transaction->Error(), Error::Success);
            EXPECT_EQ(transaction->Commit(), Error::Success);
        }
        EXPECT_EQ(ValueNames(key), (QStringList{"Refused", "Kept"}));
        EXPECT_EQ(Text(key, QStringLiteral("Refused")), QString::fromUtf16(u"before\0", 7));
        EXPECT_EQ(OpenResult(QStringLiteral("Software\\Tx\\New")), Error::FileNotFound);
        EXPECT_EQ(OpenResult(QStringLiteral("Software\\Tx\\Sub")), Error::FileNotFound);
        // Puts the key back as it was, so that the second round starts from the same state.
        ASSERT_EQ(key.DeleteValue(QStringLiteral("Kept")), Error::Success);
    }
}

TEST_F(RegistryTest, ACommitThatFailsFailsTheCallAndKeepsNothing) {
    RegistryKey key = Create(QStringLiteral("Software\\Tx"));
    key.SetValue(QStringLiteral("Before"), REG_SZ, RegistryStringData("1"));
    {
        // Commits fail while this object lives. The transaction below is declared later and so
        // ends first, which means that its cleanup also runs under the fault.
        StoreFaults::FailingCommits failing;
        // A call that commits by itself.
        EXPECT_NE(key.SetValue(QStringLiteral("Single"), REG_SZ, RegistryStringData("1")),
                  Error::Success);
        // A transaction whose every call succeeded.
        RegistryTransaction transaction;
        // Inside a transaction a write does not commit, so it succeeds here and the fault shows
        // only in the result of Commit. Callers have to check that one as well.
        EXPECT_EQ(key.SetValue(QStringLiteral("Grouped"), REG_SZ, RegistryStringData("1")),
                  Error::Success);
        RegistryKey created;
        EXPECT_EQ(key.CreateSubKey(QStringLiteral("GroupedKey"), KEY_ALL_ACCESS, created),
                  Error::Success);
        EXPECT_NE(transaction.Commit(), Error::Success);
    }
    EXPECT_EQ(ValueNames(key), QStringList{"Before"});
    EXPECT_EQ(OpenResult(QStringLiteral("Software\\Tx\\GroupedKey")), Error::FileNotFound);
    // Once the disk takes data again, so does the store.
    EXPECT_EQ(key.SetValue(QStringLiteral("After"), REG_SZ, RegistryStringData("1")),
              Error::Success);
    EXPECT_EQ(ValueNames(key), (QStringList{"Before", "After"}));
}

TEST_F(RegistryTest, StoreFileIsPrivateAndErasesDeletedData) {
    const QString marker = QStringLiteral("secret-marker-7d41");
    RegistryKey key = Create(QStringLiteral("Software\\Private"));
    key.SetValue(QStringLiteral("Secret"), REG_SZ, RegistryStringData(marker));
    // By default SQLite only marks the space of deleted data as free and leaves the bytes in the
    // file, so deleting alone would not pass the check below.
    key.DeleteValue(QStringLiteral("Secret"));

    const QString path = RegistryStorePath();
    EXPECT_EQ(path, store_.ConfigHome() + QStringLiteral("/Brackwen/registry.sqlite"));
    struct stat file {
    }, folder{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder), 0);
    // The mask drops the file type and leaves the permission bits, including the special ones.
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);

    {
        ScopedRegistryStore elsewhere;  // closes the connection, which folds the log into the file
        EXPECT_EQ(RegistryStorePath(),
                  elsewhere.ConfigHome() + QStringLiteral("/Brackwen/registry.sqlite"));
    }
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    // The marker is searched for in its stored UTF-16 form. Chopping two bytes takes off the
    // closing NUL, so a leftover copy is found whatever follows it.
    EXPECT_FALSE(bytes.contains(RegistryStringData(marker).chopped(2)));
    // The write-ahead log could hold a copy of the marker too, so it has to be absent or empty.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")) &&
                 QFileInfo(path + QStringLiteral("-wal")).size() > 0);
}

TEST_F(RegistryTest, StorePathFollowsTheConfigHome) {
    // Kept so that the fixture's own setting is back in place when the store is torn down.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    // The path is worked out from the environment on each call. A relative value and an empty one
    // both lead to the folder in the home directory.
    EXPECT_EQ(RegistryStorePath(),
              QDir::homePath() + QStringLiteral("/.config/Brackwen/registry.sqlite"));
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(RegistryStorePath(),
              QDir::homePath() + QStringLiteral("/.config/Brackwen/registry.sqlite"));
    qputenv("XDG_CONFIG_HOME", previous);
}

TEST_F(RegistryTest, UnusableStoreFailsEveryCall) {
    QFile blocker(store_.ConfigHome() +
                  QStringLiteral("/Brackwen"));  // a file where the folder goes
    // This has to come before the first registry call: once the store's folder exists, no file can
    // take its name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Open(HKEY_CURRENT_USER, QStringLiteral("Software"), KEY_READ, key),
              Error::RegistryIoFailed);
    // The constructor has no result to return, so a failed start is kept for Error, and the calls
    // inside and the commit report it as well.
    RegistryTransaction transaction;
    // A transaction that could not begin says so before any call is made in it.
    EXPECT_EQ(transaction.Error(), Error::RegistryIoFailed);
    EXPECT_EQ(
        RegistryKey::Create(HKEY_CURRENT_USER, QStringLiteral("Software"), KEY_ALL_ACCESS, key),
        Error::RegistryIoFailed);
    EXPECT_EQ(transaction.Commit(), Error::RegistryIoFailed);
    EXPECT_EQ(RegistryDeleteKey(HKEY_CURRENT_USER, QStringLiteral("Software")),
              Error::RegistryIoFailed);
}

// A writer killed with SIGKILL leaves the store as it was before its transaction, or with the
// whole transaction once it has committed.
TEST_F(RegistryTest, KilledWriterLeavesAllOrNothing) {
    RegistryKey crash = Create(QStringLiteral("Software\\Crash"));
    // The order matters: "hold" expects no subkeys, and the 200 that "commit" adds stay in the
    // store.
    for (const char* mode : {"hold", "commit"}) {
        SCOPED_TRACE(mode);
        // Written in each round, because the child exits with an error if there is no "Keep" value
        // to delete.
        crash.SetValue(QStringLiteral("Keep"), REG_SZ, RegistryStringData("before"));
        QProcess child;
        child.start(QStringLiteral(REGISTRY_CRASH_CHILD), {QLatin1String(mode)});
        // A child that fails early ends without output, so the wait gives up and its error text is
        // shown.
        ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
        ASSERT_EQ(child.readAllStandardOutput().trimmed(), "ready");
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished(30000));
        // Confirms that the child was still running when the signal came and had not ended by
        // itself.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

        const bool committed = std::strcmp(mode, "commit") == 0;
        // The deletion of "Keep" and the 200 new keys belong to one transaction, so either both
        // show or neither does.
        EXPECT_EQ(Text(crash, QStringLiteral("Keep")),
                  committed ? "<missing>" : QString::fromUtf16(u"before\0", 7));
        EXPECT_EQ(SubKeys(QStringLiteral("Software\\Crash")).size(), committed ? 200 : 0);
        // The dead writer's lock is gone: the store takes writes at once.
        EXPECT_EQ(crash.SetValue(QStringLiteral("After"), REG_SZ, RegistryStringData("1")),
                  Error::Success);
    }
}

}  // namespace
