#include "clsXBee.h"

#include "platform/Clock.h"
#include "platform/ProgramError.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t kStartByte = 0x7E;
}  // namespace

void clsXBee::OutOfRange() {
    throw ProgramError::SubscriptOutOfRange(QStringLiteral("clsXBee"));
}

bool clsXBee::DigitalSample(int16_t sample, int16_t line) const {
    const size_t index = static_cast<size_t>(sample - 1) * kDigitalLines + (line - 1);
    if (sample < 1 || line < 1 || line > kDigitalLines || index >= digital_.size()) OutOfRange();
    return digital_[index] != 0;
}

bool clsXBee::ParseBytes(const QByteArray& data, const FrameHandler& onIOSample) {
    frameComplete_ = false;
    bool completedOne = false;
    const auto framingError = [&] {
        receivedCount_ = 0;
        expectedLength_ = 0;
        return completedOne;
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    // The byte index is a signed 16-bit counter too: a chunk cannot be walked past it.
    const qsizetype end = std::min<qsizetype>(data.size(), kMaxChunkBytes);
    qsizetype index = 0;
    while (index < end) {
        switch (receivedCount_) {
            case 0: {
                const void* start =
                    std::memchr(bytes + index, kStartByte, static_cast<size_t>(end - index));
                if (!start) return data.size() > kMaxChunkBytes ? framingError() : true;
                index = static_cast<const uint8_t*>(start) - bytes + 1;
                receivedCount_ = 1;
                break;
            }
            case 1: {
                const uint8_t b = bytes[index++];
                if (b >= 0x80) return framingError();
                expectedLength_ = static_cast<int16_t>(b * 256);
                receivedCount_ = 2;
                break;
            }
            case 2: {
                const int expected = expectedLength_ + bytes[index++] + 1;
                if (expected + 3 > kMaxChunkBytes) return framingError();
                expectedLength_ = static_cast<int16_t>(expected);
                receivedCount_ = 3;
                frame_.resize(static_cast<size_t>(expected));
                break;
            }
            default: {
                // The frame's data and checksum: as many of them as the chunk holds, at once.
                const qsizetype filled = receivedCount_ - 3;
                const qsizetype take = std::min<qsizetype>(expectedLength_ - filled, end - index);
                std::memcpy(frame_.data() + filled, bytes + index, static_cast<size_t>(take));
                index += take;
                receivedCount_ = static_cast<int16_t>(receivedCount_ + take);
                break;
            }
        }
        if (expectedLength_ != 0 && receivedCount_ == expectedLength_ + 3) {
            // Back to waiting first, so a handler that throws leaves the framing consistent.
            receivedCount_ = 0;
            expectedLength_ = 0;
            completedOne = true;
            DecodeFrame(onIOSample);
        }
    }
    return data.size() > kMaxChunkBytes ? framingError() : true;
}

bool clsXBee::DecodeFrame(const FrameHandler& onIOSample) {
    unsigned sum = 0;
    for (const uint8_t b : frame_) sum += b;
    if ((sum & 0xFF) != 0xFF) return true;  // a bad checksum drops the frame and changes nothing
    receivedTime_ = platform::Now();
    receivedTick_ = platform::GetTickCount();
    apiIdentifier_ = frame_[0];
    if (apiIdentifier_ == kIOSampleFrame) {
        frameComplete_ = DecodeIOSample();
        if (frameComplete_ && onIOSample) onIOSample(*this);
    }
    return true;
}

bool clsXBee::DecodeIOSample() {
    // The frame data are the buffer without its last byte, the checksum.
    const size_t dataLength = frame_.size() - 1;
    const uint8_t* data = frame_.data();
    const auto word = [data](size_t offset) { return data[offset] * 256 + data[offset + 1]; };

    if (dataLength < 3 || data[1] >= 0x80) return false;
    sourceAddress_ = static_cast<int16_t>(word(1));
    if (dataLength < 4) return false;
    rssi_ = data[3];
    if (dataLength < 5) return false;
    optionBit0_ = (data[4] & 0x01) != 0;
    optionBit1_ = (data[4] & 0x02) != 0;
    if (dataLength < 8) return false;
    const size_t n = data[5];
    const int mask = word(6);

    // The lines and channels the mask carries, in the order of their values in a sample.
    int lines[kDigitalLines];
    int lineCount = 0;
    for (int k = 0; k < kDigitalLines; ++k)
        if (mask & (1 << k)) lines[lineCount++] = k;
    int channels[kAnalogChannels];
    int channelCount = 0;
    for (int c = 0; c < kAnalogChannels; ++c)
        if (mask & (1 << (9 + c))) channels[channelCount++] = c;
    const size_t sampleSize = 2 * static_cast<size_t>(channelCount) + (lineCount > 0 ? 2 : 0);

    // The count and the stores change together, so no accessor can reach past the stores.
    // Stores already laid out for this count and mask hold the markers wherever the frame
    // carries nothing, and the loop below writes every value it does carry.
    if (static_cast<int>(n) != sampleCount_ || mask != storedMask_) {
        sampleCount_ = static_cast<int16_t>(n);
        storedMask_ = mask;
        digital_.assign(n * kDigitalLines, -2);
        analog_.assign(n * kAnalogChannels, -1);
    }
    if (n == 0 || dataLength < 8 + n * sampleSize) return false;

    const uint8_t* p = data + 8;
    for (size_t i = 0; i < n; ++i) {
        if (lineCount > 0) {
            const int w = p[0] * 256 + p[1];
            int32_t* const lineStates = &digital_[i * kDigitalLines];
            for (int j = 0; j < lineCount; ++j) lineStates[lines[j]] = w & (1 << lines[j]);
            p += 2;
        }
        int16_t* const values = &analog_[i * kAnalogChannels];
        for (int j = 0; j < channelCount; ++j, p += 2) {
            if (p[0] >= 0x80) return false;  // does not fit a signed 16-bit value
            values[channels[j]] = static_cast<int16_t>(p[0] * 256 + p[1]);
        }
    }
    return true;
}
