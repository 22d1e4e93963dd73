#include "SerialInput.h"

#include "platform/ProgramError.h"
#include "support/NoValue.h"

#include <QStringList>

#include <algorithm>

namespace {

// Busy while a meter processes a frame, however the processing ends.
class BusyScope {
public:
    explicit BusyScope(SerialInputHost& host) : host_(host) { host_.SetBusy(true); }
    ~BusyScope() { host_.SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    SerialInputHost& host_;
};

QString CommunicationsError(const ProgramError& e) {
    return QStringLiteral("Communications Error - ") + e.Description();
}

}  // namespace

SerialInput::SerialInput(SerialInputHost& host, QObject* parent) : QObject(parent), host_(host) {
    commXBee.setObjectName(QStringLiteral("commXBee"));
    commXBee.setParent(this);
    connect(&commXBee, &platform::CommControl::OnComm, this, &SerialInput::commXBee_OnComm);
}

QString PortCaption(int16_t port, const QString& noDevice) {
    QString device = platform::SerialDeviceForPort(port);
    if (device.isEmpty()) device = noDevice;
    const QString name = QStringLiteral("COM%1:").arg(port);
    return device.isEmpty() ? name : name + u' ' + device;
}

QString PortProblem(int16_t port) {
    return QStringLiteral("Unable to communicate on ") +
           PortCaption(port, QStringLiteral("no device"));
}

void SerialInput::OpenPort(const PortSettings& settings) {
    reopening_ = false;
    portWanted_ = !settings.DemoMode && TryOpenPort(settings) != OpenOutcome::SettingsRefused;
}

// A failure leaves the port as it was; the pages say that it cannot communicate.
SerialInput::OpenOutcome SerialInput::TryOpenPort(const PortSettings& settings) {
    try {
        commXBee.SetCommPort(settings.PortNum);
        commXBee.SetSettings(
            QStringList{settings.BaudRate, settings.Parity, settings.DataBits, settings.StopBits}
                .join(u','));
        commXBee.SetInputLen(0);
        commXBee.SetRThreshold(1);
        commXBee.SetInputMode(platform::comInputModeBinary);
    } catch (const ProgramError&) {
        return OpenOutcome::SettingsRefused;
    }
    try {
        commXBee.SetPortOpen(true);
    } catch (const ProgramError& e) {
        return e.Number() == platform::CommError::SetCommStateFailed
                   ? OpenOutcome::SettingsRefused
                   : OpenOutcome::DeviceUnavailable;
    }
    return OpenOutcome::Opened;
}

void SerialInput::ClosePort() {
    portWanted_ = false;
    reopening_ = false;
    if (commXBee.PortOpen()) commXBee.SetPortOpen(false);
    host_.RefreshDisplay();
}

void SerialInput::ReopenFailedPort(int32_t tick, const PortSettings& settings) {
    if (!portWanted_ || commXBee.PortOpen()) return;
    // The count starts at the first tick that finds the port closed, and wraps with the tick.
    if (!reopening_) {
        reopening_ = true;
        lastReopenTick_ = tick;
        return;
    }
    if (static_cast<uint32_t>(tick) - static_cast<uint32_t>(lastReopenTick_) <
        static_cast<uint32_t>(ReopenInterval))
        return;
    lastReopenTick_ = tick;
    switch (TryOpenPort(settings)) {
        case OpenOutcome::Opened:
            reopening_ = false;
            // What the old device left of a frame belongs to no frame of the new one.
            XBee = clsXBee();
            return;
        case OpenOutcome::DeviceUnavailable:
            return;
        case OpenOutcome::SettingsRefused:
            // Another device behind the same number (a new link) refused them.
            portWanted_ = false;
            return;
    }
}

void SerialInput::ShowCommPicture() {
    if (commPicture_.isEmpty()) return;
    host_.SetCommPicture(commPicture_);
    commPicture_.clear();
}

void SerialInput::commXBee_OnComm() {
    if (commXBee.CommEvent() == platform::comEvReceive) ProcessCommInput();
}

void SerialInput::ProcessCommInput() {
    // The bytes wait in the port while the tick or a meter works; the control offers them again.
    if (host_.Busy()) return;
    try {
        commPicture_ = QStringLiteral("KILLAWATTRECEIVING");
        const QByteArray bytes = commXBee.Input().toByteArray();
        // Every frame of the read reaches its meters, not only the last one: reads group
        // frames whenever Busy held them back. A read of what piled up during a long wait of
        // the tick (a minute of frames while a server does not answer) holds more than one
        // parser call takes, so the parser gets it in pieces of that size, taken in place. A
        // piece that ends in a framing error (noise in a length byte) loses only its own rest:
        // the parser then waits for a start byte, and the pieces after it are parsed on.
        const auto dispatch = [this](const clsXBee& frame) { DispatchFrame(frame); };
        for (qsizetype at = 0; at < bytes.size(); at += clsXBee::kMaxChunkBytes) {
            const qsizetype size = std::min(bytes.size() - at, clsXBee::kMaxChunkBytes);
            XBee.ParseBytes(QByteArray::fromRawData(bytes.constData() + at, size), dispatch);
        }
    } catch (const ProgramError& e) {
        host_.LogError(CommunicationsError(e));
    }
}

// A meter that fails on the frame ends the frame's road: the meters after it with the same
// address get nothing from it, while the read's other frames still reach theirs.
void SerialInput::DispatchFrame(const clsXBee& frame) {
    commPicture_ = QStringLiteral("KILLAWATT");
    try {
        for (const auto& meter : host_.KillAWatts()) {
            if (meter->XBeeAddress() != frame.SourceAddress()) continue;
            BusyScope busy(host_);
            meter->ProcessPacket(frame);
        }
    } catch (const ProgramError& e) {
        host_.LogError(CommunicationsError(e));
    }
}

void SerialInput::UpdateTotalKillAWatt(clsKillAWatt& total, double when, int32_t tick) {
    double voltsSum = 0, ampsSum = 0, watts = 0;
    int voltsCount = 0, ampsCount = 0;
    for (const auto& meter : host_.KillAWatts()) {
        if (!meter->IsReceiving(when)) continue;
        if (meter->Volts() != NoValue) {
            voltsSum += meter->Volts();
            ++voltsCount;
        }
        if (meter->Amps() != NoValue) {
            ampsSum += meter->Amps();
            ++ampsCount;
        }
        watts += meter->ChannelType() == 0 ? meter->Watts() : -meter->Watts();
    }
    const double volts = voltsCount == 0 ? NoValue : voltsSum / voltsCount;
    const double amps = ampsCount == 0 ? NoValue : ampsSum / ampsCount;
    total.AddSample(volts, amps, watts, when, tick);
}
