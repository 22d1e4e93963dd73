// The real program, end to end: it starts with two stored meters on a port that the radio
// simulator feeds, runs for some seconds, is told to stop as a system shutdown does, and the
// energy it saved is read back from the store with pellucor-reg. A second start meanwhile ends
// at once and leaves the first one running. A stop always ends the program in time, with a
// save that fails as well as with one that cannot finish, and Ctrl+C saves as a stop does. A
// stop while a post waits for a server that never answers ends the program saved, in time.
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/StoreFaults.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString RegistryValue(const QProcessEnvironment& env, const QString& key, const QString& name) {
    QProcess reg;
    reg.setProcessEnvironment(env);
    reg.start(QStringLiteral(PELLUCOR_REG), {"query", key, "/v", name});
    reg.waitForFinished(10000);
    // "    Name    REG_SZ    text"
    const QString out = QString::fromUtf8(reg.readAllStandardOutput());
    const int at = out.indexOf(QStringLiteral("REG_SZ"));
    return at < 0 ? QString() : out.mid(at + 6).trimmed();
}

void AddMeter(const QProcessEnvironment& env, const QString& name, int address) {
    for (const auto& [value, data] :
         {std::pair{QStringLiteral("Name"), name},
          std::pair{QStringLiteral("XBeeAddress"), QString::number(address)}}) {
        QProcess reg;
        reg.setProcessEnvironment(env);
        reg.start(QStringLiteral(PELLUCOR_REG),
                  {"add", "HKCU\\Software\\Brackwen\\Pellucor\\KillAWatts\\" + name, "/v", value,
                   "/d", data, "/f"});
        ASSERT_TRUE(reg.waitForFinished(10000));
        ASSERT_EQ(reg.exitCode(), 0) << reg.readAllStandardError().toStdString();
    }
}

void AddSetting(const QProcessEnvironment& env, const QString& name, const QString& data) {
    QProcess reg;
    reg.setProcessEnvironment(env);
    reg.start(QStringLiteral(PELLUCOR_REG), {"add", "HKCU\\Software\\Brackwen\\Pellucor\\Settings",
                                             "/v", name, "/d", data, "/f"});
    ASSERT_TRUE(reg.waitForFinished(10000));
    ASSERT_EQ(reg.exitCode(), 0) << reg.readAllStandardError().toStdString();
}

const QString kFridge = QStringLiteral("HKCU\\Software\\Brackwen\\Pellucor\\KillAWatts\\Fridge");

// A home of its own for every run: configuration (the store), data (the key) and runtime
// (the single-instance socket).
class PellucorRun : public testing::Test {
protected:
    PellucorRun() {
        for (const char* dir : {"config", "data", "runtime"}) QDir(home_.path()).mkpath(dir);
        QFile::setPermissions(home_.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env_.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        env_.insert("XDG_DATA_HOME", home_.filePath("data"));
        env_.insert("XDG_RUNTIME_DIR", home_.filePath("runtime"));
        env_.insert("QT_QPA_PLATFORM", "offscreen");
    }

    // The program in demo mode with one meter, "Fridge".
    void StartInDemoMode() {
        AddMeter(env_, "Fridge", 1);
        AddSetting(env_, "DemoMode", "True");
        Start();
    }
    void Start() {
        // The update check would reach the maker's server on the internet.
        AddSetting(env_, "AutoUpdate", "False");
        pellucor_.setProcessEnvironment(env_);
        pellucor_.start(QStringLiteral(PELLUCOR_PROGRAM), {});
        ASSERT_TRUE(pellucor_.waitForStarted(5000));
    }
    void Signal(int signal) { ::kill(static_cast<pid_t>(pellucor_.processId()), signal); }

    QTemporaryDir home_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    // The test reaches the program's store through the same folder.
    ScopedEnvironment config_{"XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config"))};
    QProcess pellucor_;
};

}  // namespace

TEST_F(PellucorRun, CtrlCSavesAsAStopDoes) {
    StartInDemoMode();
    QTest::qWait(3000);  // a few seconds of demo readings
    Signal(SIGINT);
    ASSERT_TRUE(pellucor_.waitForFinished(5000));
    EXPECT_EQ(pellucor_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pellucor_.exitCode(), 0);
    EXPECT_GT(RegistryValue(env_, kFridge, "UsageToday").toDouble(), 0);
}

TEST_F(PellucorRun, AFailedSaveIsReportedOnStandardErrorAndTheProgramEnds) {
    StartInDemoMode();
    QTest::qWait(2000);
    StoreFaults::RefuseWritesOf("UsageToday");
    Signal(SIGTERM);
    ASSERT_TRUE(pellucor_.waitForFinished(5000));
    EXPECT_TRUE(
        pellucor_.readAllStandardError().contains("could not save its settings and Kill-A-Watts"));
    EXPECT_EQ(RegistryValue(env_, kFridge, "UsageToday"), "");  // nothing of the save was kept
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
    EXPECT_EQ(RegistryValue(env_, kFridge, "UsageToday"), "");
}

TEST_F(PellucorRun, AStopWhileAPostWaitsForAServerThatNeverAnswersSavesInTime) {
    TestHttpServer server;
    server.Reply(ScriptedReply().Silent());
    AddSetting(env_, "LogToPachube", "True");
    AddSetting(env_, "PachubeInterval", "60");
    AddSetting(env_, "PachubeFeedURL", server.Url("/api/feeds/1234.xml"));
    AddSetting(env_, "PachubeAPIKey", "k");
    // The post comes on the next minute's boundary: some seconds of readings go before it.
    if (QTime::currentTime().second() > 50)
        QTest::qWait((61 - QTime::currentTime().second()) * 1000);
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
    EXPECT_GT(RegistryValue(env_, kFridge, "UsageToday").toDouble(), 0);
}

TEST_F(PellucorRun, SavesTheEnergyOfItsMetersWhenTheSystemStopsIt) {
    const QProcessEnvironment& env = env_;
    QTemporaryDir& home = home_;
    AddMeter(env, "Fridge", 1);
    AddMeter(env, "Heater", 2);

    QProcess sim;
    sim.start(QStringLiteral(PELLUCOR_XBEE_SIM),
              {"--pty", "--meter", "1:100", "--meter", "2:1000", "--duration", "30"});
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    const QString links = home.filePath("config/Brackwen/Pellucor/dosdevices");
    QDir().mkpath(links);
    ASSERT_TRUE(QFile::link(device, links + "/com3"));  // the default port

    Start();
    QProcess& pellucor = pellucor_;
    QTest::qWait(5000);
    // A second start asks this one to come forward and ends at once.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(PELLUCOR_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    QTest::qWait(5000);
    ASSERT_EQ(pellucor.state(), QProcess::Running) << pellucor.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(pellucor.processId()), SIGTERM);
    ASSERT_TRUE(pellucor.waitForFinished(10000));
    EXPECT_EQ(pellucor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pellucor.exitCode(), 0);
    sim.kill();
    sim.waitForFinished(5000);

    // About 8 s of frames at 100 W and 1000 W, each meter's first frame adding nothing.
    const struct {
        const char* name;
        double watts;
    } meters[] = {{"Fridge", 100}, {"Heater", 1000}};
    for (const auto& m : meters) {
        const QString key =
            QStringLiteral("HKCU\\Software\\Brackwen\\Pellucor\\KillAWatts\\") + m.name;
        bool ok = false;
        const double wh = RegistryValue(env, key, "UsageToday").toDouble(&ok);
        ASSERT_TRUE(ok) << m.name;
        EXPECT_GT(wh, m.watts * 4 / 3600) << m.name;
        EXPECT_LT(wh, m.watts * 11 / 3600) << m.name;
        EXPECT_NEAR(RegistryValue(env, key, "PeakSinceReset").toDouble(), m.watts, m.watts * 0.01)
            << m.name;
    }
    EXPECT_FALSE(
        RegistryValue(env, "HKCU\\Software\\Brackwen\\Pellucor\\TotalKillAWatt", "Timestamp")
            .isEmpty());
}
