// The timed outputs: CSV lines per second with 50 meters, and one post's round trip to a
// server on 127.0.0.1.
#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/Clock.h"
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "publish/CSVLog.h"
#include "publish/HttpChannel.h"
#include "publish/PostRoad.h"
#include "publish/PublishHost.h"
#include "support/DoubleArray.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The main window as the outputs see it, with every text dropped.
class BenchHost : public PublishHost {
public:
    // Returns a copy of the list, so a call costs one shared_ptr copy for each meter, 50 with 50
    // meters, and that cost falls inside the timings wherever an output asks for it.
    std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const override { return meters; }
    // The first meter stands in for the selection whatever the argument; with no meters, as in the
    // post benchmark, the result is null.
    std::shared_ptr<clsKillAWatt> GetSelectedKillAWatt(bool) const override {
        return meters.empty() ? nullptr : meters.front();
    }
    const std::shared_ptr<clsKillAWatt>& TotalKillAWatt() const override { return total; }
    QTimer& UpdateTimer() override { return timer; }
    void SetStatusText(const QString&) override {}
    // Only counts and leaves the double it is given by reference untouched. The CSV benchmarks
    // read the count after their loops, since they do not check what WriteCSVLog returns.
    void LogError(const QString&, double&, bool) override { ++errors; }
    // Stays false even after SetWriteCSVHeader(true), so no pass can change what the next one sees
    // here.
    bool WriteCSVHeader() const override { return false; }
    void SetWriteCSVHeader(bool) override {}

    std::vector<std::shared_ptr<clsKillAWatt>> meters;
    // Must be a member, because TotalKillAWatt hands out a reference to it. It gets no samples.
    std::shared_ptr<clsKillAWatt> total = std::make_shared<clsKillAWatt>();
    QTimer timer;
    int errors = 0;
};

// A fixed moment, 10:15:00 on 5 March 2024, so every pass works with the same time however long
// the run lasts.
double Boundary() {
    return platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 15, 0);
}

void AddMeters(BenchHost& host, int count) {
    for (int i = 0; i < count; ++i) {
        auto meter = std::make_shared<clsKillAWatt>();
        meter->SetName(QStringLiteral("Meter %1").arg(i + 1));
        // The first meter's figures agree (120 V times 1.5 A is 180 W); each later one draws a
        // watt more, up to 229 W for the fiftieth.
        meter->AddSample(120, 1.5, 180 + i, Boundary(), 1000);
        meter->SetDemandRecent(Hour, DoubleArray(0, 59, 123.456 + i));
        host.meters.push_back(meter);
    }
}

void BM_WriteCSVLog(benchmark::State& state) {
    QTemporaryDir folder;
    // Settings is shared by the whole program, so it is reset to the defaults before the path in
    // this run's own temporary folder is set.
    Settings = ProgramSettings::Defaults();
    Settings.CSVFilename = folder.filePath("pellucor.csv");
    BenchHost host;
    AddMeters(host, static_cast<int>(state.range(0)));
    // Declared after the folder and the host, so it is destroyed before both. It serves all
    // passes, which leaves the work of a first line in one pass only.
    CSVLog csv(host);
    for (auto _ : state) benchmark::DoNotOptimize(csv.WriteCSVLog(Boundary(), true, true));
    if (host.errors > 0) state.SkipWithError("a line was not written");
    // An item is one call, whatever the number of meters.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteCSVLog)->Arg(50)->Unit(benchmark::kMicrosecond);

// The first line after a start-up, which reads the log back to its last header line: here a
// log of 50 meters whose header is the file's first line, Arg MiB of lines before the end.
void BM_FirstCSVLineAfterStartUp(benchmark::State& state) {
    QTemporaryDir folder;
    Settings = ProgramSettings::Defaults();
    Settings.CSVFilename = folder.filePath("pellucor.csv");
    BenchHost host;
    AddMeters(host, 50);
    {
        CSVLog csv(host);
        csv.WriteCSVLog(Boundary(), true, true);
    }
    QFile file(Settings.CSVFilename);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        state.SkipWithError("the log could not be opened");
        return;
    }
    const QByteArray line = file.readAll().split('\n').value(1) + '\n';
    while (file.size() < state.range(0) * 1024 * 1024) file.write(line.repeated(1000));
    // Closing writes out what is still buffered, so the logs started below find the file at its
    // full length.
    file.close();
    for (auto _ : state) {
        // A new log in each pass makes every call a first one; its construction and destruction
        // are timed too.
        CSVLog started(host);
        benchmark::DoNotOptimize(started.WriteCSVLog(Boundary(), true, true));
    }
    if (host.errors > 0) state.SkipWithError("a line was not written");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstCSVLineAfterStartUp)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_PostRoundTrip(benchmark::State& state) {
    TestHttpServer server;
    BenchHost host;
    HttpChannel channel(host, QStringLiteral("inetPachubeLogger"), QStringLiteral("Pachube: "));
    PostRoad road(host);
    const PostWording wording{QStringLiteral("Pachube: Updated "), QStringLiteral(" >> "), {}};
    const QString url = server.Url(QStringLiteral("/api/feeds/1234.xml?key=k"));
    const QString body = QStringLiteral("<eeml><environment/></eeml>\r\n");
    for (auto _ : state) {
        // The reply is queued before the request that it answers, one for each pass; its single
        // space is the body that the check after Send accepts.
        server.Reply(ScriptedReply().WithBody(" "));
        const bool posted = road.Run(channel, wording, Boundary(), true, [&] {
            channel.Send(url, QStringLiteral("PUT"), body,
                         QStringLiteral("Content-Type: application/atom+xml"),
                         QStringLiteral("Posting data..."));
            if (channel.Response != u" ")
                throw ProgramError(PublishError::BadResponse, QStringLiteral("Pachube"),
                                   QStringLiteral("Error Returned"));
            return true;
        });
        if (!posted) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the post failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the options it knows, so anything left beyond the program's
    // name ends the run with 1, Qt's own options included.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The channels and the server need the event loop of an application.
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
