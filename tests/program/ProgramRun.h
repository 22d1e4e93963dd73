#pragma once

#include "tests/fixtures/ScopedEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline const QString kMetersKey = QStringLiteral("HKCU\\Software\\Brackwen\\Pellucor\\KillAWatts");
inline const QString kSettingsKey = QStringLiteral("HKCU\\Software\\Brackwen\\Pellucor\\Settings");

// A run of the real program in a home of its own: configuration (the store), data (the key)
// and runtime (the single-instance socket) in a temporary folder, on the offscreen platform.
// The store is filled and read through pellucor-reg, as a user would.
class ProgramRun : public testing::Test {
protected:
    ProgramRun();
    ~ProgramRun() override;

    // pellucor-reg's REG_SZ text of a value; empty when there is none.
    QString RegistryValue(const QString& key, const QString& name) const;
    void AddValue(const QString& key, const QString& name, const QString& data);
    void AddMeter(const QString& name, int address);
    void AddSetting(const QString& name, const QString& data);

    // Starts the radio simulator on a pseudo-terminal with these arguments and links it as the
    // default port, com3.
    void StartRadio(const QStringList& arguments);
    // Starts the program (without its update check, which would reach the internet).
    void Start();
    // A post scheduled at minute boundaries comes on the first one after the start. When that
    // boundary is only seconds away, waits until it has passed, so the first post follows some
    // seconds of readings.
    static void WaitClearOfTheNextMinute();
    void Signal(int signal);
    // Stops the program as the system does (SIGTERM) and expects it to end well.
    void Stop();

    QTemporaryDir home_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    // The test reaches the program's store through the same folder.
    ScopedEnvironment config_{"XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config"))};
    QProcess pellucor_;
    QProcess radio_;
};
