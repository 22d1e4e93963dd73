// Frames per second through the parser and a meter, and AddSample calls per second on a meter
// whose history is full.
#include "meters/clsKillAWatt.h"
#include "meters/clsXBee.h"
#include "platform/Clock.h"
#include "platform/OleDate.h"
#include "tools/xbee-sim/FrameEncoder.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A Kill-A-Watt radio's frame: 19 samples of A0 (voltage) and A4 (current), 88 bytes.
QByteArray KillAWattFrame(int address) {
    xbeesim::IOSampleFrame frame;
    frame.sourceAddress = static_cast<uint16_t>(address);
    frame.rssi = 0x2C;
    frame.channelMask = xbeesim::kAnalogA0 | xbeesim::kAnalogA4;
    for (int i = 0; i < 19; ++i) {
        const double phase = 2 * M_PI * i / 16.7;
        frame.samples.push_back({0,
                                 {static_cast<uint16_t>(512 + std::lround(282 * std::sin(phase))),
                                  static_cast<uint16_t>(498 + std::lround(40 * std::sin(phase)))}});
    }
    return xbeesim::EncodeIOSampleFrame(frame);
}

void BM_ParseAndProcessFrame(benchmark::State& state) {
    platform::ScopedClock clock(platform::DateSerial(2024, 3, 5) + 0.5, 1000);
    const QByteArray frame = KillAWattFrame(1);
    clsXBee parser;
    clsKillAWatt meter;
    meter.SetXBeeAddress(1);
    for (auto _ : state) {
        clock.Advance(2000);
        parser.ParseBytes(frame);
        if (parser.FrameComplete() && parser.SourceAddress() == meter.XBeeAddress())
            meter.ProcessPacket(parser);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * frame.size());
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_ParseAndProcessFrame);

void BM_AddSampleFullHistory(benchmark::State& state) {
    clsKillAWatt meter;
    double when = platform::DateSerial(2024, 1, 1);
    uint32_t tick = 0;  // the tick count wraps, as the platform's does
    // A year of hourly samples fills every level, then one sample a second.
    for (int i = 0; i < 366 * 24; ++i) {
        when = platform::DateAdd(platform::DateInterval::Hour, 1, when);
        tick += 3'600'000;
        meter.AddSample(120, 0, 100 + i % 50, when, static_cast<int32_t>(tick));
    }
    for (int i = 0; i < 120; ++i) {
        when = platform::DateAdd(platform::DateInterval::Second, 1, when);
        tick += 1000;
        meter.AddSample(120, 0, 100, when, static_cast<int32_t>(tick));
    }
    const double second = 1.0 / 86400.0;
    for (auto _ : state) {
        when += second;
        tick += 1000;
        meter.AddSample(120, 0.5, 100, when, static_cast<int32_t>(tick));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddSampleFullHistory);

}  // namespace
