// Fuzz target: arbitrary bytes, cut into chunks, through the frame parser and a meter. Any
// failure other than the program's own raised errors (a crash, a sanitizer report, another
// exception type) is a fault.
#include "meters/clsKillAWatt.h"
#include "meters/clsXBee.h"
#include "platform/Clock.h"
#include "platform/ProgramError.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::ScopedClock clock(45356.5, 1);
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
        if (!parser.FrameComplete()) continue;
        try {
            meter.ProcessPacket(parser);
        } catch (const ProgramError&) {
            // Out-of-range values raise the program's errors, which the serial input logs.
        }
    }
    return 0;
}
