#pragma once

#include "meters/clsKillAWatt.h"
#include "meters/clsXBee.h"
#include "platform/CommControl.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// What the serial input needs of the main window that owns it.
class SerialInputHost {
public:
    virtual ~SerialInputHost() = default;
    // Set while the tick runs or a meter processes a frame: receive events then read nothing.
    virtual bool Busy() const = 0;
    virtual void SetBusy(bool busy) = 0;
    // Shows the picture of this key ("KILLAWATTRECEIVING", "KILLAWATT") in the "COMM" panel.
    virtual void SetCommPicture(const QString& key) = 0;
    // A line of the error log with the current time, shown only on request.
    virtual void LogError(const QString& message) = 0;
    virtual void RefreshDisplay() = 0;
    // The meters in collection order, held so that none is freed while it works.
    virtual std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const = 0;
};

// The program settings that say which port to open, and how (their defaults are the
// program settings' own).
struct PortSettings {
    bool DemoMode = false;
    int16_t PortNum = 0;
    QString BaudRate;
    QString Parity;
    QString DataBits;
    QString StopBits;
};

// The main window's road from the serial port to the meters: it opens and closes the port of
// the receiving radio, reads what arrives, cuts it into frames and hands each I/O-sample
// frame to every meter with the frame's source address. It also feeds the Total meter.
class SerialInput : public QObject {
    Q_OBJECT
public:
    explicit SerialInput(SerialInputHost& host, QObject* parent = nullptr);

    // Opens the port unless in demo mode; a port that does not open stays closed silently
    // (the window then shows that it cannot communicate).
    void OpenPort(const PortSettings& settings);
    void ClosePort();
    // The Total's sample: volts and amps averaged and watts summed over the receiving meters,
    // generator channels subtracted; NoValue volts and amps and 0 W when none receives.
    void UpdateTotalKillAWatt(clsKillAWatt& total, double when, int32_t tick);

    platform::CommControl commXBee;
    clsXBee XBee;

public slots:
    void commXBee_OnComm();

private:
    void ProcessCommInput();

    SerialInputHost& host_;
};
