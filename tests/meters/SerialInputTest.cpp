#include "FrameBuilder.h"
#include "SerialFixture.h"
#include "meters/SerialInput.h"
#include "platform/OleDate.h"
#include "support/NoValue.h"
#include "tests/fixtures/PtyPair.h"
#include "tests/fixtures/ScopedClock.h"
#include "tools/xbee-sim/KillAWattSignal.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QByteArray kFrame1 = IOSampleFrame(1, {612, 412, 612, 412}, {529, 467, 529, 467});
const QByteArray kFrame2 = IOSampleFrame(2, {612, 412, 612, 412}, {529, 467, 529, 467});

// A serial input on port 7, linked to a fresh pseudo-terminal.
struct Line {
    PtyPair pty;
    ScopedDosDevices devices;
    FakeHost host;
    SerialInput input{host};

    Line() {
        devices.Link(7, pty.SlavePath());
        input.OpenPort(PortOn(7));
    }

    // Waits for a read to leave a picture for the "COMM" panel, showing it as the tick does.
    bool WaitForPicture() {
        return QTest::qWaitFor(
            [&] {
                input.ShowCommPicture();
                return !host.pictures.isEmpty();
            },
            2000);
    }

    // Writes the bytes while Busy, as the radio does while the tick waits on a server: the
    // port takes them off the line meanwhile and keeps them. Once they all wait there, Busy
    // ends. Returns the frames that the first read after it dispatched (one per meter
    // processing), or -1 when the bytes did not all wait in the port or nothing was read.
    int ReadHeldBack(const QByteArray& bytes) {
        host.busy = true;
        const int before = host.busySets;
        constexpr qsizetype kWrite = 4096;  // a piece at a time: the line never fills up
        for (qsizetype at = 0; at < bytes.size(); at += kWrite) {
            pty.Write(bytes.mid(at, kWrite));
            QTest::qWait(1);
        }
        // The port takes what waits on the line at each of its receive events, and the line
        // may still pass on a last piece after one: everything waits in the port once the
        // line has stayed empty over a few of them.
        QElapsedTimer empty;
        const bool taken = QTest::qWaitFor(
            [&] {
                if (pty.Unread() != 0)
                    empty.invalidate();
                else if (!empty.isValid())
                    empty.start();
                return empty.isValid() &&
                       empty.elapsed() > 3 * platform::CommControl::RepeatInterval;
            },
            5000);
        if (!taken) return -1;
        if (host.busySets != before) return -1;
        int dispatched = -1;
        // Connected after the serial input, so it sees what each receive event's read did.
        const QMetaObject::Connection watch =
            QObject::connect(&input.commXBee, &platform::CommControl::OnComm, [&] {
                if (dispatched < 0 && host.busySets != before) dispatched = host.busySets - before;
            });
        host.busy = false;
        const bool read = QTest::qWaitFor([&] { return dispatched >= 0; }, 5000);
        QObject::disconnect(watch);
        return read ? dispatched : -1;
    }
};

// The line rate in bytes a second: a start bit, 8 data bits and a stop bit for each byte.
constexpr int kBytesPerSecond = 9600 / 10;
constexpr int kTenMeters = 10;
// The step of the test clock on every read of it: the parser reads it once for each frame it
// completes.
constexpr int64_t kStepPerFrame = 1000;

double Morning() {
    return platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 0, 0);
}

// Ten meters at addresses 1..10 that draw 100 W, 200 W, ... 1000 W, and their radios' frames
// as the simulator builds them. Frame i of a stream comes from meter i % 10.
class TenMeters {
public:
    explicit TenMeters(FakeHost& host) {
        for (int m = 0; m < kTenMeters; ++m) {
            const auto address = static_cast<uint16_t>(m + 1);
            meters_.push_back(host.AddMeter(static_cast<int16_t>(address)));
            frames_.push_back(xbeesim::EncodeIOSampleFrame(
                xbeesim::KillAWattFrame({address, 100.0 * (m + 1)}, 40)));
        }
    }

    qsizetype FrameSize() const { return frames_[0].size(); }

    QByteArray Stream(int count) const {
        QByteArray stream;
        stream.reserve(count * FrameSize());
        for (int i = 0; i < count; ++i) stream += frames_[static_cast<size_t>(i % kTenMeters)];
        return stream;
    }

    // Every one of the stream's first Count frames reached its meter, in order. With the
    // test clock stepping kStepPerFrame for each frame, a meter's energy spans the frames
    // from its first to its last, so a frame lost, or one accounted out of order, leaves
    // some meter's energy short.
    void ExpectEveryFrame(int count) const {
        for (int m = 0; m < kTenMeters; ++m) {
            const clsKillAWatt& meter = *meters_[static_cast<size_t>(m)];
            const int frames = (count - m + kTenMeters - 1) / kTenMeters;
            ASSERT_TRUE(Received(meter)) << "meter " << m + 1;
            EXPECT_NEAR(meter.Watts(), 100.0 * (m + 1), 0.5) << "meter " << m + 1;
            const double hours = (frames - 1) * kTenMeters * kStepPerFrame / 3'600'000.0;
            EXPECT_NEAR(meter.Usage(Today), meter.Watts() * hours, 1e-9) << "meter " << m + 1;
        }
    }

private:
    std::vector<std::shared_ptr<clsKillAWatt>> meters_;
    std::vector<QByteArray> frames_;
};

}  // namespace

TEST(SerialInput, FrameInTwoHalvesIsProcessedOnce) {
    Line line;
    ASSERT_TRUE(line.input.commXBee.PortOpen());
    auto meter = line.host.AddMeter(1);
    line.pty.Write(kFrame1.left(7));
    ASSERT_TRUE(line.WaitForPicture());
    EXPECT_EQ(line.host.pictures, QStringList{"KILLAWATTRECEIVING"});
    EXPECT_FALSE(Received(*meter));
    line.pty.WriteLater(kFrame1.mid(7), 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Received(*meter); }, 2000));
    line.input.ShowCommPicture();
    EXPECT_EQ(line.host.pictures.last(), "KILLAWATT");
    EXPECT_NEAR(meter->Watts(), 60, 1e-9);
    QTest::qWait(150);
    EXPECT_EQ(line.host.busySets, 1);  // one ProcessPacket
    EXPECT_FALSE(line.host.busy);
}

TEST(SerialInput, BytesHeldBackWhileBusyAreReadAfterwards) {
    Line line;
    auto meter = line.host.AddMeter(1);
    line.host.busy = true;
    line.pty.Write(kFrame1);
    QTest::qWait(200);
    EXPECT_FALSE(Received(*meter));
    EXPECT_TRUE(line.host.pictures.isEmpty());
    line.host.busy = false;  // nothing more is written
    EXPECT_TRUE(QTest::qWaitFor([&] { return Received(*meter); }, 2000));
}

TEST(SerialInput, EveryFrameOfOneReadReachesItsMeters) {
    Line line;
    auto one = line.host.AddMeter(1);
    auto two = line.host.AddMeter(2);
    auto alsoTwo = line.host.AddMeter(2);
    line.host.busy = true;  // the frames pile up as they do while the tick runs
    line.pty.Write(kFrame1 + kFrame2);
    QTest::qWait(100);
    line.host.busy = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Received(*two); }, 2000));
    EXPECT_TRUE(Received(*one));
    EXPECT_TRUE(Received(*alsoTwo));
    // The panel is switched when the tick shows it, once for the whole read.
    EXPECT_TRUE(line.host.pictures.isEmpty());
    line.input.ShowCommPicture();
    line.input.ShowCommPicture();
    EXPECT_EQ(line.host.pictures, QStringList{"KILLAWATT"});
}

// A minute of ten meters' frames at the line rate, held in the port while the tick waits (as
// on a server that never answers), makes one read of more than one parser call takes.
TEST(SerialInput, AMinuteOfFramesHeldBackIsReadWhole) {
    ScopedClock clock(Morning(), 100000);
    clock.SetStepPerRead(kStepPerFrame);
    Line line;
    const TenMeters meters(line.host);
    const int count = static_cast<int>(60 * kBytesPerSecond / meters.FrameSize());
    const QByteArray minute = meters.Stream(count);
    ASSERT_GT(minute.size(), clsXBee::kMaxChunkBytes);
    EXPECT_EQ(line.ReadHeldBack(minute), count);
    meters.ExpectEveryFrame(count);
    EXPECT_TRUE(line.host.log.isEmpty()) << line.host.log.join('\n').toStdString();
}

// Reads of the parser's limit, one byte more, and three times the limit and one byte, each
// ending with a whole frame; every limit inside a read cuts a frame (the padding before the
// first frame is skipped as noise).
TEST(SerialInput, ReadsAroundTheParsersLimitLoseNoFrame) {
    constexpr qsizetype kLimit = clsXBee::kMaxChunkBytes;
    for (const qsizetype size : {kLimit, kLimit + 1, 3 * kLimit + 1}) {
        ScopedClock clock(Morning(), 100000);
        clock.SetStepPerRead(kStepPerFrame);
        Line line;
        const TenMeters meters(line.host);
        const int count = static_cast<int>(size / meters.FrameSize());
        const qsizetype padding = size % meters.FrameSize();
        for (qsizetype limit = kLimit; limit < size; limit += kLimit)
            ASSERT_NE((limit - padding) % meters.FrameSize(), 0) << size;
        EXPECT_EQ(line.ReadHeldBack(QByteArray(padding, '\0') + meters.Stream(count)), count)
            << size;
        meters.ExpectEveryFrame(count);
        EXPECT_TRUE(line.host.log.isEmpty()) << size;
    }
}

TEST(SerialInput, BadChecksumAndGarbageLoseOnlyThatFrame) {
    Line line;
    auto one = line.host.AddMeter(1);
    auto two = line.host.AddMeter(2);
    QByteArray bad = kFrame1;
    bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 0x5A);
    line.pty.Write(bad + QByteArray("\x01\x02garbage\x00\x13", 11) + kFrame2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Received(*two); }, 2000));
    EXPECT_FALSE(Received(*one));
    EXPECT_TRUE(line.host.log.isEmpty());
}

TEST(SerialInput, OpenFailuresLeaveThePortClosedAndLogNothing) {
    PtyPair pty;
    ScopedDosDevices devices;
    devices.Link(7, pty.SlavePath());
    devices.Link(8, QStringLiteral("/dev/pellucor-no-such-device"));
    struct Case {
        const char* what;
        PortSettings settings;
    };
    const PortSettings missing = PortOn(8);
    PortSettings badParity = PortOn(7);
    badParity.Parity = "X";
    PortSettings fourBits = PortOn(7);
    fourBits.DataBits = "4";
    PortSettings demo = PortOn(7);
    demo.DemoMode = true;
    for (const Case& c : {Case{"missing device", missing}, Case{"bad parity", badParity},
                          Case{"four data bits", fourBits}, Case{"demo mode", demo}}) {
        FakeHost host;
        SerialInput input(host);
        input.OpenPort(c.settings);
        EXPECT_FALSE(input.commXBee.PortOpen()) << c.what;
        EXPECT_TRUE(host.log.isEmpty()) << c.what;
    }
    // The same device opened twice: the second stays closed.
    FakeHost host;
    SerialInput first(host), second(host);
    first.OpenPort(PortOn(7));
    second.OpenPort(PortOn(7));
    EXPECT_TRUE(first.commXBee.PortOpen());
    EXPECT_FALSE(second.commXBee.PortOpen());
    EXPECT_TRUE(host.log.isEmpty());
    // Closing refreshes the window, also when the port was closed already.
    first.ClosePort();
    second.ClosePort();
    EXPECT_FALSE(first.commXBee.PortOpen());
    EXPECT_EQ(host.refreshes, 2);
}

TEST(SerialInput, AFrameThatFailsIsLoggedAndTheReadGoesOn) {
    Line line;
    auto failing = line.host.AddMeter(1);
    auto after = line.host.AddMeter(1);
    auto two = line.host.AddMeter(2);
    // Voltage samples whose span does not fit a 16-bit sum: the meter's processing overflows.
    const QByteArray overflowing = IOSampleFrame(1, {32767, 1000, 32767}, {498, 498, 498});
    line.pty.Write(overflowing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line.host.log.isEmpty(); }, 2000));
    QTest::qWait(100);
    ASSERT_EQ(line.host.log.size(), 1);
    EXPECT_TRUE(line.host.log[0].startsWith("Communications Error - "))
        << line.host.log[0].toStdString();
    EXPECT_FALSE(line.host.busy);
    EXPECT_FALSE(Received(*after));  // the meters after the failing one get nothing of it

    // In one read with other frames, the failing frame costs only itself.
    line.host.busy = true;
    line.pty.Write(overflowing + kFrame2 + kFrame1);
    QTest::qWait(100);
    line.host.busy = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Received(*after); }, 2000));
    EXPECT_TRUE(Received(*two));
    EXPECT_EQ(line.host.log.size(), 2);
    EXPECT_NEAR(after->Watts(), 60, 1e-9);
}

// An adapter that is unplugged and comes back: the line hangs up, the port closes, and the
// tick opens it again on the device linked under the same number.
TEST(SerialInput, APortWhoseDeviceFailedIsOpenedAgain) {
    ScopedClock clock(platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 0, 0), 100000);
    Line line;
    auto meter = line.host.AddMeter(1);
    line.pty.Write(kFrame1.left(20));  // a frame that the failure cuts off
    ASSERT_TRUE(line.WaitForPicture());
    line.pty.CloseMaster();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line.input.commXBee.PortOpen(); }, 2000));

    PtyPair replugged;
    line.devices.Link(7, replugged.SlavePath());
    const auto tick = [&](int64_t milliseconds) {
        clock.Advance(milliseconds);
        line.input.ReopenFailedPort(clock.tick(), PortOn(7));
        return line.input.commXBee.PortOpen();
    };
    EXPECT_FALSE(tick(1000));  // the first tick that finds it closed starts the count
    EXPECT_FALSE(tick(9000));
    ASSERT_TRUE(tick(1000));
    EXPECT_TRUE(line.host.log.isEmpty());

    // Reception goes on as after start-up: no piece of the cut-off frame is left over.
    replugged.Write(kFrame1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Received(*meter); }, 2000));
    clock.Advance(2000);
    replugged.Write(kFrame1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return meter->Usage(Today) > 0; }, 2000));
    EXPECT_NEAR(meter->Usage(Today), 60 * 2 / 3600.0, 1e-12);

    // Closed by the program, the port stays closed.
    line.input.ClosePort();
    EXPECT_FALSE(tick(1000));
    EXPECT_FALSE(tick(10000));
    EXPECT_FALSE(tick(10000));
}

// A port that only its device kept from opening at start-up (not linked yet, linked to an
// adapter not plugged in, held by another program) opens at the first try ReopenInterval
// after the first tick found it closed, once the device is there. One that demo mode or
// refused settings keep closed is never tried: only the options change those.
TEST(SerialInput, APortThatDidNotOpenIsTriedAgainWhileOnlyItsDeviceKeepsItClosed) {
    ScopedClock clock(Morning(), 100000);
    PortSettings demo = PortOn(7);
    demo.DemoMode = true;
    PortSettings badParity = PortOn(7);
    badParity.Parity = "X";
    PortSettings fourBits = PortOn(7);
    fourBits.DataBits = "4";
    enum class AtStart { LinkedToNothing, NotLinked, HeldByAnother, Linked };
    struct Case {
        const char* what;
        PortSettings settings;
        AtStart start;
        bool retried;
    };
    const Case cases[] = {
        {"linked to a device that is not there", PortOn(7), AtStart::LinkedToNothing, true},
        {"no link and no device of that number", PortOn(200), AtStart::NotLinked, true},
        {"held by another program", PortOn(7), AtStart::HeldByAnother, true},
        {"demo mode", demo, AtStart::Linked, false},
        {"a parity the control refuses", badParity, AtStart::Linked, false},
        {"data bits the system refuses", fourBits, AtStart::Linked, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int16_t port = c.settings.PortNum;
        PtyPair pty;
        ScopedDosDevices devices;
        platform::CommControl other;
        if (c.start == AtStart::LinkedToNothing)
            devices.Link(port, QStringLiteral("/dev/pellucor-no-such-device"));
        if (c.start == AtStart::HeldByAnother || c.start == AtStart::Linked)
            devices.Link(port, pty.SlavePath());
        if (c.start == AtStart::HeldByAnother) {
            other.SetCommPort(port);
            other.SetPortOpen(true);
        }
        FakeHost host;
        SerialInput input(host);
        input.OpenPort(c.settings);
        ASSERT_FALSE(input.commXBee.PortOpen());

        // The device comes: linked, plugged in, let go by the other program.
        devices.Link(port, pty.SlavePath());
        other.SetPortOpen(false);
        const auto tick = [&](int64_t milliseconds) {
            clock.Advance(milliseconds);
            input.ReopenFailedPort(clock.tick(), c.settings);
            return input.commXBee.PortOpen();
        };
        EXPECT_FALSE(tick(1000));  // the first tick that finds it closed starts the count
        EXPECT_FALSE(tick(9000));
        EXPECT_EQ(tick(1000), c.retried);
        EXPECT_EQ(tick(10000), c.retried);
        EXPECT_TRUE(host.log.isEmpty());
    }
}

TEST(SerialInput, UpdateTotalKillAWatt) {
    const double now = platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 0, 0);
    ScopedClock clock(now, 100000);
    FakeHost host;
    SerialInput input(host);
    clsKillAWatt total;

    input.UpdateTotalKillAWatt(total, now, 100000);
    EXPECT_EQ(total.Volts(), NoValue);
    EXPECT_EQ(total.Amps(), NoValue);
    EXPECT_EQ(total.Watts(), 0);
    EXPECT_EQ(total.Timestamp(), now);

    host.AddMeter(1)->AddSample(120, 0.5, 100, now, 1);
    auto generator = host.AddMeter(2);
    generator->SetChannelType(1);
    generator->AddSample(122, 0.3, 30, now, 1);
    host.AddMeter(3)->AddSample(200, 9, 900, now - platform::TimeSerial(0, 0, 6), 1);  // stale
    clock.Advance(1000);
    input.UpdateTotalKillAWatt(total, clock.now(), clock.tick());
    EXPECT_EQ(total.Watts(), 70);
    EXPECT_EQ(total.Volts(), 121);
    EXPECT_DOUBLE_EQ(total.Amps(), 0.4);
    EXPECT_EQ(total.Timestamp(), clock.now());
    // Receiving is judged at the tick's time, not by another read of the clock.
    input.UpdateTotalKillAWatt(total, now + platform::TimeSerial(0, 0, 5), clock.tick() + 4000);
    EXPECT_EQ(total.Watts(), 0);
    EXPECT_EQ(total.Volts(), NoValue);
}

TEST(SerialInput, TotalOfGeneratorsAndMissingReadings) {
    const double now = platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 0, 0);
    struct Reading {
        int32_t channelType;
        double volts, amps, watts;
    };
    const struct {
        const char* what;
        std::vector<Reading> meters;
        double watts, volts, amps;
    } cases[] = {
        {"every channel type but 0 is a generator",
         {{0, 120, 0.5, 100}, {2, 122, 0.3, 30}, {1, 121, 0.4, 20}},
         50,
         121,
         0.4},
        {"no-value amps are left out of the mean",
         {{0, 120, 0.5, 100}, {0, 122, NoValue, 50}},
         150,
         121,
         0.5},
        {"no-value volts are left out of the mean",
         {{0, NoValue, 0.2, 10}, {0, 120, 0.4, 20}},
         30,
         120,
         0.3},
    };
    for (const auto& c : cases) {
        FakeHost host;
        SerialInput input(host);
        for (const Reading& r : c.meters) {
            auto meter = host.AddMeter(1);
            meter->SetChannelType(r.channelType);
            meter->AddSample(r.volts, r.amps, r.watts, now, 1);
        }
        clsKillAWatt total;
        input.UpdateTotalKillAWatt(total, now + platform::TimeSerial(0, 0, 1), 1000);
        EXPECT_DOUBLE_EQ(total.Watts(), c.watts) << c.what;
        EXPECT_DOUBLE_EQ(total.Volts(), c.volts) << c.what;
        EXPECT_DOUBLE_EQ(total.Amps(), c.amps) << c.what;
    }
}
