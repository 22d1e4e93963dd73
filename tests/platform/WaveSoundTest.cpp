/*
 * Builds WAVE files byte by byte, writes them to a temporary directory and checks what
 * platform::ReadWaveFile makes of them. The helpers nest: little-endian numbers go into chunks,
 * and chunks into a RIFF file, so a case can reorder, shorten or mislabel the parts. A final test
 * reads the program's own notice sound and checks its format and length.
 */
#include "platform/WaveSound.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using platform::Wave;

QByteArray Le16(uint16_t v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray Le32(uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// The size field leaves out the padding byte that keeps chunks at even offsets: "abc" is written
// with size 3 but takes 4 bytes. The id must have four characters.
QByteArray Chunk(const char* id, const QByteArray& body) {
    QByteArray chunk = QByteArray(id) + Le32(uint32_t(body.size())) + body;
    if (body.size() % 2) chunk += '\0';
    return chunk;
}
QByteArray Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // Bytes for one frame of all channels: 8-bit stereo gives 2. The 4-bit mono case comes to 0 by
    // integer division.
    const uint16_t block = uint16_t(channels * bits / 8);
    return Chunk("fmt ", Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * block) +
                             Le16(block) + Le16(bits));
}
// The size counts "WAVE" and the chunks, but not the eight bytes before it.
QByteArray Riff(const QByteArray& chunks) {
    return "RIFF" + Le32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

class WaveSound : public testing::Test {
protected:
    QString Write(const QByteArray& bytes) {
        const QString path = dir_.filePath(QStringLiteral("sound%1.wav").arg(++count_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the function returns, so the bytes are on disk before the caller
        // reads them.
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir_;
    int count_ = 0;
};

TEST_F(WaveSound, ReadsThePcmKindsAndRefusesTheRest) {
    const QByteArray frames(400, '\x10');
    struct Case {
        const char* name;
        QByteArray file;
        std::optional<Wave::Encoding> encoding;
        int channels;
        qsizetype bytes;
    };
    // The shortened file loses 101 of its 400 data bytes; of the 299 left, only whole 2-byte
    // frames count, which makes 298.
    const Case cases[] = {
        {"8-bit stereo", Riff(Format(1, 2, 8000, 8) + Chunk("data", frames)),
         Wave::Encoding::UnsignedInt8, 2, 400},
        {"float, after an odd-sized chunk",
         Riff(Chunk("LIST", "abc") + Format(3, 1, 44100, 32) + Chunk("data", frames)),
         Wave::Encoding::Float32, 1, 400},
        {"data cut short by the file's end",
         Riff(Format(1, 1, 8000, 16) + Chunk("data", frames)).chopped(101),
         Wave::Encoding::SignedInt16, 1, 298},
        {"compressed (ADPCM)", Riff(Format(2, 1, 8000, 4) + Chunk("data", frames)), std::nullopt, 0,
         0},
        {"data before the format", Riff(Chunk("data", frames) + Format(1, 1, 8000, 16)),
         std::nullopt, 0, 0},
        {"no data", Riff(Format(1, 1, 8000, 16)), std::nullopt, 0, 0},
        {"not RIFF", QByteArray("RIFX") + Riff(Format(1, 1, 8000, 16)).mid(4), std::nullopt, 0, 0},
        {"empty file", QByteArray(), std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<Wave> wave = platform::ReadWaveFile(Write(c.file));
        // Must stop on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(wave.has_value(), c.encoding.has_value()) << c.name;
        if (!wave) continue;
        EXPECT_EQ(wave->encoding, *c.encoding) << c.name;
        EXPECT_EQ(wave->channels, c.channels) << c.name;
        EXPECT_EQ(wave->frames.size(), c.bytes) << c.name;
    }
    EXPECT_FALSE(platform::ReadWaveFile(dir_.filePath(QStringLiteral("missing.wav"))));
}

TEST_F(WaveSound, NoticeSoundIsAShortMonoChime) {
    const std::optional<Wave> wave =
        platform::ReadWaveFile(QStringLiteral(PELLUCOR_RESOURCES "/notice.wav"));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->encoding, Wave::Encoding::SignedInt16);
    EXPECT_EQ(wave->channels, 1);
    const double seconds = double(wave->frames.size() / wave->bytesPerFrame) / wave->sampleRate;
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 2.0);
}

}  // namespace
