/*
 * Starts a WAV sound and turns the platform's answer into 1 or 0.
 */
#include "modPlaySound.h"

#include "platform/WaveSound.h"

namespace modPlaySound {

int32_t PlaySoundFile(const QString& fileName) {
    return platform::PlayWaveAsync(fileName) ? 1 : 0;
}

}  // namespace modPlaySound
