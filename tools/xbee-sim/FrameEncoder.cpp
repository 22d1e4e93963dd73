/*
 * Turns I/O samples into the bytes of an API frame. EncodeIOSampleFrame checks the frame against
 * its channel mask and lays out the frame data, then hands it to EncodeApiFrame, which adds start
 * byte, length and checksum. Multi-byte numbers go out most significant byte first through one
 * shared helper.
 */
#include "FrameEncoder.h"

#include <bit>
#include <stdexcept>

namespace xbeesim {
namespace {

void AppendWord(QByteArray& bytes, uint16_t word) {
    bytes.append(char(word >> 8));
    bytes.append(char(word & 0xFF));
}

}  // namespace

QByteArray EncodeApiFrame(const QByteArray& frameData) {
    if (frameData.size() > 0xFFFF)
        throw std::invalid_argument("frame data longer than 65535 bytes");
    uint8_t sum = 0;
    for (const char byte : frameData) sum = uint8_t(sum + uint8_t(byte));
    QByteArray frame;
    frame.reserve(frameData.size() + 4);
    frame.append(char(0x7E));
    AppendWord(frame, uint16_t(frameData.size()));
    frame.append(frameData);
    // For the single data byte 0x83 the sum is 0x83 and the checksum 0x7C, giving 7E 00 01 83 7C.
    frame.append(char(0xFF - sum));
    return frame;
}

QByteArray EncodeIOSampleFrame(const IOSampleFrame& frame) {
    if (frame.channelMask & 0x8000) throw std::invalid_argument("channel mask bit 15 is set");
    if (frame.samples.empty() || frame.samples.size() > 255)
        throw std::invalid_argument("an I/O-sample frame carries 1 to 255 samples");
    // The shift drops the nine digital bits: mask 0x2200 becomes 0x11, two analog values per
    // sample.
    const size_t analogCount = size_t(std::popcount(unsigned(frame.channelMask >> 9)));
    const bool digital = (frame.channelMask & kDigitalLines) != 0;

    QByteArray data;
    data.append(char(0x83));
    AppendWord(data, frame.sourceAddress);
    data.append(char(frame.rssi));
    data.append(char(frame.options));
    data.append(char(frame.samples.size()));
    AppendWord(data, frame.channelMask);
    for (const IOSample& sample : frame.samples) {
        if (sample.analog.size() != analogCount)
            throw std::invalid_argument("a sample's analog values do not match the channel mask");
        if (digital) AppendWord(data, sample.digital);
        for (const uint16_t value : sample.analog) AppendWord(data, value);
    }
    return EncodeApiFrame(data);
}

}  // namespace xbeesim
