// The saves and the start-up load of 50 meters with full history, each inside one registry
// transaction, on a real store file in a temporary folder: the periodic save and the exit save
// as the main window makes them (the stored meters replaced, the exit's settings with them),
// and a save into a section that is deleted whole.
#include "app/KillAWattCollection.h"
#include "app/KillAWattStore.h"
#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/OleDate.h"
#include "platform/Registry.h"
#include "support/modRegistry.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/ScopedRegistryStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kMeters = 50;
const QString kApp = QStringLiteral("Pellucor");
const QString kMeterSection = QStringLiteral("KillAWatts");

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
    static_cast<void>(modRegistry::DeleteSection(kApp, kMeterSection));
    for (const clsKillAWatt& m : meters) m.SaveSettings(kMeterSection + u'\\' + m.Name());
    transaction.Commit();
}

// The meters as the main window holds them, the Total (here the first meter) beside them.
struct Collection {
    KillAWattCollection meters;
    std::shared_ptr<clsKillAWatt> total;
};

Collection Collect(const std::vector<clsKillAWatt>& meters) {
    Collection c;
    for (const clsKillAWatt& m : meters) {
        auto meter = std::make_shared<clsKillAWatt>(m);
        c.meters.Add(meter, KillAWattKey(*meter));
    }
    c.total = std::make_shared<clsKillAWatt>(meters.front());
    return c;
}

// The store holds the meters of an earlier save, as it does at every save but the first one;
// the key that protects the program's secrets lives in a temporary folder too.
class SavedMeters {
public:
    SavedMeters() { SaveAll(meters_); }
    const std::vector<clsKillAWatt>& Meters() const { return meters_; }
    const Collection& Collected() const { return collected_; }

private:
    ScopedRegistryStore store_;
    QTemporaryDir dataHome_;
    ScopedEnvironment dataHomeVariable_{"XDG_DATA_HOME", QFile::encodeName(dataHome_.path())};
    std::vector<clsKillAWatt> meters_ = FullMeters();
    Collection collected_ = Collect(meters_);
};

// A save that deletes the meters' section whole first.
void BM_SaveFiftyMeters(benchmark::State& state) {
    const SavedMeters saved;
    for (auto _ : state) SaveAll(saved.Meters());
}
BENCHMARK(BM_SaveFiftyMeters)->Unit(benchmark::kMillisecond);

// Times saves made as the program makes them: Write inside one transaction, committed. The
// program's own write of its meters replaces the stored ones and writes the Total.
template <typename Write>
void TimeSaves(benchmark::State& state, Write write) {
    const SavedMeters saved;
    const KillAWattStore store;
    const Collection& c = saved.Collected();
    const auto writeMeters = [&] { return store.WriteKillAWatts(c.meters, c.total.get()); };
    for (auto _ : state) {
        platform::RegistryTransaction transaction;
        if (!write(writeMeters) || transaction.Commit() != platform::RegistryError::Success) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}

// The save the program makes every five minutes.
void BM_PeriodicSaveFiftyMeters(benchmark::State& state) {
    TimeSaves(state, [](const auto& writeMeters) { return writeMeters(); });
}
BENCHMARK(BM_PeriodicSaveFiftyMeters)->Unit(benchmark::kMillisecond);

// The save as the program ends: the program's settings and the meters in one unit.
void BM_ExitSaveFiftyMeters(benchmark::State& state) {
    TimeSaves(state, [](const auto& writeMeters) {
        QString notes;
        return ProgramSettingsStore::SaveSettings(false, DisplaySelections(), notes) &&
               writeMeters();
    });
}
BENCHMARK(BM_ExitSaveFiftyMeters)->Unit(benchmark::kMillisecond);

void BM_LoadFiftyMeters(benchmark::State& state) {
    const SavedMeters saved;
    for (auto _ : state) {
        platform::RegistryTransaction transaction;
        QStringList subkeys;
        if (!modRegistry::EnumRegKeys(modRegistry::HKEY_CURRENT_USER,
                                      modRegistry::GetKeyPath(kApp, kMeterSection), subkeys)) {
            state.SkipWithError("the saved meters are not listed");
            break;
        }
        for (const QString& subkey : subkeys) {
            clsKillAWatt m;
            m.LoadSettings(kMeterSection + u'\\' + subkey);
            benchmark::DoNotOptimize(m.Usage(Today));
        }
        transaction.Commit();
    }
}
BENCHMARK(BM_LoadFiftyMeters)->Unit(benchmark::kMillisecond);

}  // namespace
