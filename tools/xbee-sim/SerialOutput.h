#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

namespace xbeesim {

// The line a simulated radio writes to: a serial device (a tty, or one end of a
// pseudo-terminal) or a pseudo-terminal of its own. Bytes go out no faster than the line
// rate (baud / 10 bytes a second), in pieces of about 10 ms, as a receiver sees them arrive.
class SerialOutput {
public:
    // Opens the device raw at the baud rate (a file or pipe is written as it is).
    // Throws std::runtime_error when it cannot.
    static std::unique_ptr<SerialOutput> OpenDevice(const QString& path, int baud);
    // A new pseudo-terminal: the receiver opens DevicePath(). While nobody has it open, what
    // is sent is lost, as radio frames are when no receiver listens.
    static std::unique_ptr<SerialOutput> CreatePty(int baud);

    ~SerialOutput();
    SerialOutput(const SerialOutput&) = delete;
    SerialOutput& operator=(const SerialOutput&) = delete;

    const QString& DevicePath() const { return path_; }

    // Sends the bytes at the line rate; returns how many the line took (fewer when the
    // device's buffer is full or nobody listens on the pseudo-terminal).
    qsizetype Send(const QByteArray& bytes);

private:
    SerialOutput(int fd, QString path, bool pty, int baud);
    bool listening() const;

    int fd_;
    QString path_;
    bool pty_;
    double bytesPerSecond_;
    std::chrono::steady_clock::time_point lineFree_;
};

}  // namespace xbeesim
