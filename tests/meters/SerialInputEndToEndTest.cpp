// The serial input, end to end with the real radio simulator: real frames from its
// pseudo-terminal for 20 s reach the meters, which count the energy they carry.
#include "SerialFixture.h"
#include "platform/Clock.h"
#include "support/NoValue.h"
#include "tests/fixtures/PtyPair.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

// The simulator plays two radios (100 W, and 500 W of real power at a power factor of 0.8) into
// a pseudo-terminal for 20 s; the meters read what it sends.
TEST(SerialInput, EndToEndWithTheRadioSimulator) {
    QProcess sim;
    sim.start(QStringLiteral(PELLUCOR_XBEE_SIM),
              {"--pty", "--meter", "1:100:1:120", "--meter", "2:500:0.8:120", "--duration", "20"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_FALSE(device.isEmpty());

    ScopedDosDevices devices;
    devices.Link(5, device);
    FakeHost host;
    auto fridge = host.AddMeter(1);
    auto heater = host.AddMeter(2);
    SerialInput input(host);
    input.OpenPort(PortOn(5));
    ASSERT_TRUE(input.commXBee.PortOpen());

    const int32_t startTick = platform::GetTickCount();
    int32_t firstTick[2] = {0, 0};
    const bool simulatorEnded = QTest::qWaitFor(
        [&] {
            if (!firstTick[0] && Received(*fridge)) firstTick[0] = platform::GetTickCount();
            if (!firstTick[1] && Received(*heater)) firstTick[1] = platform::GetTickCount();
            return sim.state() == QProcess::NotRunning;
        },
        30000);
    ASSERT_TRUE(simulatorEnded);
    const int32_t endTick = platform::GetTickCount();
    EXPECT_GT(endTick - startTick, 15000);
    EXPECT_TRUE(host.log.isEmpty()) << host.log.join('\n').toStdString();

    struct Expect {
        const clsKillAWatt& meter;
        double watts;
        int32_t since;
    };
    for (const Expect& e :
         {Expect{*fridge, 100, firstTick[0]}, Expect{*heater, 500, firstTick[1]}}) {
        EXPECT_NEAR(e.meter.Volts(), 120, 0.5);
        EXPECT_NEAR(e.meter.Watts(), e.watts, 0.5);
        // Energy from the first to the last frame, about 2 s before the end at the most.
        const double hours = (endTick - e.since) / 3600000.0;
        EXPECT_NEAR(e.meter.Usage(Today), e.watts * hours, e.watts * 2.5 / 3600.0);
    }
}
