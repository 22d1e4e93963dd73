#include "clsXBee.h"

#include "platform/Clock.h"
#include "platform/ProgramError.h"

namespace {
constexpr uint8_t kStartByte = 0x7E;
// The byte counters are signed 16-bit: a frame may not need more than this many bytes.
constexpr int kMaxFrameBytes = 32767;

// Thrown inside the decoder when a frame is shorter than its header says or a value does not
// fit its field; it never leaves the class.
struct DecodeFailure {};
}  // namespace

void clsXBee::OutOfRange() {
    throw ProgramError::SubscriptOutOfRange(QStringLiteral("clsXBee"));
}

bool clsXBee::DigitalSample(int16_t sample, int16_t line) const {
    if (sample < 1 || sample > sampleCount_ || line < 1 || line > kDigitalLines) OutOfRange();
    return digital_[static_cast<size_t>((sample - 1) * kDigitalLines + (line - 1))] != 0;
}

bool clsXBee::ParseBytes(const QByteArray& data, const FrameHandler& onIOSample) {
    frameComplete_ = false;
    bool completedOne = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const qsizetype size = data.size();
    for (qsizetype index = 0; index < size; ++index) {
        const uint8_t b = bytes[index];
        // The byte index is a signed 16-bit counter too: a chunk cannot be walked past it.
        bool framingError = index >= kMaxFrameBytes;
        if (!framingError) {
            switch (receivedCount_) {
                case 0:
                    if (b == kStartByte) receivedCount_ = 1;
                    break;
                case 1:
                    if (b >= 0x80) {
                        framingError = true;
                    } else {
                        expectedLength_ = static_cast<int16_t>(b * 256);
                        receivedCount_ = 2;
                    }
                    break;
                case 2: {
                    const int expected = expectedLength_ + b + 1;
                    if (expected + 3 > kMaxFrameBytes) {
                        framingError = true;
                    } else {
                        expectedLength_ = static_cast<int16_t>(expected);
                        receivedCount_ = 3;
                        frame_.resize(static_cast<size_t>(expected));
                    }
                    break;
                }
                default:
                    frame_[static_cast<size_t>(receivedCount_ - 3)] = b;
                    ++receivedCount_;
                    break;
            }
        }
        if (framingError) {
            receivedCount_ = 0;
            expectedLength_ = 0;
            return completedOne;
        }
        if (expectedLength_ != 0 && receivedCount_ == expectedLength_ + 3) {
            // Back to waiting first, so a handler that throws leaves the framing consistent.
            receivedCount_ = 0;
            expectedLength_ = 0;
            completedOne = true;
            DecodeFrame(onIOSample);
        }
    }
    return true;
}

bool clsXBee::DecodeFrame(const FrameHandler& onIOSample) {
    uint8_t sum = 0;
    for (const uint8_t b : frame_) sum = static_cast<uint8_t>(sum + b);
    if (sum != 0xFF) return true;  // a bad checksum drops the frame and changes nothing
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
    const auto byteAt = [&](size_t offset) -> int {
        if (offset >= dataLength) throw DecodeFailure{};
        return frame_[offset];
    };
    const auto signed16At = [&](size_t offset) -> int16_t {
        const int high = byteAt(offset);
        if (high >= 0x80) throw DecodeFailure{};
        return static_cast<int16_t>(high * 256 + byteAt(offset + 1));
    };
    try {
        sourceAddress_ = signed16At(1);
        rssi_ = static_cast<int16_t>(byteAt(3));
        const int options = byteAt(4);
        optionBit0_ = (options & 0x01) != 0;
        optionBit1_ = (options & 0x02) != 0;
        sampleCount_ = static_cast<int16_t>(byteAt(5));
        const int mask = byteAt(6) * 256 + byteAt(7);
        const bool hasDigital = (mask & 0x01FF) != 0;
        int analogCount = 0;
        for (int c = 0; c < kAnalogChannels; ++c) analogCount += (mask >> (9 + c)) & 1;
        const size_t sampleSize = 2 * static_cast<size_t>(analogCount) + (hasDigital ? 2 : 0);

        const auto n = static_cast<size_t>(sampleCount_);
        digital_.assign(n * kDigitalLines, -2);
        analog_.assign(n * kAnalogChannels, -1);
        if (n == 0) return false;

        for (size_t i = 0; i < n; ++i) {
            size_t p = 8 + i * sampleSize;
            if (hasDigital) {
                const int word = byteAt(p) * 256 + byteAt(p + 1);
                for (int k = 0; k < kDigitalLines; ++k) {
                    if (mask & (1 << k)) digital_[i * kDigitalLines + k] = word & (1 << k);
                }
                p += 2;
            }
            for (int c = 0; c < kAnalogChannels; ++c) {
                if (mask & (1 << (9 + c))) {
                    analog_[i * kAnalogChannels + c] = signed16At(p);
                    p += 2;
                }
            }
        }
        return true;
    } catch (const DecodeFailure&) {
        return false;
    }
}
