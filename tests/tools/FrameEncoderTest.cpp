/*
 * Checks the simulator in two steps: the encoder that turns sample frames into bytes, and the
 * signal generator that fills such frames for a given load. Encoded frames are compared with
 * complete byte strings. Generated frames are read back by ReadLikeAMeter, which does a meter's
 * arithmetic, and the result must match the load that went in. Input that cannot be represented
 * must throw std::invalid_argument.
 */
#include "tools/xbee-sim/FrameEncoder.h"
#include "tools/xbee-sim/KillAWattSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace xbeesim;

namespace {

TEST(FrameEncoder, EncodesIOSampleFramesByteForByte) {
    // Mask 0x02AA has digital bits 1, 3, 5 and 7 and analog bit 9, so the sample is a digital word
    // followed by one analog word. The length 0x0c counts the 12 bytes from 83 to ff. These add up
    // to 0x302, and the checksum is 0xff minus the low byte: 0xff - 0x02 = 0xfd.
    const IOSampleFrame digitalAndA0{0x0001, 0x28, 0x00, 0x02AA, {{0x00AA, {255}}}};
    EXPECT_EQ(EncodeIOSampleFrame(digitalAndA0).toHex(' '),
              QByteArray("7e 00 0c 83 00 01 28 00 01 02 aa 00 aa 00 ff fd"));

    // Mask 0x0E58 holds three analog bits, 9 to 11, so three 16-bit values follow the digital
    // word, high byte first: 0x154 is sent as 01 54.
    const IOSampleFrame threeAnalog{0x1234, 0x1B, 0x00, 0x0E58, {{0x0018, {0x46, 0x154, 0x20A}}}};
    EXPECT_EQ(EncodeIOSampleFrame(threeAnalog).toHex(' '),
              QByteArray("7e 00 10 83 12 34 1b 00 01 0e 58 00 18 00 46 01 54 02 0a f5"));

    // Without a digital line in the mask, a sample is its analog values alone.
    const IOSampleFrame analogOnly{0x0001, 0x2C, 0x00, kAnalogA0 | kAnalogA4, {{0, {512, 498}}}};
    // The mask 22 00 is followed directly by 512 as 02 00 and 498 as 01 f2.
    EXPECT_EQ(EncodeIOSampleFrame(analogOnly).toHex(' '),
              QByteArray("7e 00 0c 83 00 01 2c 00 01 22 00 02 00 01 f2 37"));
}

TEST(FrameEncoder, RefusesFramesThatCannotBeSent) {
    const IOSample a0{0, {512}};
    const std::vector<IOSampleFrame> bad = {
        {1, 0, 0, kAnalogA0, {}},                              // no sample
        {1, 0, 0, kAnalogA0, std::vector<IOSample>(256, a0)},  // more than 255
        {1, 0, 0, kAnalogA0 | kAnalogA4, {a0}},                // A4 value missing
        {1, 0, 0, 0x8000 | kAnalogA0, {a0}},                   // bit 15
    };
    for (const IOSampleFrame& frame : bad)
        EXPECT_THROW(EncodeIOSampleFrame(frame), std::invalid_argument);
    // The length field has 16 bits, so 0x10000 bytes are one more than it can express.
    EXPECT_THROW(EncodeApiFrame(QByteArray(0x10000, 'x')), std::invalid_argument);
}

// What a meter with the default calibration reads from one packet: volts from the span of
// A0, watts from the products of samples 2..n-1 divided by n.
struct Reading {
    double volts;
    double watts;
};

Reading ReadLikeAMeter(const IOSampleFrame& frame, double nominalVoltage) {
    const double voltsPerCount = nominalVoltage / 200;
    std::vector<int> a;
    std::vector<int> c;
    for (const IOSample& sample : frame.samples) {
        a.push_back(sample.analog.at(0));
        c.push_back(sample.analog.at(1));
    }
    const int max = *std::max_element(a.begin(), a.end());
    const int min = *std::min_element(a.begin(), a.end());
    const int mid = (max + min) / 2;
    const size_t n = a.size();
    double watts = 0;
    // The first and last samples are left out of the sum but still counted in n, so a plain
    // average of the products would give another result.
    for (size_t i = 1; i + 1 < n; ++i) watts += (a[i] - mid) * voltsPerCount * (c[i] - 498) / 15.5;
    return {(max - min) * voltsPerCount / 2.82842712474619, std::max(watts / double(n), 0.0)};
}

TEST(KillAWattSignal, MeterWithDefaultCalibrationReadsTheLoad) {
    const std::vector<MeterLoad> loads = {
        {1, 0, 1, 120},     {1, 0.5, 1, 120},     {1, 7, 1, 120},      {1, 60, 1, 120},
        {1, 100, 0.8, 120}, {1, 1500, 1, 120},    {1, 1200, 0.5, 120}, {1, 2400, 1, 120},
        {1, 40, 0.3, 230},  {1, 3000, 0.95, 240},
    };
    for (const MeterLoad& load : loads) {
        SCOPED_TRACE(testing::Message() << load.watts << " W, pf " << load.powerFactor << ", "
                                        << load.nominalVoltage << " V");
        const IOSampleFrame frame = KillAWattFrame(load, 40);
        ASSERT_EQ(frame.samples.size(), size_t(kSamplesPerFrame));
        EXPECT_EQ(frame.channelMask, kAnalogA0 | kAnalogA4);
        for (const IOSample& sample : frame.samples) {
            // 1023 is the largest value a 10-bit converter can deliver.
            EXPECT_LE(sample.analog[0], 1023);
            EXPECT_LE(sample.analog[1], 1023);
        }
        const Reading reading = ReadLikeAMeter(frame, load.nominalVoltage);
        EXPECT_NEAR(reading.volts, load.nominalVoltage, load.nominalVoltage * 0.001);
        // The tolerance follows the voltage: 0.06 W at 120 V, tight enough to tell the 0.5 W load
        // from none.
        EXPECT_NEAR(reading.watts, load.watts, load.nominalVoltage / 2000);
    }
}

TEST(KillAWattSignal, FrameWithoutCurrentAndLoadsOutOfRange) {
    const IOSampleFrame frame = KillAWattFrame({7, 100, 1, 120}, 40, false);
    EXPECT_EQ(frame.channelMask, kAnalogA0);
    EXPECT_EQ(frame.samples.front().analog.size(), 1u);

    // 2600 W at 120 V would draw about 21.7 A, whereas the accepted loads above reach 20 A. The
    // others are a negative load, power factors of 0 and 1.1, and a voltage of zero.
    for (const MeterLoad& load : std::vector<MeterLoad>{{1, 2600, 1, 120},
                                                        {1, -1, 1, 120},
                                                        {1, 100, 0, 120},
                                                        {1, 100, 1.1, 120},
                                                        {1, 100, 1, 0}})
        EXPECT_THROW(KillAWattFrame(load, 40), std::invalid_argument) << load.watts;
}

}  // namespace
