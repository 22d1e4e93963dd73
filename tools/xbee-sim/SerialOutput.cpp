/*
 * Writes bytes to a serial device or to the master end of a new pseudo-terminal, no faster than a
 * real line would carry them. The two factories open and configure a descriptor and pass it to the
 * private constructor; from then on the object owns it and closes it. Send keeps the time at which
 * the line is free again, so pacing carries over from one call to the next.
 */
#include "SerialOutput.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace xbeesim {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it has to be called directly after the failed call. The text is complete when
// the exception is thrown, and a later close cannot alter it.
std::runtime_error SystemFailure(const QString& what) {
    return std::runtime_error(what.toStdString() + ": " + std::strerror(errno));
}

speed_t Speed(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
    }
    throw std::runtime_error("unsupported baud rate " + std::to_string(baud));
}

void MakeRaw(int fd, int baud, const QString& name) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) throw SystemFailure(name);
    cfmakeraw(&tio);
    cfsetspeed(&tio, Speed(baud));
    if (tcsetattr(fd, TCSANOW, &tio) != 0) throw SystemFailure(name);
}

}  // namespace

std::unique_ptr<SerialOutput> SerialOutput::OpenDevice(const QString& path, int baud) {
    // O_NONBLOCK makes a write to a full buffer return instead of stalling, and O_NOCTTY keeps the
    // device from becoming the controlling terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw SystemFailure(path);
    try {
        // Files and pipes skip this step, so the list of supported rates does not apply to them.
        if (isatty(fd)) MakeRaw(fd, baud, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return std::unique_ptr<SerialOutput>(new SerialOutput(fd, path, false, baud));
}

std::unique_ptr<SerialOutput> SerialOutput::CreatePty(int baud) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw SystemFailure(QStringLiteral("openpty"));
    const QString path = QString::fromLocal8Bit(name);
    try {
        MakeRaw(master, baud, path);
        MakeRaw(slave, baud, path);
    } catch (...) {
        ::close(master);
        ::close(slave);
        throw;
    }
    // Our own slave end is closed again, so that the master reports whether a receiver has
    // the device open.
    ::close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<SerialOutput>(new SerialOutput(master, path, true, baud));
}

SerialOutput::SerialOutput(int fd, QString path, bool pty, int baud)
    : fd_(fd),
      path_(std::move(path)),
      pty_(pty),
      bytesPerSecond_(baud / 10.0),
      lineFree_(Clock::now()) {}

SerialOutput::~SerialOutput() {
    ::close(fd_);
}

bool SerialOutput::listening() const {
    if (!pty_) return true;
    pollfd pfd{fd_, POLLOUT, 0};
    // A zero timeout only looks at the present state; the master reports POLLHUP while the slave
    // end is closed.
    return poll(&pfd, 1, 0) >= 0 && !(pfd.revents & POLLHUP);
}

qsizetype SerialOutput::Send(const QByteArray& bytes) {
    // At 9600 baud that is 960 bytes a second and 9 bytes a piece; the minimum of 1 keeps slow
    // rates moving.
    const qsizetype piece = std::max<qsizetype>(1, qsizetype(bytesPerSecond_ / 100));
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        std::this_thread::sleep_until(lineFree_);
        if (!listening()) return sent;
        const qsizetype size = std::min(piece, bytes.size() - sent);
        const ssize_t n = ::write(fd_, bytes.constData() + sent, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return sent;  // the device's buffer is full: the rest is lost
        sent += n;
        const auto duration = std::chrono::duration<double>(double(n) / bytesPerSecond_);
        // Counted from now, so time spent idle earns no burst later. Nine bytes at 960 a second
        // block the line for about 9.4 ms.
        lineFree_ = std::max(lineFree_, Clock::now()) +
                    std::chrono::duration_cast<Clock::duration>(duration);
    }
    return sent;
}

}  // namespace xbeesim
