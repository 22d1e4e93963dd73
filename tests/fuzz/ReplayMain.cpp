// Runs the fuzz target without libFuzzer (compilers that lack it): a fixed-seed stream of
// valid frames, mutated, truncated and glued together, so every test run exercises it.
#include "tools/xbee-sim/FrameEncoder.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
QByteArray RandomFrame(std::mt19937& rng) {
    const int samples = static_cast<int>(rng() % 20);
    const int mask = rng() % 4 == 0 ? static_cast<int>(rng() & 0x7FFF) : 0x2200;
    QByteArray data;
    data.append(char(0x83));
    for (int i = 0; i < 4; ++i) data.append(char(rng()));
    data.append(char(samples));
    data.append(char(mask >> 8));
    data.append(char(mask));
    for (int i = 0; i < samples * 2; ++i) {
        data.append(char(rng() % 4));
        data.append(char(rng()));
    }
    // Frame data cut short under a valid checksum: the header promises more than there is.
    if (rng() % 5 == 0) data.truncate(static_cast<qsizetype>(rng() % data.size()) + 1);
    return xbeesim::EncodeApiFrame(data);
}
}  // namespace

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    std::mt19937 rng(12345);
    for (long run = 0; run < runs; ++run) {
        QByteArray input;
        const int frames = static_cast<int>(rng() % 4);
        for (int f = 0; f < frames; ++f) {
            QByteArray frame = RandomFrame(rng);
            if (rng() % 3 == 0 && !frame.isEmpty()) frame[rng() % frame.size()] = char(rng());
            if (rng() % 5 == 0) frame.truncate(static_cast<qsizetype>(rng() % (frame.size() + 1)));
            input.append(char(rng()));  // the chunk-length byte the target reads
            input.append(frame);
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()),
                               static_cast<size_t>(input.size()));
    }
    std::printf("%ld inputs run\n", runs);
    return 0;
}
