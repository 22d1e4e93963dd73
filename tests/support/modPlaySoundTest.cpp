/*
 * Starts a real WAV file through PlaySoundFile under an ALSA configuration that each test writes
 * for itself. A result other than 0 means that a sound was started, and 0 means that nothing
 * plays. The tests drive both outcomes by changing either the configured device or the file that
 * is asked for.
 */
#include "support/modPlaySound.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using modPlaySound::PlaySoundFile;

class PlaySound : public testing::Test {
protected:
    // The sound library's configuration, so that the result does not depend on the machine.
    QByteArray SoundConfig(const char* text) {
        const QString path = dir_.filePath(QStringLiteral("asound.conf"));
        // The file object is local, so its destructor flushes and closes the text before the
        // caller can point the library at the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return QFile::encodeName(path);
    }

    QTemporaryDir dir_;
    const QString notice_ = QStringLiteral(PELLUCOR_RESOURCES "/notice.wav");
};

TEST_F(PlaySound, StartsOnADeviceAndReturnsAtOnce) {
    ScopedEnvironment config("ALSA_CONFIG_PATH", SoundConfig("pcm.!default { type null }\n"));
    EXPECT_NE(PlaySoundFile(notice_), 0);
    EXPECT_NE(PlaySoundFile(notice_), 0);  // replaces the sound still playing
}

TEST_F(PlaySound, MissingOrDamagedFilePlaysNothing) {
    ScopedEnvironment config("ALSA_CONFIG_PATH", SoundConfig("pcm.!default { type null }\n"));
    EXPECT_EQ(PlaySoundFile(dir_.filePath(QStringLiteral("missing.wav"))), 0);
    EXPECT_EQ(PlaySoundFile(QString()), 0);
    EXPECT_EQ(PlaySoundFile(dir_.filePath(QStringLiteral("asound.conf"))), 0);  // no WAV file
}

TEST_F(PlaySound, NoSoundDeviceFailsCleanly) {
    ScopedEnvironment config("ALSA_CONFIG_PATH", SoundConfig("pcm.!default { type hw card 31 }\n"));
    EXPECT_EQ(PlaySoundFile(notice_), 0);
}

}  // namespace
