// Frames per second through the parser and a meter, and through the parser alone in 4 KiB
// reads, each with the program's clock and with a test clock; the cost of a clock read; and
// AddSample calls per second on a meter whose history is full.
#include "meters/clsKillAWatt.h"
#include "meters/clsXBee.h"
#include "platform/Clock.h"
#include "platform/OleDate.h"
#include "tests/fixtures/ScopedClock.h"
#include "tools/xbee-sim/FrameEncoder.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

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

// The clock that the program reads, or a test clock that moves two seconds a frame, as a
// meter's radio sends them.
void ChooseClock(std::optional<ScopedClock>& clock, bool testClock) {
    if (testClock) clock.emplace(platform::DateSerial(2024, 3, 5) + 0.5, 1000);
}

void BM_ParseAndProcessFrame(benchmark::State& state, bool testClock) {
    std::optional<ScopedClock> clock;
    ChooseClock(clock, testClock);
    const QByteArray frame = KillAWattFrame(1);
    clsXBee parser;
    clsKillAWatt meter;
    meter.SetXBeeAddress(1);
    for (auto _ : state) {
        if (clock) clock->Advance(2000);
        parser.ParseBytes(frame);
        if (parser.FrameComplete() && parser.SourceAddress() == meter.XBeeAddress())
            meter.ProcessPacket(parser);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * frame.size());
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}
BENCHMARK_CAPTURE(BM_ParseAndProcessFrame, real_clock, false);
BENCHMARK_CAPTURE(BM_ParseAndProcessFrame, test_clock, true);

// A receiver's stream of one I/O-sample frame over and over, read in 4 KiB chunks, so that
// frames are split across chunks anywhere: the parser alone, every frame decoded.
void BM_ParseFrameStreamIn4KiBChunks(benchmark::State& state, bool testClock) {
    std::optional<ScopedClock> clock;
    ChooseClock(clock, testClock);
    constexpr qsizetype kChunk = 4096;
    const QByteArray frame = KillAWattFrame(1);
    // As many frames as there are bytes in a chunk: the stream ends on a chunk boundary.
    const QByteArray stream = frame.repeated(kChunk);
    std::vector<QByteArray> chunks;
    for (qsizetype at = 0; at < stream.size(); at += kChunk)
        chunks.push_back(stream.mid(at, kChunk));
    clsXBee parser;
    size_t next = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        parser.ParseBytes(chunks[next]);
        frames += parser.FrameComplete() ? 1 : 0;
        if (++next == chunks.size()) next = 0;
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(state.iterations() * kChunk);
    state.SetItemsProcessed(state.iterations() * kChunk / frame.size());
}
BENCHMARK_CAPTURE(BM_ParseFrameStreamIn4KiBChunks, real_clock, false);
BENCHMARK_CAPTURE(BM_ParseFrameStreamIn4KiBChunks, test_clock, true);

// One read of the clock the program uses.
void BM_Now(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::Now());
}
BENCHMARK(BM_Now);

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
