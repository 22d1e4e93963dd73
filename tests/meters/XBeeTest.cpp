#include "FrameBuilder.h"
#include "meters/clsXBee.h"
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "tests/fixtures/ScopedClock.h"

#include <gtest/gtest.h>

namespace {
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

const QByteArray kExample = Hex("7E 00 0C 83 00 01 2C 00 01 22 00 02 00 01 F2 37");

void ExpectExampleFields(const clsXBee& x) {
    EXPECT_EQ(x.SourceAddress(), 1);
    EXPECT_EQ(x.RSSI(), 44);
    EXPECT_EQ(x.SampleCount(), 1);
    EXPECT_EQ(x.AnalogSample(1, 1), 512);
    EXPECT_EQ(x.AnalogSample(1, 5), 498);
    for (int16_t c : {2, 3, 4, 6}) EXPECT_EQ(x.AnalogSample(1, c), -1);
    for (int16_t line = 1; line <= 9; ++line)
        EXPECT_TRUE(x.DigitalSample(1, line));  // not carried: -2
}
}  // namespace

TEST(XBee, WorkedExampleDecodes) {
    ScopedClock clock(platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 15, 0), 123456);
    clsXBee x;
    EXPECT_TRUE(x.ParseBytes(kExample));
    EXPECT_TRUE(x.FrameComplete());
    EXPECT_EQ(x.ApiIdentifier(), 0x83);
    ExpectExampleFields(x);
    EXPECT_FALSE(x.OptionBit0());
    EXPECT_EQ(x.ReceivedTime(), clock.now());
    EXPECT_EQ(x.ReceivedTick(), 123456);
}

TEST(XBee, FramesFromIndependentEncoders) {
    clsXBee x;
    ASSERT_TRUE(x.ParseBytes(Hex("7E 00 0C 83 00 01 28 00 01 02 AA 00 AA 00 FF FD")));
    ASSERT_TRUE(x.FrameComplete());
    EXPECT_EQ(x.SourceAddress(), 1);
    EXPECT_EQ(x.RSSI(), 0x28);
    EXPECT_EQ(x.AnalogSample(1, 1), 255);
    // Mask 0x02AA carries D1, D3, D5, D7; the word 0x00AA has exactly those bits set.
    // Set bits and lines not carried both read true.
    for (int16_t line = 1; line <= 9; ++line) EXPECT_TRUE(x.DigitalSample(1, line)) << line;

    ASSERT_TRUE(x.ParseBytes(Hex("7E 00 10 83 12 34 1B 00 01 0E 58 00 18 00 46 01 54 02 0A F5")));
    ASSERT_TRUE(x.FrameComplete());
    EXPECT_EQ(x.SourceAddress(), 0x1234);
    EXPECT_EQ(x.RSSI(), 0x1B);
    EXPECT_EQ(x.AnalogSample(1, 1), 0x046);
    EXPECT_EQ(x.AnalogSample(1, 2), 0x154);
    EXPECT_EQ(x.AnalogSample(1, 3), 0x20A);
    EXPECT_EQ(x.AnalogSample(1, 4), -1);
    // Mask 0x0E58 carries D3, D4 and D6; the word 0x0018 sets D3 and D4 only.
    EXPECT_TRUE(x.DigitalSample(1, 4));
    EXPECT_TRUE(x.DigitalSample(1, 5));
    EXPECT_FALSE(x.DigitalSample(1, 7));
    EXPECT_TRUE(x.DigitalSample(1, 1));  // D0 not carried
}

TEST(XBee, StreamBoundaries) {
    clsXBee x;
    EXPECT_TRUE(x.ParseBytes(QByteArray(520, '\0')));
    EXPECT_FALSE(x.FrameComplete());
    EXPECT_TRUE(x.ParseBytes(QByteArray(520, '\0') + kExample));
    EXPECT_TRUE(x.FrameComplete());

    // Split after the second length byte and after a data byte: complete in the later call only.
    for (const int cut : {3, 9}) {
        clsXBee y;
        EXPECT_TRUE(y.ParseBytes(kExample.left(cut)));
        EXPECT_FALSE(y.FrameComplete());
        EXPECT_TRUE(y.ParseBytes(kExample.mid(cut)));
        EXPECT_TRUE(y.FrameComplete()) << cut;
        EXPECT_TRUE(y.ParseBytes(QByteArray()));
        EXPECT_FALSE(y.FrameComplete());
    }
}

TEST(XBee, TwoFramesInOneChunkLeaveTheLast) {
    clsXBee x;
    EXPECT_TRUE(x.ParseBytes(kExample + IOSampleFrame(2, {700}, {400})));
    EXPECT_TRUE(x.FrameComplete());
    EXPECT_EQ(x.SourceAddress(), 2);
    EXPECT_EQ(x.AnalogSample(1, 1), 700);
}

TEST(XBee, StartByteInsideTheDataIsData) {
    // A0 = 0x7E7E: the length decides where the frame ends, nothing is escaped.
    clsXBee x;
    EXPECT_TRUE(x.ParseBytes(IOSampleFrame(0x7E, {0x7E7E & 0x3FFF}, {0x7E})));
    ASSERT_TRUE(x.FrameComplete());
    EXPECT_EQ(x.SourceAddress(), 0x7E);
    EXPECT_EQ(x.AnalogSample(1, 1), 0x3E7E);
    EXPECT_EQ(x.AnalogSample(1, 5), 0x7E);
}

TEST(XBee, BadChecksumChangesNothing) {
    clsXBee x;
    ASSERT_TRUE(x.ParseBytes(kExample));
    QByteArray bad = IOSampleFrame(9, {100}, {100});
    bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 0x01);
    EXPECT_TRUE(x.ParseBytes(bad));
    EXPECT_FALSE(x.FrameComplete());
    ExpectExampleFields(x);
    QByteArray example38 = kExample;
    example38[example38.size() - 1] = char(0x38);
    EXPECT_TRUE(x.ParseBytes(example38));
    EXPECT_FALSE(x.FrameComplete());
}

TEST(XBee, OtherFrameTypesKeepTheSamples) {
    clsXBee x;
    ASSERT_TRUE(x.ParseBytes(kExample));
    // A modem-status frame (0x8A): valid, identified, not decoded further.
    EXPECT_TRUE(x.ParseBytes(Hex("7E 00 02 8A 06 6F")));
    EXPECT_FALSE(x.FrameComplete());
    EXPECT_EQ(x.ApiIdentifier(), 0x8A);
    ExpectExampleFields(x);
}

TEST(XBee, FramingErrors) {
    clsXBee x;
    // A first length byte of 0x80 drops the rest of the chunk; the next call waits for 0x7E.
    EXPECT_FALSE(x.ParseBytes(Hex("7E 80") + kExample));
    EXPECT_FALSE(x.FrameComplete());
    EXPECT_TRUE(x.ParseBytes(kExample.mid(1)));  // no start byte: skipped entirely
    EXPECT_FALSE(x.FrameComplete());
    // A frame completed earlier in the call makes the result true.
    EXPECT_TRUE(x.ParseBytes(kExample + Hex("7E 80 00")));
    EXPECT_TRUE(x.FrameComplete());
    // A length whose frame would not fit the 16-bit byte counter is caught at the second byte.
    EXPECT_FALSE(x.ParseBytes(Hex("7E 7F FD")));
    EXPECT_TRUE(x.ParseBytes(Hex("7E 7F FB")));  // 32764 bytes to follow: still a valid length
    // A chunk whose bytes go past index 32766 ends in a framing error there.
    clsXBee y;
    QByteArray big(32767, '\0');
    big.append(kExample);
    EXPECT_FALSE(y.ParseBytes(big));
    EXPECT_FALSE(y.FrameComplete());
}

TEST(XBee, DecodeFailures) {
    clsXBee x;
    const struct {
        const char* what;
        QByteArray frame;
    } cases[] = {
        {"address 0x8001", IOSampleFrame(0x8001, {512}, {498})},
        {"no samples", IOSampleFrame(1, {}, {})},
        {"value above 16 bits", IOSampleFrame(1, {0x8000}, {498})},
        {"shorter than its mask",
         [] {
             QByteArray f = Hex("7E 00 0A 83 00 01 2C 00 02 22 00 02 00");
             uint8_t sum = 0;
             for (int i = 3; i < f.size(); ++i) sum = uint8_t(sum + uint8_t(f[i]));
             return f + QByteArray(1, char(0xFF - sum));
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(x.ParseBytes(c.frame)) << c.what;
        EXPECT_FALSE(x.FrameComplete()) << c.what;
    }
}

TEST(XBee, DigitalWordComesFirst) {
    clsXBee x;
    ASSERT_TRUE(x.ParseBytes(IOSampleFrame(1, {612, 412}, {529, 467}, 0x30, 0x2202)));
    ASSERT_TRUE(x.FrameComplete());
    EXPECT_EQ(x.AnalogSample(2, 1), 412);
    EXPECT_EQ(x.AnalogSample(2, 5), 467);
    EXPECT_FALSE(x.DigitalSample(1, 2));  // D1 carried, its bit 0
}

TEST(XBee, TheTopDigitalLineAloneCarriesTheWord) {
    // Mask 0x2300: D8, A0 and A4. D8 is the mask's only digital bit, and it lies in the mask's
    // high byte, yet every sample starts with the digital word.
    xbeesim::IOSampleFrame frame;
    frame.sourceAddress = 1;
    frame.channelMask = 0x2300;
    frame.samples = {{0x0100, {612, 529}}, {0x00FF, {412, 467}}};
    clsXBee x;
    ASSERT_TRUE(x.ParseBytes(xbeesim::EncodeIOSampleFrame(frame)));
    ASSERT_TRUE(x.FrameComplete());
    const struct {
        int16_t sample;
        bool d8;
        int16_t a0, a4;
    } samples[] = {{1, true, 612, 529}, {2, false, 412, 467}};
    for (const auto& s : samples) {
        EXPECT_EQ(x.DigitalSample(s.sample, 9), s.d8) << s.sample;
        EXPECT_TRUE(x.DigitalSample(s.sample, 1)) << s.sample;  // D0 not carried
        EXPECT_EQ(x.AnalogSample(s.sample, 1), s.a0) << s.sample;
        EXPECT_EQ(x.AnalogSample(s.sample, 5), s.a4) << s.sample;
    }
}

TEST(XBee, IndexesOutsideTheFrameAreErrors) {
    clsXBee x;
    EXPECT_THROW(x.AnalogSample(1, 1), ProgramError);  // nothing decoded yet
    ASSERT_TRUE(x.ParseBytes(kExample));
    EXPECT_THROW(x.AnalogSample(2, 1), ProgramError);
    EXPECT_THROW(x.AnalogSample(1, 7), ProgramError);
    EXPECT_THROW(x.AnalogSample(0, 1), ProgramError);
    EXPECT_THROW(x.DigitalSample(1, 10), ProgramError);
    try {
        x.AnalogSample(1, 0);
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number(), 9);
        EXPECT_EQ(e.Description(), "Subscript out of range");
    }
}

TEST(XBee, HandlerSeesEveryDecodedFrameInOrder) {
    clsXBee x;
    QByteArray bad = IOSampleFrame(3, {1}, {1});
    bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 0x01);
    std::vector<int> seen;
    EXPECT_TRUE(
        x.ParseBytes(kExample + bad + Hex("7E 00 02 8A 06 6F") + IOSampleFrame(2, {700}, {400}),
                     [&](const clsXBee& frame) {
                         seen.push_back(frame.SourceAddress());
                         EXPECT_TRUE(frame.FrameComplete());
                     }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(x.SourceAddress(), 2);  // the last frame's fields remain

    // A handler that throws ends the call; the parser then waits for the next start byte.
    EXPECT_THROW(x.ParseBytes(kExample + kExample.left(5), [](const clsXBee&) { throw 1; }), int);
    seen.clear();
    EXPECT_TRUE(x.ParseBytes(kExample,
                             [&](const clsXBee& frame) { seen.push_back(frame.SourceAddress()); }));
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

TEST(XBee, AFailedDecodeKeepsTheCountAndTheSamplesTogether) {
    // After a good frame of four samples, frames announcing five that fail part-way: the
    // accessors take exactly the samples that SampleCount says.
    const struct {
        const char* what;
        const char* data;
    } cases[] = {
        {"cut before the mask", "83 00 01 2C 00 05"},
        {"cut inside the mask", "83 00 01 2C 00 05 22"},
        {"cut inside the samples", "83 00 01 2C 00 05 22 00 02 00 01 F2 02 00"},
        {"value above 16 bits", "83 00 01 2C 00 05 22 00 02 00 01 F2 80 00 01 F2"},
        {"no samples", "83 00 01 2C 00 00 22 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsXBee x;
        ASSERT_TRUE(x.ParseBytes(IOSampleFrame(1, {612, 412, 612, 412}, {529, 467, 529, 467})));
        ASSERT_EQ(x.SampleCount(), 4);
        EXPECT_TRUE(x.ParseBytes(xbeesim::EncodeApiFrame(Hex(c.data))));
        EXPECT_FALSE(x.FrameComplete());
        const int16_t n = x.SampleCount();
        for (int16_t s = 1; s <= n; ++s) {
            EXPECT_NO_THROW(x.AnalogSample(s, 6)) << s;
            EXPECT_NO_THROW(x.DigitalSample(s, 9)) << s;
        }
        try {
            x.AnalogSample(static_cast<int16_t>(n + 1), 1);
            ADD_FAILURE() << "sample " << n + 1 << " of " << n << " was read";
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.Description(), "Subscript out of range");
        }
        EXPECT_THROW(x.DigitalSample(static_cast<int16_t>(n + 1), 1), ProgramError);
    }
}
