/*
 * Runs the real program as a child process in a private home directory, so that a test never
 * touches the user's own store. Settings and meters are written with the registry tool before the
 * start, and results are read back with it; the tool and the program share one environment and so
 * one store. A test that needs the radio starts it before the program.
 */
#include "ProgramRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>

ProgramRun::ProgramRun() {
    for (const char* dir : {"config", "data", "runtime"}) QDir(home_.path()).mkpath(dir);
    // The XDG rules require a runtime directory that only its owner can use.
    QFile::setPermissions(home_.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    env_.insert("XDG_DATA_HOME", home_.filePath("data"));
    env_.insert("XDG_RUNTIME_DIR", home_.filePath("runtime"));
    env_.insert("QT_QPA_PLATFORM", "offscreen");
}

// Ends what a failed assertion may have left running.
ProgramRun::~ProgramRun() {
    for (QProcess* process : {&pellucor_, &radio_}) {
        if (process->state() == QProcess::NotRunning) continue;
        process->kill();
        process->waitForFinished(5000);
    }
}

QString ProgramRun::RegistryValue(const QString& key, const QString& name) const {
    QProcess reg;
    reg.setProcessEnvironment(env_);
    reg.start(QStringLiteral(PELLUCOR_REG), {"query", key, "/v", name});
    reg.waitForFinished(10000);
    // "    Name    REG_SZ    text"
    const QString out = QString::fromUtf8(reg.readAllStandardOutput());
    // The text starts after the type's six letters. A value that does not exist gives an empty
    // string, which tests compare with "".
    const int at = out.indexOf(QStringLiteral("REG_SZ"));
    return at < 0 ? QString() : out.mid(at + 6).trimmed();
}

void ProgramRun::AddValue(const QString& key, const QString& name, const QString& data) {
    QProcess reg;
    reg.setProcessEnvironment(env_);
    reg.start(QStringLiteral(PELLUCOR_REG), {"add", key, "/v", name, "/d", data, "/f"});
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(reg.waitForFinished(10000));
    ASSERT_EQ(reg.exitCode(), 0) << reg.readAllStandardError().toStdString();
}

void ProgramRun::AddMeter(const QString& name, int address) {
    AddValue(kMetersKey + u'\\' + name, "Name", name);
    AddValue(kMetersKey + u'\\' + name, "XBeeAddress", QString::number(address));
}

void ProgramRun::AddSetting(const QString& name, const QString& data) {
    AddValue(kSettingsKey, name, data);
}

void ProgramRun::StartRadio(const QStringList& arguments) {
    radio_.start(QStringLiteral(PELLUCOR_XBEE_SIM), QStringList{"--pty"} + arguments);
    // The simulator's first line names its pseudo-terminal, which is then linked as com3.
    ASSERT_TRUE(radio_.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(radio_.readLine()).trimmed();
    const QString links = home_.filePath("config/Brackwen/Pellucor/dosdevices");
    QDir().mkpath(links);
    // QFile::link does not replace an existing link.
    QFile::remove(links + "/com3");
    ASSERT_TRUE(QFile::link(device, links + "/com3"));
}

void ProgramRun::Start() {
    AddSetting("AutoUpdate", "False");
    pellucor_.setProcessEnvironment(env_);
    pellucor_.start(QStringLiteral(PELLUCOR_PROGRAM), {});
    ASSERT_TRUE(pellucor_.waitForStarted(5000));
}

void ProgramRun::WaitClearOfTheNextMinute() {
    constexpr qint64 kMinute = 60000;
    constexpr qint64 kReadingsBefore = 10000;
    // At 52 s past the minute 8000 ms remain, less than the 10000 wanted, so it waits 8500 ms and
    // ends just inside the next minute. At 45 s it returns at once.
    const qint64 untilBoundary = kMinute - QDateTime::currentMSecsSinceEpoch() % kMinute;
    if (untilBoundary < kReadingsBefore) QTest::qWait(static_cast<int>(untilBoundary) + 500);
}

void ProgramRun::Signal(int signal) {
    ::kill(static_cast<pid_t>(pellucor_.processId()), signal);
}

// Returns once the process has ended, so Start can be called again on the same store.
void ProgramRun::Stop() {
    Signal(SIGTERM);
    ASSERT_TRUE(pellucor_.waitForFinished(10000));
    EXPECT_EQ(pellucor_.exitCode(), 0) << pellucor_.readAllStandardError().toStdString();
}
