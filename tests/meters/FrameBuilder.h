#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// Builds XBee I/O-sample frames (API identifier 0x83) for tests: A0 and A4 only unless told.
inline QByteArray IOSampleFrame(int address, const std::vector<int>& a0, const std::vector<int>& a4,
                                uint8_t rssi = 0x28, int mask = 0x2200) {
    QByteArray data;
    data.append(char(0x83));
    data.append(char((address >> 8) & 0xFF));
    data.append(char(address & 0xFF));
    data.append(char(rssi));
    data.append(char(0));
    data.append(char(a0.size()));
    data.append(char((mask >> 8) & 0xFF));
    data.append(char(mask & 0xFF));
    for (size_t i = 0; i < a0.size(); ++i) {
        if (mask & 0x01FF) data.append(2, char(0));
        if (mask & (1 << 9)) {
            data.append(char(a0[i] >> 8));
            data.append(char(a0[i] & 0xFF));
        }
        if (mask & (1 << 13)) {
            data.append(char(a4[i] >> 8));
            data.append(char(a4[i] & 0xFF));
        }
    }
    uint8_t sum = 0;
    for (char c : data) sum = uint8_t(sum + uint8_t(c));
    QByteArray frame;
    frame.append(char(0x7E));
    frame.append(char((data.size() >> 8) & 0xFF));
    frame.append(char(data.size() & 0xFF));
    frame.append(data);
    frame.append(char(0xFF - sum));
    return frame;
}
