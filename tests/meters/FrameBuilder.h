#pragma once

#include "tools/xbee-sim/FrameEncoder.h"

#include <QByteArray>

#include <vector>

// An I/O-sample frame of A0 (voltage) and A4 (current) samples as a meter's radio sends it;
// the mask may drop either input or add the digital word. Without samples the frame carries
// just the header, which the encoder itself refuses to send.
inline QByteArray IOSampleFrame(int address, const std::vector<int>& a0, const std::vector<int>& a4,
                                uint8_t rssi = 0x28,
                                int mask = xbeesim::kAnalogA0 | xbeesim::kAnalogA4) {
    xbeesim::IOSampleFrame frame;
    frame.sourceAddress = static_cast<uint16_t>(address);
    frame.rssi = rssi;
    frame.channelMask = static_cast<uint16_t>(mask);
    if (a0.empty()) {
        QByteArray data;
        for (const int b : {0x83, address >> 8, address, int{rssi}, 0, 0, mask >> 8, mask})
            data.append(char(b));
        return xbeesim::EncodeApiFrame(data);
    }
    for (size_t i = 0; i < a0.size(); ++i) {
        xbeesim::IOSample sample;
        if (mask & xbeesim::kAnalogA0) sample.analog.push_back(static_cast<uint16_t>(a0[i]));
        if (mask & xbeesim::kAnalogA4) sample.analog.push_back(static_cast<uint16_t>(a4[i]));
        frame.samples.push_back(sample);
    }
    return xbeesim::EncodeIOSampleFrame(frame);
}
