#pragma once

#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "publish/PublishHost.h"
#include "support/RegionalSettings.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedLocale.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The main window as the outputs see it: its meters, its tick timer, the status bar's last
// text and the error log's lines.
class FakePublishHost : public PublishHost {
public:
    FakePublishHost();

    std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const override { return meters; }
    std::shared_ptr<clsKillAWatt> GetSelectedKillAWatt(bool preferTotal) const override;
    const std::shared_ptr<clsKillAWatt>& TotalKillAWatt() const override { return total; }
    QTimer& UpdateTimer() override { return timer; }
    void SetStatusText(const QString& text) override { statusTexts.append(text); }
    void LogError(const QString& message, double& when, bool silent) override;
    bool WriteCSVHeader() const override { return headerWanted; }
    void SetWriteCSVHeader(bool wanted) override { headerWanted = wanted; }

    // A meter in collection order; Watts is its last reading, Average its mean over the last
    // hour (NoValue: no samples).
    std::shared_ptr<clsKillAWatt> AddMeter(const QString& name, double watts, double average);
    QString Status() const { return statusTexts.isEmpty() ? QString() : statusTexts.last(); }

    std::vector<std::shared_ptr<clsKillAWatt>> meters;
    std::shared_ptr<clsKillAWatt> total = std::make_shared<clsKillAWatt>();
    QTimer timer;
    QStringList statusTexts;
    QStringList errors;  // the messages, in the order logged
    std::vector<bool> silent;
    bool headerWanted = false;
};

// Settings at their defaults with the CSV file in a temporary folder, the locale en_US and the
// clock at 2024-03-05 10:14:59 (a Tuesday).
class PublishTest : public testing::Test {
protected:
    PublishTest();
    ~PublishTest() override;

    static double At(int year, int month, int day, int hour, int minute, int second);
    QString CsvPath() const { return folder_.filePath("log.csv"); }
    QByteArray CsvBytes() const;
    QStringList CsvLines() const;

    QTemporaryDir folder_;
    ScopedLocale locale_{"en_US"};
    ScopedClock clock_;
    FakePublishHost host_;

private:
    ProgramSettings saved_;
};
