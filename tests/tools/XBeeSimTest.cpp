/*
 * Runs the simulator program as a child process and judges its exit codes and the bytes it writes
 * to a serial line. One test reads those bytes from a terminal pair that the test owns, another
 * opens the simulator's own terminal through CommControl. Both gather the whole stream until the
 * process has ended, cut it into frames with CutFrames and only then check addresses and
 * checksums. The first of them also turns the samples back into power with Watts and compares it
 * with what the command line asked for.
 */
#include "platform/CommControl.h"
#include "tests/fixtures/PtyPair.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kSimulator = QStringLiteral(PELLUCOR_XBEE_SIM);

// The frames of a byte stream, cut by their start byte and length, with their checksums
// checked; bytes between frames are skipped.
struct WireFrame {
    QByteArray data;  // the frame data, the API identifier first
    bool checksumOk;
};

// A frame is the start byte, a two-byte length with the high byte first, the data and one checksum
// byte, so it takes length + 4 bytes. A frame with a wrong checksum is kept and marked, so that
// tests can count it.
std::vector<WireFrame> CutFrames(const QByteArray& stream) {
    std::vector<WireFrame> frames;
    qsizetype at = stream.indexOf(char(0x7E));
    while (at >= 0 && at + 3 <= stream.size()) {
        const int length = uint8_t(stream[at + 1]) * 256 + uint8_t(stream[at + 2]);
        // A frame cut off by the end of the stream is dropped, and the frames before it are still
        // returned.
        if (at + 4 + length > stream.size()) break;
        const QByteArray data = stream.mid(at + 3, length);
        // The sum starts with the checksum byte and wraps at 256; data 01 02 needs checksum FC, as
        // FC + 01 + 02 = FF.
        uint8_t sum = uint8_t(stream[at + 3 + length]);
        for (const char byte : data) sum = uint8_t(sum + uint8_t(byte));
        frames.push_back({data, sum == 0xFF});
        // The search goes on behind the checksum byte, so a 7E inside the data starts no frame.
        at = stream.indexOf(char(0x7E), at + 4 + length);
    }
    return frames;
}

// The data must hold at least three bytes. Bytes 0x12 and 0x34 give 18 * 256 + 52 = 4660, which is
// 0x1234.
int SourceAddress(const WireFrame& frame) {
    return uint8_t(frame.data[1]) * 256 + uint8_t(frame.data[2]);
}

// The power a meter with the default calibration reads from an A0+A4 frame of 19 samples.
double Watts(const WireFrame& frame, double nominalVoltage) {
    std::vector<int> a;
    std::vector<int> c;
    for (int i = 0; i < 19; ++i) {
        // Each sample takes four bytes, first a, then c, the high byte first. The last one starts
        // at 80 and ends at 83, so the data must hold 84 bytes; the caller asserts that size
        // first.
        const qsizetype p = 8 + 4 * i;
        a.push_back(uint8_t(frame.data[p]) * 256 + uint8_t(frame.data[p + 1]));
        c.push_back(uint8_t(frame.data[p + 2]) * 256 + uint8_t(frame.data[p + 3]));
    }
    // Halfway between the extremes is taken as the zero line of a, whatever offset the samples
    // ride on.
    const int mid =
        (*std::max_element(a.begin(), a.end()) + *std::min_element(a.begin(), a.end())) / 2;
    double sum = 0;
    // With 120 as the nominal voltage, an a of 100 above mid counts as 60, and a c of 653 as (653
    // - 498) / 15.5 = 10, which adds 600 to the sum.
    for (int i = 1; i < 18; ++i) sum += (a[i] - mid) * nominalVoltage / 200 * (c[i] - 498) / 15.5;
    return sum / 19;
}

TEST(XBeeSimulator, HelpExitsCleanly) {
    QProcess simulator;
    simulator.start(kSimulator, {QStringLiteral("--help")});
    ASSERT_TRUE(simulator.waitForFinished(10000));
    EXPECT_EQ(simulator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(simulator.exitCode(), 0);
    EXPECT_TRUE(simulator.readAllStandardOutput().contains("--meter"));

    // The same QProcess can start again because its first run has ended. This time the meter
    // argument must be refused, with exit code 2 and a message.
    simulator.start(kSimulator, {QStringLiteral("--pty"), QStringLiteral("--meter"),
                                 QStringLiteral("1:99999")});
    ASSERT_TRUE(simulator.waitForFinished(10000));
    EXPECT_EQ(simulator.exitCode(), 2);
    EXPECT_TRUE(simulator.readAllStandardError().contains("current input"));
}

TEST(XBeeSimulator, WritesFramesOfEveryMeterWithTheFaultsAsked) {
    PtyPair pty;
    QProcess simulator;
    simulator.start(
        kSimulator,
        {QStringLiteral("--device"), pty.SlavePath(), QStringLiteral("--meter"),
         QStringLiteral("1:100"), QStringLiteral("--meter"), QStringLiteral("0x1234:800:0.8:240"),
         QStringLiteral("--duration"), QStringLiteral("3"), QStringLiteral("--bad-checksum-every"),
         QStringLiteral("3"), QStringLiteral("--garbage-every"), QStringLiteral("2")});
    QByteArray stream;
    // The terminal is drained while the process runs, since its buffer is limited and a full one
    // could block the writer. The read after the loop fetches what came in just before the exit.
    while (simulator.state() != QProcess::NotRunning) {
        simulator.waitForFinished(100);
        stream += pty.Read(0);
    }
    stream += pty.Read(100);
    EXPECT_EQ(simulator.exitCode(), 0) << simulator.readAllStandardError().constData();

    // Meter 1 at 0 s and 2 s, meter 0x1234 at 1 s; the third frame with a bad checksum.
    const std::vector<WireFrame> frames = CutFrames(stream);
    ASSERT_EQ(frames.size(), 3u);
    const std::vector<int> addresses = {1, 0x1234, 1};
    const std::map<int, double> watts = {{1, 100}, {0x1234, 800}};
    const std::map<int, double> volts = {{1, 120}, {0x1234, 240}};
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const WireFrame& frame = frames[i];
        // This has to be an ASSERT: the lines below and Watts index into the data without checks
        // of their own.
        ASSERT_EQ(frame.data.size(), 8 + 19 * 4);
        EXPECT_EQ(uint8_t(frame.data[0]), 0x83);
        EXPECT_EQ(uint8_t(frame.data[5]), 19);
        EXPECT_EQ(frame.data.mid(6, 2), QByteArray::fromHex("2200"));
        EXPECT_EQ(frame.checksumOk, i != 2);
        const int address = SourceAddress(frame);
        EXPECT_EQ(address, addresses[i]);
        EXPECT_NEAR(Watts(frame, volts.at(address)), watts.at(address), 0.2);
    }
    // A whole frame takes 84 + 4 = 88 bytes, so only a stream longer than 264 bytes holds
    // something besides the three frames.
    EXPECT_GT(stream.size(), 3 * 88);  // the noise before the second frame
}

TEST(XBeeSimulator, OwnPseudoTerminalIsReadThroughTheCommControl) {
    QProcess simulator;
    simulator.start(kSimulator,
                    {QStringLiteral("--pty"), QStringLiteral("--meter"), QStringLiteral("5:60"),
                     QStringLiteral("--interval"), QStringLiteral("0.5"),
                     QStringLiteral("--duration"), QStringLiteral("3")});
    // The first line of output names the terminal, so nothing can be opened before it has arrived.
    ASSERT_TRUE(simulator.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/pts/"))) << device.toStdString();

    ScopedDosDevices dosDevices;
    dosDevices.Link(5, device);
    platform::CommControl comm;
    comm.SetCommPort(5);
    comm.SetRThreshold(1);
    comm.SetInputMode(platform::comInputModeBinary);
    QByteArray stream;
    // The handler is connected before the port opens, so that no event is missed.
    QObject::connect(&comm, &platform::CommControl::OnComm,
                     [&] { stream += comm.Input().toByteArray(); });
    comm.SetPortOpen(true);

    // Frames come until the simulator ends; its end closes the device under the control.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !comm.PortOpen(); }, 6000));
    // The event loop may already have noticed the exit, and waitForFinished returns false for a
    // process that is no longer running, so the state is asked first.
    ASSERT_TRUE(simulator.state() == QProcess::NotRunning || simulator.waitForFinished(2000));
    EXPECT_EQ(simulator.exitCode(), 0);
    const std::vector<WireFrame> frames = CutFrames(stream);
    ASSERT_GE(frames.size(), 3u);
    for (const WireFrame& frame : frames) {
        EXPECT_TRUE(frame.checksumOk);
        EXPECT_EQ(SourceAddress(frame), 5);
    }
}

}  // namespace
