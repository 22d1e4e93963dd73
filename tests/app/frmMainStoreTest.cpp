// What the main window does when the store fails it: a store start-up cannot read is left as
// it is, a save that cannot be written whole is not written at all, and nothing waits for an
// answer when the system stops the program.

#include "MainWindowFixture.h"

#include "meters/clsKillAWatt.h"
#include "platform/ProtectedData.h"
#include "support/modForm.h"
#include "tests/fixtures/ScopedRegistryStore.h"
#include "tests/fixtures/StoreFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

#include <unistd.h>

using enum UnloadMode;

namespace {

const QString kUnreadable = QStringLiteral("The registry could not be read: ");

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Drops the store's connection, so that the next call opens the file anew, as a new start of
// the program does.
void Reconnect() {
    ScopedRegistryStore elsewhere;
}

}  // namespace

class MainWindowStoreTest : public MainWindowTest {
protected:
    // Two meters and a setting, stored as an earlier run left them.
    void StoreEarlierRun() {
        StoreSetting("DemoMode", "True");
        StoreSetting("CSVInterval", "120");
        auto fridge = StoreMeter("Fridge", 1);
        fridge->SetUsage(ToDate, 5000);
        StoreMeter(*fridge);
        StoreMeter("Lamp", 2);
    }
    void ExpectEarlierRunStored() {
        EXPECT_EQ(StoredMeterKeys(), QStringList({"Fridge", "Lamp"}));
        EXPECT_EQ(LoadStoredMeter("Fridge")->Usage(ToDate), 5000);
        EXPECT_EQ(StoredSetting("CSVInterval"), "120");
        EXPECT_EQ(StoredSetting("AlwaysOnTop"), "<missing>");
    }
    QString StorePath() const { return platform::RegistryStorePath(); }
    // A start-up that the store fails is told, and loads nothing. Once EndFault has made the
    // store work again, the saves of that run replace no meter, and no setting either.
    void ExpectAFailedStartUpToLeaveTheStore(const std::function<void()>& endFault) {
        boxes_.Answer(platform::vbOK);
        auto& w = Start();
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_TRUE(boxes_.Shown()[0].text.startsWith(kUnreadable))
            << boxes_.Shown()[0].text.toStdString();
        EXPECT_EQ(w.colKillAWatts().Count(), 0);
        endFault();
        w.SetAlwaysOnTop(true);
        w.tmrSave_Timer();
        EXPECT_EQ(w.ErrorLog(), "");
        ASSERT_TRUE(w.Unload(vbAppWindows));
        ExpectEarlierRunStored();
    }
};

TEST_F(MainWindowStoreTest, ADamagedStoreIsReportedAndNeverOverwritten) {
    QDir().mkpath(QFileInfo(StorePath()).path());
    QFile file(StorePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    const QByteArray damaged = FileBytes(StorePath());

    boxes_.Answer(platform::vbOK);
    auto& w = Start();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "Error!");
    EXPECT_TRUE(boxes_.Shown()[0].text.startsWith(kUnreadable + "The registry store is damaged."))
        << boxes_.Shown()[0].text.toStdString();
    EXPECT_EQ(w.colKillAWatts().Count(), 0);
    // The program runs: the tick, the periodic save and the exit leave the file as it was.
    w.tmrUpdate_Timer();
    w.tmrSave_Timer();
    w.Unload(vbAppWindows);
    EXPECT_EQ(FileBytes(StorePath()), damaged);
}

TEST_F(MainWindowStoreTest, AStoreLockedAtStartUpKeepsItsMeters) {
    StoreEarlierRun();
    StoreFaults::HeldLock lock;
    // The other program is done: the store takes writes again.
    ExpectAFailedStartUpToLeaveTheStore([&] { lock.Release(); });
    EXPECT_TRUE(SectionStored("WindowSettings"));
}

TEST_F(MainWindowStoreTest, AStoreThatCannotBeOpenedIsReported) {
    StoreEarlierRun();
    Reconnect();
    // Where the file cannot be opened at all (a folder in its place; for a user other than
    // root, a read-only file in a read-only folder as well).
    const QString aside = StorePath() + ".aside";
    ASSERT_TRUE(QFile::rename(StorePath(), aside));
    ASSERT_TRUE(QDir().mkdir(StorePath()));
    boxes_.Answer(platform::vbOK);
    Start();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(boxes_.Shown()[0].text.startsWith(kUnreadable))
        << boxes_.Shown()[0].text.toStdString();
    ASSERT_TRUE(Window().Unload(vbAppWindows));
    window_.reset();
    ASSERT_TRUE(QDir().rmdir(StorePath()));
    ASSERT_TRUE(QFile::rename(aside, StorePath()));
    Reconnect();
    ExpectEarlierRunStored();

    if (::geteuid() == 0) return;  // permissions do not hold root back
    const QString folder = QFileInfo(StorePath()).path();
    ASSERT_TRUE(QFile::setPermissions(StorePath(), QFile::ReadOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    boxes_.Answer(platform::vbOK);
    Start();
    EXPECT_TRUE(boxes_.Shown().back().text.startsWith(kUnreadable));
    Window().Unload(vbAppWindows);
    window_.reset();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(StorePath(), QFile::ReadOwner | QFile::WriteOwner);
    Reconnect();
    ExpectEarlierRunStored();
}

TEST_F(MainWindowStoreTest, AFailedWriteKeepsTheWholeSaveOut) {
    StoreEarlierRun();
    auto& w = Start();
    ASSERT_EQ(w.colKillAWatts().Count(), 2);
    w.colKillAWatts().Item(1)->SetUsage(ToDate, 7000);
    w.colKillAWatts().Item(2)->SetName("Desk Lamp");
    w.SetAlwaysOnTop(true);
    StoreFaults::RefuseWritesOf("UsageToday");

    // The periodic save: rolled back and logged.
    w.tmrSave_Timer();
    EXPECT_TRUE(w.ErrorLog().contains("The Kill-A-Watts could not be saved"))
        << w.ErrorLog().toStdString();
    ExpectEarlierRunStored();

    // The exit: every write of it rolled back (the settings too), and told.
    boxes_.Answer(platform::vbOK);
    ASSERT_TRUE(w.Unload(vbFormControlMenu));
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "Error!");
    EXPECT_TRUE(
        boxes_.Shown()[0].text.contains("Pellucor could not save its settings and Kill-A-Watts"));
    ExpectEarlierRunStored();
    EXPECT_FALSE(SectionStored("WindowSettings"));
}

TEST_F(MainWindowStoreTest, ACommitThatFailsIsAFailedSave) {
    StoreEarlierRun();
    auto& w = Start();
    ASSERT_EQ(w.colKillAWatts().Count(), 2);
    w.colKillAWatts().Item(1)->SetUsage(ToDate, 7000);
    w.SetAlwaysOnTop(true);

    // Every write of the save succeeds; its commit does not.
    {
        StoreFaults::FailingCommits failing;
        w.tmrSave_Timer();
    }
    EXPECT_TRUE(w.ErrorLog().contains("The Kill-A-Watts could not be saved"))
        << w.ErrorLog().toStdString();
    ExpectEarlierRunStored();

    // The exit stores the secrets encrypted: the user's key is there before the disk fills.
    ASSERT_TRUE(platform::ProtectedData::Protect(QString()));
    boxes_.Answer(platform::vbOK);
    {
        StoreFaults::FailingCommits failing;
        ASSERT_TRUE(w.Unload(vbFormControlMenu));
    }
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "Error!");
    EXPECT_EQ(boxes_.Shown()[0].text,
              "Pellucor could not save its settings and Kill-A-Watts; the registry keeps what was "
              "saved before.")
        << boxes_.Shown()[0].text.toStdString();
    ExpectEarlierRunStored();
    EXPECT_FALSE(SectionStored("WindowSettings"));
}

TEST_F(MainWindowStoreTest, AListingThatFailsIsAFailedSave) {
    StoreEarlierRun();
    auto& w = Start();
    ASSERT_EQ(w.colKillAWatts().Count(), 2);
    // Every section the saves write is there now, so only the listing can fail them.
    w.tmrSave_Timer();
    ASSERT_EQ(w.ErrorLog(), "");
    ASSERT_TRUE(modForm::SaveWindowSettings(&w));
    w.colKillAWatts().Item(1)->SetUsage(ToDate, 7000);
    Tabs(w).SetCurrentTab(2);
    boxes_.Answer(platform::vbOK);
    w.Commands().RemoveKillAWatt(w.GetSelectedKillAWatt(false));
    ASSERT_EQ(w.colKillAWatts().Count(), 1);

    {
        // Without the whole list of stored meters the removed one would stay behind.
        StoreFaults::FailingListings failing;
        w.tmrSave_Timer();
        EXPECT_TRUE(w.ErrorLog().contains("The Kill-A-Watts could not be saved"))
            << w.ErrorLog().toStdString();
        boxes_.Answer(platform::vbOK);
        ASSERT_TRUE(w.Unload(vbFormControlMenu));
    }
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(boxes_.Shown()[1].title, "Error!");
    EXPECT_TRUE(
        boxes_.Shown()[1].text.contains("Pellucor could not save its settings and Kill-A-Watts"))
        << boxes_.Shown()[1].text.toStdString();
    ExpectEarlierRunStored();
}

TEST_F(MainWindowStoreTest, AListingThatFailsAtStartUpKeepsTheStoredMeters) {
    StoreEarlierRun();
    // Without the whole list, the saves would drop the meters not loaded.
    std::optional<StoreFaults::FailingListings> failing(std::in_place);
    ExpectAFailedStartUpToLeaveTheStore([&] { failing.reset(); });
}

TEST_F(MainWindowStoreTest, NoMeterSectionIsNoFailure) {
    // A first start, then a meter section without subkeys (the last meter was removed).
    for (const bool emptySection : {false, true}) {
        SCOPED_TRACE(emptySection ? "empty section" : "no section");
        DeleteStoredSection("TotalKillAWatt");
        if (emptySection) {
            platform::RegistryKey key;
            ASSERT_EQ(platform::RegistryKey::Create(platform::HKEY_CURRENT_USER,
                                                    "Software\\Brackwen\\Pellucor\\KillAWatts",
                                                    platform::KEY_ALL_ACCESS, key),
                      platform::RegistryError::Success);
        }
        auto& w = Start();
        w.tmrSave_Timer();
        EXPECT_EQ(w.ErrorLog(), "");
        EXPECT_TRUE(SectionStored("TotalKillAWatt"));
        ASSERT_TRUE(w.Unload(vbFormControlMenu));
        EXPECT_TRUE(boxes_.Shown().empty());
    }
}

TEST_F(MainWindowStoreTest, AStopOfTheSystemReportsAFailedSaveWithoutABox) {
    StoreEarlierRun();
    auto& w = Start();
    StoreFaults::RefuseWritesOf("UsageToday");
    NoModalExpected noBox;
    testing::internal::CaptureStderr();
    w.RequestUnload(vbAppWindows);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_NE(printed.find("Pellucor could not save its settings and Kill-A-Watts"),
              std::string::npos)
        << printed;
    ExpectEarlierRunStored();
}
