// Fuzz target: arbitrary bytes, cut into chunks, through the frame parser and a meter. Any
// failure other than the program's own raised errors (a crash, a sanitizer report, another
// exception type) is a fault, and so is a parser whose accessors do not take exactly the
// samples that SampleCount gives, whether or not the last frame decoded.
#include "meters/clsKillAWatt.h"
#include "meters/clsXBee.h"
#include "platform/ProgramError.h"
#include "tests/fixtures/ScopedClock.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void ReadEverySample(const clsXBee& parser) {
    const int16_t n = parser.SampleCount();
    for (int16_t sample = 1; sample <= n; ++sample) {
        for (int16_t channel = 1; channel <= 6; ++channel) parser.AnalogSample(sample, channel);
        for (int16_t line = 1; line <= 9; ++line) parser.DigitalSample(sample, line);
    }
    try {
        parser.AnalogSample(static_cast<int16_t>(n + 1), 1);
    } catch (const ProgramError&) {
        return;
    }
    std::abort();  // a sample beyond the count was read
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScopedClock clock(45356.5, 1);
    clsXBee parser;
    clsKillAWatt meter;
    size_t offset = 0;
    while (offset < size) {
        // The first byte of each chunk says how long the chunk is, so frames split anywhere.
        const size_t length = std::min<size_t>(size - offset - 1, data[offset] % 97 + 1);
        ++offset;
        const QByteArray chunk(reinterpret_cast<const char*>(data + offset),
                               static_cast<qsizetype>(length));
        offset += length;
        clock.Advance(1000);
        parser.ParseBytes(chunk);
        ReadEverySample(parser);
        if (!parser.FrameComplete()) continue;
        try {
            meter.ProcessPacket(parser);
        } catch (const ProgramError&) {
            // Out-of-range values raise the program's errors, which the serial input logs.
        }
    }
    return 0;
}
