// The real program, end to end: it starts with two stored meters on a port that the radio
// simulator feeds, runs for some seconds, is told to stop as a system shutdown does, and the
// energy it saved is read back from the store with pellucor-reg. A second start meanwhile ends
// at once and leaves the first one running. A stop always ends the program in time, with a
// save that fails as well as with one that cannot finish, and Ctrl+C saves as a stop does. A
// stop while a post waits for a server that never answers ends the program saved, in time.
#include "tests/fixtures/StoreFaults.h"
#include "tests/fixtures/TestHttpServer.h"
#include "tests/program/ProgramRun.h"

#include <QTest>

#include <csignal>

namespace {

const QString kFridge = kMetersKey + QStringLiteral("\\Fridge");

class PellucorRun : public ProgramRun {
protected:
    // The program in demo mode with one meter, "Fridge".
    void StartInDemoMode() {
        AddMeter("Fridge", 1);
        AddSetting("DemoMode", "True");
        Start();
    }
};

}  // namespace

TEST_F(PellucorRun, CtrlCSavesAsAStopDoes) {
    StartInDemoMode();
    QTest::qWait(3000);  // a few seconds of demo readings
    Signal(SIGINT);
    ASSERT_TRUE(pellucor_.waitForFinished(5000));
    EXPECT_EQ(pellucor_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pellucor_.exitCode(), 0);
    EXPECT_GT(RegistryValue(kFridge, "UsageSinceReset").toDouble(), 0);
}

TEST_F(PellucorRun, AFailedSaveIsReportedOnStandardErrorAndTheProgramEnds) {
    StartInDemoMode();
    QTest::qWait(2000);
    StoreFaults::RefuseWritesOf("UsageToday");
    Signal(SIGTERM);
    ASSERT_TRUE(pellucor_.waitForFinished(5000));
    EXPECT_TRUE(
        pellucor_.readAllStandardError().contains("could not save its settings and Kill-A-Watts"));
    EXPECT_EQ(RegistryValue(kFridge, "UsageToday"), "");  // nothing of the save was kept
}

TEST_F(PellucorRun, AStopEndsTheProgramInTimeWhenItsSaveCannotFinish) {
    StartInDemoMode();
    QTest::qWait(2000);
    // Another program holds the store for longer than the stop may take.
    StoreFaults::HeldLock lock;
    Signal(SIGTERM);
    EXPECT_TRUE(pellucor_.waitForFinished(5000));
    EXPECT_TRUE(pellucor_.readAllStandardError().contains("did not end in time"));
    lock.Release();
    EXPECT_EQ(RegistryValue(kFridge, "UsageToday"), "");
}

TEST_F(PellucorRun, AStopWhileAPostWaitsForAServerThatNeverAnswersSavesInTime) {
    TestHttpServer server;
    server.Reply(ScriptedReply().Silent());
    AddSetting("LogToPachube", "True");
    AddSetting("PachubeInterval", "60");
    AddSetting("PachubeFeedURL", server.Url("/api/feeds/1234.xml"));
    AddSetting("PachubeAPIKey", "k");
    WaitClearOfTheNextMinute();
    StartInDemoMode();
    ASSERT_TRUE(server.WaitForRequests(1, 75000));
    QTest::qWait(1000);  // the program waits for the reply
    ASSERT_EQ(pellucor_.state(), QProcess::Running);

    Signal(SIGTERM);
    ASSERT_TRUE(pellucor_.waitForFinished(5000));
    // Ended by itself, not by the stop's deadline, which ends it without its save.
    EXPECT_EQ(pellucor_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pellucor_.exitCode(), 0);
    EXPECT_FALSE(pellucor_.readAllStandardError().contains("did not end in time"));
    EXPECT_GT(RegistryValue(kFridge, "UsageSinceReset").toDouble(), 0);
}

TEST_F(PellucorRun, SavesTheEnergyOfItsMetersWhenTheSystemStopsIt) {
    AddMeter("Fridge", 1);
    AddMeter("Heater", 2);
    StartRadio({"--meter", "1:100", "--meter", "2:1000", "--duration", "30"});
    Start();
    QTest::qWait(5000);
    // A second start asks this one to come forward and ends at once.
    QProcess second;
    second.setProcessEnvironment(env_);
    second.start(QStringLiteral(PELLUCOR_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    QTest::qWait(5000);
    ASSERT_EQ(pellucor_.state(), QProcess::Running)
        << pellucor_.readAllStandardError().toStdString();
    Signal(SIGTERM);
    ASSERT_TRUE(pellucor_.waitForFinished(10000));
    EXPECT_EQ(pellucor_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pellucor_.exitCode(), 0);

    // About 8 s of frames at 100 W and 1000 W, each meter's first frame adding nothing.
    const struct {
        const char* name;
        double watts;
    } meters[] = {{"Fridge", 100}, {"Heater", 1000}};
    for (const auto& m : meters) {
        const QString key = kMetersKey + u'\\' + m.name;
        bool ok = false;
        const double wh = RegistryValue(key, "UsageSinceReset").toDouble(&ok);
        ASSERT_TRUE(ok) << m.name;
        EXPECT_GT(wh, m.watts * 4 / 3600) << m.name;
        EXPECT_LT(wh, m.watts * 11 / 3600) << m.name;
        EXPECT_NEAR(RegistryValue(key, "PeakSinceReset").toDouble(), m.watts, m.watts * 0.01)
            << m.name;
    }
    EXPECT_FALSE(
        RegistryValue("HKCU\\Software\\Brackwen\\Pellucor\\TotalKillAWatt", "Timestamp").isEmpty());
}
