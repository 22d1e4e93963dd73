#pragma once

// What the serial input's tests share: a host that records what the serial input asks of the
// main window, the port settings the program uses, and the sign of a received frame.
#include "meters/SerialInput.h"

#include <QStringList>

#include <memory>
#include <vector>

class FakeHost : public SerialInputHost {
public:
    bool Busy() const override { return busy; }
    void SetBusy(bool value) override {
        busy = value;
        if (value) ++busySets;
    }
    void SetCommPicture(const QString& key) override { pictures.append(key); }
    void LogError(const QString& message) override { log.append(message); }
    void RefreshDisplay() override { ++refreshes; }
    std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const override { return meters; }

    std::shared_ptr<clsKillAWatt> AddMeter(int16_t address) {
        auto meter = std::make_shared<clsKillAWatt>();
        meter->SetXBeeAddress(address);
        meters.push_back(meter);
        return meter;
    }

    bool busy = false;
    int busySets = 0;
    int refreshes = 0;
    QStringList pictures;
    QStringList log;
    std::vector<std::shared_ptr<clsKillAWatt>> meters;
};

// Port N at 9600 baud, no parity, 8 data bits, 1 stop bit.
inline PortSettings PortOn(int16_t port) {
    return {false, port, "9600", "N", "8", "1"};
}

inline bool Received(const clsKillAWatt& meter) {
    return meter.Timestamp() != 0;
}
