#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Playing a WAV file in the background on the default sound device (ALSA), as the classic
// asynchronous PlaySound does: the call returns at once, a new sound replaces one still
// playing, and a file that cannot be played plays nothing (no default sound).
namespace platform {

// The sample data of a WAV file: PCM integers of 8, 16, 24 or 32 bits, or 32-bit floats,
// frames interleaved, little-endian as stored.
struct Wave {
    enum class Encoding { UnsignedInt8, SignedInt16, SignedInt24, SignedInt32, Float32 };
    Encoding encoding = Encoding::SignedInt16;
    int channels = 0;
    int sampleRate = 0;
    int bytesPerFrame = 0;
    QByteArray frames;
};

// Nullopt when the file cannot be read or is no WAV file of a kind listed above.
std::optional<Wave> ReadWaveFile(const QString& path);

// True when the sound started playing; false when the file cannot be played or no sound
// device takes it (then nothing is printed or shown either).
bool PlayWaveAsync(const QString& path);

// For tests: while a listener is set, PlayWaveAsync hands it the path and plays nothing; its
// answer is the result. Returns the listener set before.
using WaveListener = std::function<bool(const QString& path)>;
WaveListener SetWaveListener(WaveListener listener);

}  // namespace platform
