// The exit save and the start-up load of 50 meters with full history, each inside one
// registry transaction, on a real store file in a temporary folder.
#include "meters/clsKillAWatt.h"
#include "platform/OleDate.h"
#include "platform/Registry.h"
#include "support/modRegistry.h"
#include "tests/fixtures/ScopedRegistryStore.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kMeters = 50;

std::vector<clsKillAWatt> FullMeters() {
    std::vector<clsKillAWatt> meters(kMeters);
    for (int n = 0; n < kMeters; ++n) {
        clsKillAWatt& m = meters[n];
        m.SetName(QStringLiteral("Appliance %1").arg(n));
        m.SetXBeeAddress(static_cast<int16_t>(n + 1));
        m.SetTimestamp(platform::DateSerial(2024, 3, 5) + 0.5);
        for (int32_t level = 0; level < kHistoryIntervals; ++level) {
            DoubleArray values = m.DemandRecent(level);
            for (double& v : values.Elements()) v = 123.456789012345 + n;
            m.SetDemandRecent(level, values);
            m.SetUsageRecent(level, values);
        }
        for (int32_t p = 0; p < kUsagePeriods; ++p) m.SetUsage(p, 98765.4321 * p);
    }
    return meters;
}

void SaveAll(const std::vector<clsKillAWatt>& meters) {
    platform::RegistryTransaction transaction;
    // Either answer will do: the section is missing before the first save.
    static_cast<void>(
        modRegistry::DeleteSection(QStringLiteral("Pellucor"), QStringLiteral("KillAWatts")));
    for (const clsKillAWatt& m : meters) m.SaveSettings(QStringLiteral("KillAWatts\\") + m.Name());
    transaction.Commit();
}

void BM_SaveFiftyMeters(benchmark::State& state) {
    ScopedRegistryStore store;
    const std::vector<clsKillAWatt> meters = FullMeters();
    for (auto _ : state) SaveAll(meters);
}
BENCHMARK(BM_SaveFiftyMeters)->Unit(benchmark::kMillisecond);

void BM_LoadFiftyMeters(benchmark::State& state) {
    ScopedRegistryStore store;
    SaveAll(FullMeters());
    for (auto _ : state) {
        platform::RegistryTransaction transaction;
        QStringList subkeys;
        if (!modRegistry::EnumRegKeys(modRegistry::HKEY_CURRENT_USER,
                                      QStringLiteral("Software\\Brackwen\\Pellucor\\KillAWatts"),
                                      subkeys)) {
            state.SkipWithError("the saved meters are not listed");
            break;
        }
        for (const QString& subkey : subkeys) {
            clsKillAWatt m;
            m.LoadSettings(QStringLiteral("KillAWatts\\") + subkey);
            benchmark::DoNotOptimize(m.Usage(Today));
        }
        transaction.Commit();
    }
}
BENCHMARK(BM_LoadFiftyMeters)->Unit(benchmark::kMillisecond);

}  // namespace
