/*
 * Checks the desktop entry that starts a program at login, from the quoting of its Exec value to
 * the file on disk. The quoting test compares strings alone; the others share a fixture that
 * points XDG_CONFIG_HOME at a temporary directory, so each test starts with no entry and the
 * user's own is not touched. The last test applies changes to the entry and checks that they are
 * put back, by call or by destructor, unless they were kept.
 */
#include "platform/Autostart.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AutostartTest : public testing::Test {
protected:
    QTemporaryDir config_;
    // Must stay below config_: its initializer reads the path, and members are built in order of
    // declaration.
    ScopedEnvironment environment_{"XDG_CONFIG_HOME", QFile::encodeName(config_.path())};
};

}  // namespace

// The value as the desktop reads it back: the string escapes first, then the quoting inside
// the one quoted argument.
TEST(Autostart, ExecValueStartsExactlyTheProgram) {
    struct Case {
        const char* program;
        const char* exec;
    };
    // The two layers add up. A quote first becomes \" for the quoted argument, then the string
    // escape doubles the backslash, giving \\". A single backslash becomes two and then four. The
    // tab in the program is a real one, while the raw string expects a backslash and a t.
    const Case cases[] = {
        {"/usr/bin/pellucor", R"("/usr/bin/pellucor")"},
        {"/opt/My Apps/pellucor", R"("/opt/My Apps/pellucor")"},
        {R"(/home/kim/"new"/pellucor)", R"("/home/kim/\\"new\\"/pellucor")"},
        {"/home/$USER/`id`/pellucor", R"("/home/\\$USER/\\`id\\`/pellucor")"},
        {R"(/srv/back\slash/pellucor)", R"("/srv/back\\\\slash/pellucor")"},
        {"/srv/100%/pellucor", R"("/srv/100%%/pellucor")"},
        {"/srv/a\tb/pellucor", R"("/srv/a\tb/pellucor")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Autostart::ExecValue(QString::fromUtf8(c.program)), c.exec)
            << c.program;
}

TEST_F(AutostartTest, TheEntryIsWrittenAndRemoved) {
    const QString entry = config_.path() + "/autostart/pellucor.desktop";
    EXPECT_EQ(platform::Autostart::EntryPath(), entry);
    QString failure;
    ASSERT_TRUE(platform::Autostart::Write(R"(/opt/My "Apps"/pellucor)", failure))
        << failure.toStdString();
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "[Desktop Entry]\nType=Application\nName=Pellucor\n"
              R"(Exec="/opt/My \\"Apps\\"/pellucor")"
              "\n");
    file.close();
    // Written again, it replaces the entry.
    ASSERT_TRUE(platform::Autostart::Write("/usr/bin/pellucor", failure));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("\nExec=\"/usr/bin/pellucor\"\n"));
    file.close();

    EXPECT_TRUE(platform::Autostart::Remove(failure));
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(platform::Autostart::Remove(failure));  // nothing there: removed already
    EXPECT_TRUE(failure.isEmpty());
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeIsReported) {
    // A file where the folder should be.
    QFile blocker(config_.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString failure;
    EXPECT_FALSE(platform::Autostart::Write("/usr/bin/pellucor", failure));
    EXPECT_FALSE(failure.isEmpty());
}

TEST_F(AutostartTest, AChangeIsUndoneOrKeptWhole) {
    using platform::Autostart::EntryChange;
    const QString entry = platform::Autostart::EntryPath();
    const auto bytes = [&]() -> QByteArray {
        QFile file(entry);
        // The marker keeps a missing entry apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    // What the folder holds besides the entry: nothing once a change is done with.
    const auto others = [&] {
        // Hidden is needed for leftovers whose names start with a dot to be listed.
        QStringList names = QDir(QFileInfo(entry).path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("pellucor.desktop");
        return names;
    };
    QString failure;
    ASSERT_TRUE(platform::Autostart::Write("/opt/old/pellucor", failure));
    const QByteArray old = bytes();
    struct Case {
        const char* name;
        bool before;  // an entry is there
        bool run;
    };
    const Case cases[] = {
        {"rewritten", true, true},
        {"removed", true, false},
        {"written", false, true},
        {"removed when there is none", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets its own start, since the one before ended with a kept change.
        if (c.before) {
            ASSERT_TRUE(platform::Autostart::Write("/opt/old/pellucor", failure));
        } else {
            ASSERT_TRUE(platform::Autostart::Remove(failure));
        }
        const QByteArray before = c.before ? old : QByteArray("<none>");
        {
            EntryChange change;
            ASSERT_TRUE(change.Apply(c.run, "/usr/bin/pellucor", failure)) << failure.toStdString();
            EXPECT_EQ(QFile::exists(entry), c.run);
            EXPECT_TRUE(change.Undo(failure)) << failure.toStdString();
            EXPECT_EQ(bytes(), before);
            EXPECT_TRUE(others().isEmpty());
        }
        {
            EntryChange dropped;  // neither kept nor undone: undone
            ASSERT_TRUE(dropped.Apply(c.run, "/usr/bin/pellucor", failure));
        }
        // Read only after the block, because the destructor of dropped does the undoing.
        EXPECT_EQ(bytes(), before);
        EntryChange kept;
        ASSERT_TRUE(kept.Apply(c.run, "/usr/bin/pellucor", failure));
        kept.Keep();
        EXPECT_EQ(QFile::exists(entry), c.run);
        // With run false the entry is gone, bytes() gives the marker, and endsWith is false as
        // well, so one comparison serves both outcomes.
        EXPECT_EQ(bytes().endsWith("\nExec=\"/usr/bin/pellucor\"\n"), c.run);
        EXPECT_TRUE(others().isEmpty());
        EXPECT_TRUE(kept.Undo(failure));  // kept: nothing left to undo
        EXPECT_EQ(QFile::exists(entry), c.run);
    }
}
