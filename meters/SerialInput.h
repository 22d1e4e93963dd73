#pragma once

#include "meters/clsKillAWatt.h"
#include "meters/clsXBee.h"
#include "platform/CommControl.h"

#include <QObject>
#include <QString>

#include <cstdint>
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

// How the window and the options name port N: "COM3:" with the device the port reaches
// ("COM3: /dev/ttyUSB0", through its dosdevices link or as the N-th serial device), or with
// NoDevice when it reaches none ("COM3:" alone when NoDevice is empty).
QString PortCaption(int16_t port, const QString& noDevice = QString());
// How the window and the tray tell that port N does not communicate: "Unable to communicate on
// COM3: " and the device of the port, or "no device", so that the user knows what to plug in.
QString PortProblem(int16_t port);

// The main window's road from the serial port to the meters: it opens and closes the port of
// the receiving radio, reads what arrives, cuts it into frames and hands each I/O-sample
// frame to every meter with the frame's source address. It also feeds the Total meter.
class SerialInput : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t ReopenInterval = 10'000;  // milliseconds

    explicit SerialInput(SerialInputHost& host, QObject* parent = nullptr);

    // Opens the port unless in demo mode; a port that does not open stays closed silently
    // (the window then shows that it cannot communicate).
    void OpenPort(const PortSettings& settings);
    void ClosePort();
    // For the tick, with its tick count. A port that its device keeps closed (an adapter
    // plugged in or linked after start, unplugged or reset, a cable pulled, a device another
    // program holds) is opened again, quietly, every ReopenInterval until it opens; reception
    // then goes on as after start-up. A port that the program closed (demo mode, the options,
    // the exit), or whose line settings were refused, is left alone: only new settings help.
    void ReopenFailedPort(int32_t tick, const PortSettings& settings);
    // For the tick: the "COMM" panel takes the picture that the reads since the last call
    // left it ("KILLAWATTRECEIVING" after a read, "KILLAWATT" after a completed frame), so
    // that a burst of reads repaints it once at most.
    void ShowCommPicture();
    // The Total's sample: volts and amps averaged and watts summed over the meters receiving
    // at When, generator channels subtracted; NoValue volts and amps and 0 W when none does.
    void UpdateTotalKillAWatt(clsKillAWatt& total, double when, int32_t tick);

    platform::CommControl commXBee;
    clsXBee XBee;

public slots:
    void commXBee_OnComm();

private:
    enum class OpenOutcome {
        Opened,
        DeviceUnavailable,  // missing, held by another program or failing: it may come good
        SettingsRefused,    // by the control or the device: they stay refused
    };

    // Sets the port up from the settings and opens it.
    OpenOutcome TryOpenPort(const PortSettings& settings);
    void ProcessCommInput();
    void DispatchFrame(const clsXBee& frame);

    SerialInputHost& host_;
    QString commPicture_;  // the key for the next ShowCommPicture, empty when it has shown it
    // The program asked for the port and has not closed it: while it is closed, only its
    // device keeps it so.
    bool portWanted_ = false;
    bool reopening_ = false;
    int32_t lastReopenTick_ = 0;
};
