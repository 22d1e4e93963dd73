/*
 * Opens a serial port through QSerialPort, but drains it with poll and read on the port's own
 * descriptor, so that a timer rather than each arriving byte paces the receive events. Control
 * passes from readyRead to the receive_ timer and on to raiseReceive, which moves bytes into
 * received_, emits OnComm when enough wait, and then restarts the timer or lets Qt watch the
 * device again. Input drains the device in the same way before it takes bytes from received_.
 * These paths share heldInPort_: while it is true, Qt's one buffered byte is in received_ too and
 * must not be counted or copied twice.
 */
#include "CommControl.h"

#include "ProgramError.h"
#include "platform/App.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <tuple>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace platform {
namespace {

// A number without a case gives an empty text, so a new CommError needs its case here.
QString ClassicText(int number) {
    switch (number) {
        case CommError::InvalidPropertyValue:
            return QStringLiteral("Invalid property value");
        case CommError::PortOpen:
            return QStringLiteral("Operation not valid while the port is opened");
        case CommError::PortInvalid:
            return QStringLiteral("Invalid port number");
        case CommError::PortAlreadyOpen:
            return QStringLiteral("Port already open");
        case CommError::HardwareNotAvailable:
            return QStringLiteral("The hardware is not available (locked by another device)");
        case CommError::NoOpen:
            return QStringLiteral("The device is not open");
        case CommError::SetCommStateFailed:
            return QStringLiteral(
                "Could not set comm state, there may be one or more invalid comm state parameters");
        case CommError::PortNotOpen:
            return QStringLiteral("Operation valid only when the port is open");
    }
    return {};
}

// The classic text, followed by what went wrong on this system when that helps.
ProgramError CommFailure(int number, const QString& detail = {}) {
    QString text = ClassicText(number);
    if (!detail.isEmpty()) text += QStringLiteral(": ") + detail;
    return {number, QStringLiteral("CommControl"), text};
}

struct LineSettings {
    qint32 baudRate = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    int dataBits = 0;  // 4..8; the port library has no 4
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// Blanks around the fields and the case of the parity letter do not matter: " 19200, e,7,2" gives
// 19200 baud, even parity, 7 data bits and two stop bits. Text of any other form gives nullopt.
std::optional<LineSettings> ParseLineSettings(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*([0-9]{1,10})\s*,\s*([EMNOS])\s*,\s*([4-8])\s*,\s*(1|1\.5|2)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    LineSettings settings;
    // Ten digits can pass the pattern and still not fit: 9999999999 makes toInt fail and is
    // refused, as is 0.
    settings.baudRate = match.captured(1).toInt(&ok);
    if (!ok || settings.baudRate <= 0) return std::nullopt;
    switch (match.captured(2).toUpper().at(0).toLatin1()) {
        case 'E':
            settings.parity = QSerialPort::EvenParity;
            break;
        case 'M':
            settings.parity = QSerialPort::MarkParity;
            break;
        case 'O':
            settings.parity = QSerialPort::OddParity;
            break;
        case 'S':
            settings.parity = QSerialPort::SpaceParity;
            break;
        // The pattern lets only E, M, N, O and S through, so what remains here is N.
        default:
            settings.parity = QSerialPort::NoParity;
            break;
    }
    settings.dataBits = match.captured(3).toInt();
    const QString stop = match.captured(4);
    settings.stopBits = stop == QLatin1String("1")     ? QSerialPort::OneStop
                        : stop == QLatin1String("1.5") ? QSerialPort::OneAndHalfStop
                                                       : QSerialPort::TwoStop;
    return settings;
}

bool IsAdapter(const QString& name) {
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

// Adapters first, then by the name's stem and its trailing number as a value (ttyS2 < ttyS10).
auto OrderKey(const QString& name) {
    // Walks back over the trailing digits: ttyS10 splits into ttyS and 10. A name without digits
    // is all stem, and its number counts as 0.
    qsizetype stem = name.size();
    while (stem > 0 && name.at(stem - 1) >= u'0' && name.at(stem - 1) <= u'9') --stem;
    // False sorts before true, hence the negation. The whole name comes last to settle ties such
    // as ttyS1 and ttyS01, whose stems and values are equal.
    return std::make_tuple(!IsAdapter(name), name.left(stem), name.mid(stem).toULongLong(), name);
}

QString DosDevicesLink(int port) {
    return App::DosDevicesFolder() + QStringLiteral("/com%1").arg(port);
}

// A device plugged in is seen within this time.
constexpr qint64 kDeviceListLifetimeMs = 10000;

// The serial devices present, in port order. Listing them scans the system (tens of
// milliseconds here), and the window names the device of a closed port every second: the list
// is kept for a while.
const QStringList& PresentDevices() {
    // The caller gets a reference to this one list, which a later call may refill, so it must not
    // be held across calls.
    static QStringList devices;
    static QElapsedTimer age;
    if (age.isValid() && age.elapsed() < kDeviceListLifetimeMs) return devices;
    // Keyed by port name, because the order is worked out on names while the result holds the
    // devices' locations.
    QHash<QString, QString> locations;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        locations.insert(info.portName(), info.systemLocation());
    devices.clear();
    for (const QString& name : SerialDeviceOrder(locations.keys()))
        devices.append(locations.value(name));
    // Started after the scan, so that the time the scan took does not shorten the list's life. An
    // empty list is kept just as long.
    age.start();
    return devices;
}

}  // namespace

QStringList SerialDeviceOrder(QStringList names) {
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return OrderKey(a) < OrderKey(b); });
    return names;
}

QString SerialDeviceForPort(int port) {
    const QFileInfo link(DosDevicesLink(port));
    // A link whose target is missing still gives the target's path, so that opening fails on the
    // device the link names instead of taking another one by number.
    if (link.isSymLink()) return link.exists() ? link.canonicalFilePath() : link.symLinkTarget();
    if (link.exists()) return link.absoluteFilePath();

    const QStringList& devices = PresentDevices();
    // Ports count from 1: with two devices present, port 2 reads index 1 and port 3 gives an empty
    // string.
    if (port < 1 || port > devices.size()) return {};
    return devices.at(port - 1);
}

CommControl::CommControl(QObject* parent)
    : QObject(parent), settings_(QStringLiteral("9600,N,8,1")) {
    // Each round decides for itself whether and when another one follows, so the timer must not
    // repeat on its own.
    receive_.setSingleShot(true);
    connect(&receive_, &QTimer::timeout, this, &CommControl::raiseReceive);
    connect(&port_, &QSerialPort::readyRead, this, &CommControl::port_readyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &CommControl::port_errorOccurred);
}

CommControl::~CommControl() {
    // Cut off before the port closes, so that no signal of the port runs a slot of an object being
    // destroyed.
    disconnect(&port_, nullptr, this, nullptr);
    port_.close();
}

void CommControl::SetCommPort(int16_t port) {
    if (port_.isOpen()) throw CommFailure(CommError::PortOpen);
    if (port < 1 || port > 255) throw CommFailure(CommError::PortInvalid);
    commPort_ = port;
}

// Checks the form only: 4 data bits or 1.5 stop bits are accepted here and refused by
// applySettings when the port opens.
void CommControl::SetSettings(const QString& settings) {
    if (port_.isOpen()) throw CommFailure(CommError::PortOpen);
    if (!ParseLineSettings(settings)) throw CommFailure(CommError::InvalidPropertyValue);
    settings_ = settings;
}

void CommControl::SetInputLen(int16_t length) {
    if (length < 0) throw CommFailure(CommError::InvalidPropertyValue);
    inputLen_ = length;
}

void CommControl::SetRThreshold(int16_t threshold) {
    if (threshold < 0) throw CommFailure(CommError::InvalidPropertyValue);
    rThreshold_ = threshold;
    // Bytes already taken can meet the new threshold without another one arriving: with 3 waiting,
    // going from 5 to 2 brings an event after RepeatInterval.
    if (receivePending()) receive_.start(RepeatInterval);
}

void CommControl::SetInputMode(InputModeConstants mode) {
    if (mode != comInputModeText && mode != comInputModeBinary)
        throw CommFailure(CommError::InvalidPropertyValue);
    inputMode_ = mode;
}

void CommControl::SetPortOpen(bool open) {
    if (open) {
        this->open();
    } else {
        // Bytes still in received_ are out of reach from here on: Input throws on a closed port,
        // and open() empties the buffer.
        receive_.stop();
        port_.close();
    }
}

QVariant CommControl::Input() {
    if (!port_.isOpen()) throw CommFailure(CommError::PortNotOpen);
    // Like the classic control's, a read takes what has come by now, not only what its event
    // offered.
    takeWaitingBytes();
    // Draining may just have found the device failed and closed the port; the bytes gathered are
    // still handed out by this call.
    QByteArray bytes;
    if (inputLen_ == 0) {
        bytes = std::exchange(received_, {});
    } else if (received_.size() >= inputLen_) {
        // With InputLen 4 and 10 bytes waiting, two reads take 4 each; the third finds 2, returns
        // an empty value and leaves them for later.
        bytes = received_.left(inputLen_);
        received_.remove(0, inputLen_);
    }
    if (inputMode_ == comInputModeBinary) return bytes;
    // Latin-1 maps each byte to the character of the same value, so the text is as long as the
    // data and no byte is lost.
    return QString::fromLatin1(bytes);
}

void CommControl::open() {
    if (port_.isOpen()) throw CommFailure(CommError::PortAlreadyOpen);
    const QString device = SerialDeviceForPort(commPort_);
    if (device.isEmpty())
        throw CommFailure(CommError::PortInvalid,
                          QStringLiteral("there is no serial device for COM%1").arg(commPort_));
    port_.setPortName(device);
    // Set before opening, so that Qt takes no more than one byte from the start.
    port_.setReadBufferSize(1);
    received_.clear();
    heldInPort_ = false;
    if (!port_.open(QIODevice::ReadOnly)) {
        const int number =
            port_.error() == QSerialPort::DeviceNotFoundError ? CommError::PortInvalid
            : port_.error() == QSerialPort::PermissionError   ? CommError::HardwareNotAvailable
                                                              : CommError::NoOpen;
        throw CommFailure(number, device + QStringLiteral(": ") + port_.errorString());
    }
    try {
        applySettings();
    } catch (...) {
        port_.close();
        throw;
    }
}

// Each setting is applied on its own, so that the error names the one the device refused;
// a port never stays open with settings other than those asked for.
void CommControl::applySettings() {
    // Dereferenced unchecked: settings_ starts as a valid text, and SetSettings lets no other in.
    const LineSettings settings = *ParseLineSettings(settings_);
    // Reads the port's current error text, so it must be called right after the setter that
    // failed.
    const auto refuse = [&](const QString& what) {
        return CommFailure(CommError::SetCommStateFailed,
                           QStringLiteral("%1 does not accept %2 (%3)")
                               .arg(port_.portName(), what, port_.errorString()));
    };
    if (!port_.setBaudRate(settings.baudRate))
        throw refuse(QStringLiteral("%1 baud").arg(settings.baudRate));
    // The pattern admits 4, but the enum starts at Data5, so the cast below would make a value it
    // does not have.
    if (settings.dataBits < QSerialPort::Data5)
        throw CommFailure(
            CommError::SetCommStateFailed,
            QStringLiteral("%1 data bits are not supported on this system").arg(settings.dataBits));
    if (!port_.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)))
        throw refuse(QStringLiteral("%1 data bits").arg(settings.dataBits));
    if (!port_.setParity(settings.parity)) throw refuse(QStringLiteral("the parity"));
    if (settings.stopBits == QSerialPort::OneAndHalfStop)
        throw CommFailure(CommError::SetCommStateFailed,
                          QStringLiteral("1.5 stop bits are not supported on this system"));
    if (!port_.setStopBits(settings.stopBits)) throw refuse(QStringLiteral("the stop bits"));
}

bool CommControl::receivePending() const {
    // A held byte is already counted in received_: with 4 bytes there and the port's own among
    // them, the sum must be 4, not 5.
    const qint64 inPort = heldInPort_ ? 0 : port_.bytesAvailable();
    return port_.isOpen() && rThreshold_ > 0 && received_.size() + inPort >= rThreshold_;
}

void CommControl::port_readyRead() {
    // A running timer is left alone, since starting it again would put off the round already due.
    if (!receive_.isActive()) receive_.start(LatencyTime);
}

bool CommControl::takeWaitingBytes() {
    const qsizetype before = received_.size();
    // The port's byte is copied, not read: held there, it keeps the port from watching the
    // device (a read that empties the port has it watch again).
    if (!heldInPort_ && port_.bytesAvailable() > 0) {
        // Taken first, because this byte arrived before those still in the device.
        received_ += port_.peek(1);
        heldInPort_ = true;
    }
    // A timeout of 0 makes poll return at once, so a quiet line never blocks the event loop.
    pollfd line{port_.handle(), POLLIN, 0};
    if (::poll(&line, 1, 0) > 0) {
        // Hung up (an unplugged adapter, a closed pseudo-terminal) once what it held is read.
        bool failed = line.revents & (POLLHUP | POLLERR | POLLNVAL);
        if (line.revents & POLLIN) {
            char chunk[4096];
            ssize_t n = 0;
            // A full chunk may have more behind it, so reading goes on until a short one: 5000
            // waiting bytes come as 4096 and 904. A read interrupted by a signal is repeated.
            do {
                n = ::read(line.fd, chunk, sizeof chunk);
                if (n > 0) received_.append(chunk, n);
            } while (n == sizeof chunk || (n < 0 && errno == EINTR));
            // After exactly 4096 bytes the next read can find nothing and report EAGAIN, which
            // means an empty device and not a failed one.
            failed = failed || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }
        if (failed) closeFailedDevice();
    }
    return received_.size() > before;
}

void CommControl::watchLine() {
    if (heldInPort_) {
        // Nothing is lost, as received_ has this byte already; left in place, it would keep the
        // one-byte buffer full and the device unwatched.
        port_.skip(1);
        heldInPort_ = false;
    }
    // Setting the size has an empty port watch the device again.
    port_.setReadBufferSize(1);
}

void CommControl::raiseReceive() {
    if (!port_.isOpen()) return;
    const bool flowing = takeWaitingBytes();
    // If draining closed the port, this is false and no event follows, even when the last bytes
    // would have met the threshold.
    if (receivePending()) {
        commEvent_ = comEvReceive;
        // Runs during the handler too, so that a handler waiting inside a nested event loop
        // still gets the receive events of the bytes that arrive meanwhile.
        receive_.start(RepeatInterval);
        // A handler may delete the control; after that no member may be touched.
        const QPointer<CommControl> alive(this);
        emit OnComm();
        if (!alive) return;
    }
    // The handler may have closed the port, read the bytes or changed the threshold, so the next
    // round is worked out afresh.
    if (port_.isOpen()) scheduleReceive(flowing);
}

void CommControl::scheduleReceive(bool flowing) {
    if (receivePending()) {
        receive_.start(RepeatInterval);
    } else if (flowing) {
        // With a threshold of 10 and 4 bytes just come, nothing is pending yet, but more are
        // likely, so the device stays unwatched for another round.
        receive_.start(LatencyTime);
    } else {
        // The repeat started before the event may still be running although the handler has read
        // everything.
        receive_.stop();
        watchLine();
    }
}

// Leaves received_ alone, because an Input call that came upon the failure still has to return its
// bytes.
void CommControl::closeFailedDevice() {
    receive_.stop();
    port_.close();
}

void CommControl::port_errorOccurred(QSerialPort::SerialPortError error) {
    // On a closed port, as when opening fails, there is nothing to close; open() reports that
    // error itself.
    if (!port_.isOpen()) return;
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) closeFailedDevice();
}

}  // namespace platform
