// One tick of the main window with 50 meters in demo mode: demo samples, the Total, the alarm
// check, the page in sight redrawn (and painted) and the tray icon, on the offscreen platform with
// a real store in a temporary folder. The window is hidden in the tray (page 0), or shows the
// current conditions (page 1) or the graph (page 2).
#include "app/frmMain.h"
#include "meters/clsKillAWatt.h"
#include "platform/OleDate.h"
#include "platform/Registry.h"
#include "support/modRegistry.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedRegistryStore.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

void BM_TickWithFiftyMeters(benchmark::State& state) {
    ScopedRegistryStore store;
    ScopedClock clock(platform::DateSerial(2024, 3, 5) + 0.5, 1000);
    if (!modRegistry::SaveSetting("Pellucor", "Settings", "DemoMode", "True") ||
        !modRegistry::SaveSetting("Pellucor", "Settings", "AutoUpdate", "False")) {
        state.SkipWithError("the store refused the settings");
        return;
    }
    for (int n = 0; n < 50; ++n) {
        clsKillAWatt meter;
        meter.SetName(QStringLiteral("Appliance %1").arg(n));
        meter.SetXBeeAddress(static_cast<int16_t>(n + 1));
        meter.SaveSettings(QStringLiteral("KillAWatts\\") + meter.Name());
    }
    frmMain window;
    window.Form_Load();
    window.StartLogging();
    // The benchmark ticks by itself.
    QTimer& tmrUpdate = *window.findChild<QTimer*>(QStringLiteral("tmrUpdate"));
    tmrUpdate.stop();
    int16_t page = static_cast<int16_t>(state.range(0));
    if (page == 0)
        window.hide();
    else
        window.ShowPage(page);
    // A minute of history first, so that every page has something to draw.
    for (int i = 0; i < 60; ++i) {
        clock.Advance(1000);
        window.tmrUpdate_Timer();
    }
    for (auto _ : state) {
        clock.Advance(1000);
        window.tmrUpdate_Timer();
        tmrUpdate.stop();
        if (state.range(1)) QApplication::processEvents();  // the paint of what changed
    }
    window.Unload(UnloadMode::vbAppWindows);
}
BENCHMARK(BM_TickWithFiftyMeters)
    ->ArgNames({"page", "painted"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
