#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <cstdint>

namespace platform {

// The values of CommEvent: communication events ...
enum OnCommConstants : int16_t {
    comEvSend = 1,
    comEvReceive = 2,
    comEvCTS = 3,
    comEvDSR = 4,
    comEvCD = 5,
    comEvRing = 6,
    comEvEOF = 7,
};

// ... and error events. Only comEvReceive is ever raised here: the program never writes,
// and the serial port library of this system does not report line errors.
enum CommEventConstants : int16_t {
    comEventBreak = 1001,
    comEventFrame = 1004,
    comEventOverrun = 1006,
    comEventRxOver = 1008,
    comEventRxParity = 1009,
    comEventTxFull = 1010,
    comEventDCB = 1011,
};

enum InputModeConstants : int16_t {
    comInputModeText = 0,
    comInputModeBinary = 1,
};

// The comm control's own error numbers, raised as ProgramError with the classic texts.
namespace CommError {
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int PortOpen = 8000;  // the operation is not valid while the port is open
inline constexpr int PortInvalid = 8002;
inline constexpr int PortAlreadyOpen = 8005;
inline constexpr int HardwareNotAvailable = 8010;
inline constexpr int NoOpen = 8012;
inline constexpr int SetCommStateFailed = 8015;
inline constexpr int PortNotOpen = 8018;
}  // namespace CommError

// A serial port with the properties and the receive event of the classic comm control.
//
// Port number N is the device that the link `comN` in the dosdevices folder of the program's
// configuration names; without a link it is the N-th serial device of the system, USB and ACM
// adapters first (see SerialDeviceOrder).
//
// Receive events: OnComm is raised with comEvReceive for bytes that arrived and, like the
// classic control, again while at least RThreshold bytes wait unread after a handler returned
// (a handler that is busy may leave them), every RepeatInterval: a few events a second and no
// busy loop.
//
// Bytes are gathered before they are offered, as a USB serial adapter's latency timer gathers
// them before it sends them on. A radio line delivers its bytes a few at a time, about a hundred
// pieces a second, and waking the program for each piece would cost far more than reading them.
// So the first byte of a burst starts LatencyTime, during which the rest waits in the device;
// then the control takes everything and raises the event, and while bytes keep coming it takes
// them every LatencyTime without being woken for them. A round that finds the line quiet leaves
// the device to wake the control again. A byte reaches the handler at most LatencyTime after
// it arrived (plus what the event loop is busy with).
//
// A device that fails while open (an unplugged adapter, a closed pseudo-terminal) closes
// the port at its first read error or hang-up: PortOpen then reads false and no further
// receive event is raised.
class CommControl : public QObject {
    Q_OBJECT
public:
    static constexpr int RepeatInterval = 50;  // milliseconds
    static constexpr int LatencyTime = 500;    // milliseconds

    explicit CommControl(QObject* parent = nullptr);
    ~CommControl() override;

    int16_t CommPort() const { return commPort_; }
    void SetCommPort(int16_t port);

    // "baud,parity,data bits,stop bits", e.g. "9600,N,8,1"; checked when set.
    const QString& Settings() const { return settings_; }
    void SetSettings(const QString& settings);

    // Bytes one read of Input takes; 0 takes every waiting byte.
    int16_t InputLen() const { return inputLen_; }
    void SetInputLen(int16_t length);

    // Waiting bytes that raise a receive event; 0 raises none.
    int16_t RThreshold() const { return rThreshold_; }
    void SetRThreshold(int16_t threshold);

    InputModeConstants InputMode() const { return inputMode_; }
    void SetInputMode(InputModeConstants mode);

    bool PortOpen() const { return port_.isOpen(); }
    void SetPortOpen(bool open);

    // Takes waiting bytes off the receive buffer: a QByteArray in binary mode, a QString in
    // text mode. With InputLen n > 0 it takes n bytes, or nothing while fewer wait. The buffer
    // has no size limit, so bytes left waiting while a handler is busy are all kept, however
    // long it stays busy (the rounds that offer them again drain the device into it), and
    // InputLen 0 takes every one of them.
    QVariant Input();

    // The event that the last OnComm reported.
    int16_t CommEvent() const { return commEvent_; }

signals:
    void OnComm();

private:
    void open();
    void applySettings();
    void port_readyRead();
    void raiseReceive();
    // The next round: soon while bytes wait unread, after LatencyTime while the line brings
    // bytes, else none until the device wakes the control.
    void scheduleReceive(bool flowing);
    bool receivePending() const;
    // Moves what waits in the port and in the device into received_; true when any byte came.
    bool takeWaitingBytes();
    // The device wakes the control for the next byte that arrives.
    void watchLine();
    void closeFailedDevice();
    void port_errorOccurred(QSerialPort::SerialPortError error);

    // Opened, set up and watched by Qt, which reads one byte at a time: the first byte of a
    // burst wakes the control, and the control reads the rest from the device itself, so that
    // Qt is not woken for them (it stops watching while its one-byte buffer is full).
    QSerialPort port_;
    QByteArray received_;      // taken from the line, waiting for Input
    bool heldInPort_ = false;  // the port's byte is in received_ already
    // Runs from the first byte of a burst to its round, from round to round while bytes come,
    // and from a round that left bytes unread to the next one.
    QTimer receive_;
    int16_t commPort_ = 1;
    QString settings_;
    int16_t inputLen_ = 0;
    int16_t rThreshold_ = 0;
    InputModeConstants inputMode_ = comInputModeText;
    int16_t commEvent_ = 0;
};

// Orders serial device names as port numbers count them: USB and ACM adapters (ttyUSB*,
// ttyACM*) first, then the rest, each group by name with numbers compared by value.
QStringList SerialDeviceOrder(QStringList names);

// The device that port number N opens: the target of the dosdevices link comN, else the N-th
// serial device present; empty when there is none.
QString SerialDeviceForPort(int port);

}  // namespace platform
