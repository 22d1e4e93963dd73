#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace xbeesim {

// Channel mask bits of an I/O-sample frame: bits 0..8 the digital lines D0..D8, bits 9..14
// the analog inputs A0..A5.
inline constexpr uint16_t kDigitalLines = 0x01FF;
inline constexpr uint16_t kAnalogA0 = 1 << 9;
inline constexpr uint16_t kAnalogA4 = 1 << 13;

// One sample: the digital word (sent when the mask enables any digital line) and one value
// for each analog input that the mask enables, in the order A0..A5.
struct IOSample {
    uint16_t digital = 0;
    std::vector<uint16_t> analog;
};

// An I/O-sample frame with a 16-bit source address (API identifier 0x83).
struct IOSampleFrame {
    uint16_t sourceAddress = 0;
    uint8_t rssi = 0;
    uint8_t options = 0;
    uint16_t channelMask = 0;
    std::vector<IOSample> samples;
};

// An API frame as the radio sends it, unescaped: 0x7E, the length of the frame data (two
// bytes, most significant first), the frame data, and the checksum 0xFF minus the low byte
// of the data's sum. Throws std::invalid_argument for data longer than a frame can carry.
QByteArray EncodeApiFrame(const QByteArray& frameData);

// Throws std::invalid_argument when the frame cannot be sent as it stands: mask bit 15 set,
// no sample or more than 255, or a sample whose analog values do not match the mask.
QByteArray EncodeIOSampleFrame(const IOSampleFrame& frame);

}  // namespace xbeesim
