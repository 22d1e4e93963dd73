/*
 * Gives the publishing tests a host that records status texts and errors, and a known clock,
 * locale and CSV path. The fixture saves the global Settings, sets defaults and restores them at
 * the end, so tests may change them freely. Meters added to the host are what the outputs read.
 */
#include "PublishFixture.h"

#include "platform/OleDate.h"
#include "support/DoubleArray.h"
#include "support/NoValue.h"

#include <QFile>

FakePublishHost::FakePublishHost() {
    timer.setInterval(1000);
    timer.setSingleShot(true);
}

std::shared_ptr<clsKillAWatt> FakePublishHost::GetSelectedKillAWatt(bool preferTotal) const {
    if (meters.empty()) return nullptr;
    // With a single meter, that meter is returned even when the total is preferred.
    return preferTotal && meters.size() > 1 ? total : meters.front();
}

void FakePublishHost::LogError(const QString& message, double& when, bool isSilent) {
    if (when == 0) when = platform::Now();
    errors.append(message);
    silent.push_back(isSilent);
}

std::shared_ptr<clsKillAWatt> FakePublishHost::AddMeter(const QString& name, double watts,
                                                        double average) {
    auto meter = std::make_shared<clsKillAWatt>();
    meter->SetName(name);
    meter->SetXBeeAddress(static_cast<int16_t>(meters.size() + 1));
    meter->AddSample(120, watts / 120, watts, platform::Now(), platform::GetTickCount());
    // Each slot holds the same number, so their mean is that number.
    meter->SetDemandRecent(Hour, DoubleArray(0, 59, average));
    meters.push_back(meter);
    return meter;
}

PublishTest::PublishTest() : clock_(At(2024, 3, 5, 10, 14, 59), 5000), saved_(Settings) {
    Settings = ProgramSettings::Defaults();
    Settings.CSVFilename = CsvPath();
}

PublishTest::~PublishTest() {
    Settings = saved_;
}

double PublishTest::At(int year, int month, int day, int hour, int minute, int second) {
    return platform::DateSerial(year, month, day) + platform::TimeSerial(hour, minute, second);
}

QByteArray PublishTest::CsvBytes() const {
    QFile file(CsvPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList PublishTest::CsvLines() const {
    QStringList lines = QString::fromUtf8(CsvBytes()).split(QStringLiteral("\r\n"));
    // The CRLF after the last line leaves an empty piece behind it; an empty file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}
