#pragma once

#include <QString>

#include <cstdint>

namespace modPlaySound {

// Starts playing the WAV file FileName in the background and returns at once: non-zero when
// the sound started. A missing or unreadable file, or a machine without a sound device, plays
// nothing (not even a default sound) and gives 0.
int32_t PlaySoundFile(const QString& fileName);

}  // namespace modPlaySound
