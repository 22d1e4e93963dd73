#include "SerialInput.h"

#include "platform/ProgramError.h"
#include "support/NoValue.h"

SerialInput::SerialInput(SerialInputHost& host, QObject* parent) : QObject(parent), host_(host) {
    commXBee.setObjectName(QStringLiteral("commXBee"));
    commXBee.setParent(this);
    connect(&commXBee, &platform::CommControl::OnComm, this, &SerialInput::commXBee_OnComm);
}

void SerialInput::OpenPort(const PortSettings& settings) {
    if (settings.DemoMode) return;
    try {
        commXBee.SetCommPort(settings.PortNum);
        commXBee.SetSettings(
            QStringList{settings.BaudRate, settings.Parity, settings.DataBits, settings.StopBits}
                .join(u','));
        commXBee.SetInputLen(0);
        commXBee.SetRThreshold(1);
        commXBee.SetInputMode(platform::comInputModeBinary);
        commXBee.SetPortOpen(true);
    } catch (const ProgramError&) {
        // The port stays as it was; the pages say that it cannot communicate.
    }
}

void SerialInput::ClosePort() {
    if (commXBee.PortOpen()) commXBee.SetPortOpen(false);
    host_.RefreshDisplay();
}

void SerialInput::commXBee_OnComm() {
    if (commXBee.CommEvent() == platform::comEvReceive) ProcessCommInput();
}

void SerialInput::ProcessCommInput() {
    // The bytes wait in the port while the tick or a meter works; the control offers them again.
    if (host_.Busy()) return;
    try {
        host_.SetCommPicture(QStringLiteral("KILLAWATTRECEIVING"));
        const QByteArray bytes = commXBee.Input().toByteArray();
        // Every frame of the read reaches its meters, not only the last one: reads group
        // frames whenever Busy held them back.
        XBee.ParseBytes(bytes, [this](const clsXBee& frame) {
            host_.SetCommPicture(QStringLiteral("KILLAWATT"));
            for (const auto& meter : host_.KillAWatts()) {
                if (meter->XBeeAddress() != frame.SourceAddress()) continue;
                struct BusyScope {
                    SerialInputHost& host;
                    explicit BusyScope(SerialInputHost& h) : host(h) { host.SetBusy(true); }
                    ~BusyScope() { host.SetBusy(false); }
                } busy(host_);
                meter->ProcessPacket(frame);
            }
        });
    } catch (const ProgramError& e) {
        host_.LogError(QStringLiteral("Communications Error - ") + e.Description());
    }
}

void SerialInput::UpdateTotalKillAWatt(clsKillAWatt& total, double when, int32_t tick) {
    double voltsSum = 0, ampsSum = 0, watts = 0;
    int voltsCount = 0, ampsCount = 0;
    for (const auto& meter : host_.KillAWatts()) {
        if (!meter->IsReceiving()) continue;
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
