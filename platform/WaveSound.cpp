#include "WaveSound.h"

#include <QFile>
#include <QtEndian>

#include <alsa/asoundlib.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {
namespace {

uint16_t Le16(const char* p) {
    return qFromLittleEndian<uint16_t>(p);
}
uint32_t Le32(const char* p) {
    return qFromLittleEndian<uint32_t>(p);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

std::optional<Wave::Encoding> EncodingOf(uint16_t format, uint16_t bits) {
    if (format == kFormatFloat)
        return bits == 32 ? std::optional(Wave::Encoding::Float32) : std::nullopt;
    if (format != kFormatPcm) return std::nullopt;
    switch (bits) {
        case 8:
            return Wave::Encoding::UnsignedInt8;
        case 16:
            return Wave::Encoding::SignedInt16;
        case 24:
            return Wave::Encoding::SignedInt24;
        case 32:
            return Wave::Encoding::SignedInt32;
        default:
            return std::nullopt;
    }
}

snd_pcm_format_t AlsaFormat(Wave::Encoding encoding) {
    switch (encoding) {
        case Wave::Encoding::UnsignedInt8:
            return SND_PCM_FORMAT_U8;
        case Wave::Encoding::SignedInt16:
            return SND_PCM_FORMAT_S16_LE;
        case Wave::Encoding::SignedInt24:
            return SND_PCM_FORMAT_S24_3LE;
        case Wave::Encoding::SignedInt32:
            return SND_PCM_FORMAT_S32_LE;
        case Wave::Encoding::Float32:
            return SND_PCM_FORMAT_FLOAT_LE;
    }
    return SND_PCM_FORMAT_UNKNOWN;
}

// Without a sound device the library reports its failures on stderr; the caller learns of
// them from the result, and the user is not to see them.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The one sound that plays at a time, with the thread that feeds it to the device. The
// program's own work stays on its one thread; this is the part the operating system's mixer
// does on other platforms.
class Player {
public:
    ~Player() { Stop(); }

    bool Play(Wave wave) {
        std::lock_guard lock(mutex_);
        Stop();
        snd_pcm_t* pcm = nullptr;
        // Non-blocking open: a device held by another program fails at once instead of hanging.
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
            return false;
        if (snd_pcm_set_params(pcm, AlsaFormat(wave.encoding), SND_PCM_ACCESS_RW_INTERLEAVED,
                               static_cast<unsigned>(wave.channels),
                               static_cast<unsigned>(wave.sampleRate), 1, 100000) < 0 ||
            snd_pcm_nonblock(pcm, 0) < 0) {
            snd_pcm_close(pcm);
            return false;
        }
        stop_ = false;
        thread_ = std::thread([this, pcm, wave = std::move(wave)] { Feed(pcm, wave); });
        return true;
    }

private:
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    void Feed(snd_pcm_t* pcm, const Wave& wave) {
        const auto total = static_cast<snd_pcm_uframes_t>(wave.frames.size() / wave.bytesPerFrame);
        constexpr snd_pcm_uframes_t kChunk = 1024;  // small, so that a stop is heard at once
        snd_pcm_uframes_t done = 0;
        while (done < total && !stop_) {
            const snd_pcm_sframes_t n =
                snd_pcm_writei(pcm, wave.frames.constData() + done * wave.bytesPerFrame,
                               std::min(kChunk, total - done));
            if (n < 0) {
                if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) break;
                continue;
            }
            done += static_cast<snd_pcm_uframes_t>(n);
        }
        if (stop_)
            snd_pcm_drop(pcm);
        else
            snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    }

    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

}  // namespace

std::optional<Wave> ReadWaveFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return std::nullopt;

    std::optional<Wave> wave;
    qsizetype pos = 12;
    while (pos + 8 <= data.size()) {
        const QByteArray id = data.mid(pos, 4);
        const qsizetype size = Le32(data.constData() + pos + 4);
        const qsizetype body = pos + 8;
        // A data chunk cut short by a truncated file plays what is there.
        const qsizetype available = std::min(size, data.size() - body);
        if (id == "fmt " && available >= 16) {
            const char* fmt = data.constData() + body;
            uint16_t format = Le16(fmt);
            if (format == kFormatExtensible && available >= 26) format = Le16(fmt + 24);
            const auto encoding = EncodingOf(format, Le16(fmt + 14));
            const int channels = Le16(fmt + 2);
            const int rate = static_cast<int>(Le32(fmt + 4));
            const int blockAlign = Le16(fmt + 12);
            if (!encoding || channels < 1 || rate < 1 ||
                blockAlign != channels * Le16(fmt + 14) / 8)
                return std::nullopt;
            wave = Wave{*encoding, channels, rate, blockAlign, {}};
        } else if (id == "data") {
            if (!wave) return std::nullopt;  // the format must come first
            wave->frames = data.mid(body, available - available % wave->bytesPerFrame);
            return wave->frames.isEmpty() ? std::nullopt : wave;
        }
        pos = body + size + (size & 1);  // chunks are padded to an even length
    }
    return std::nullopt;
}

namespace {
WaveListener& Listener() {
    static WaveListener listener;
    return listener;
}
}  // namespace

WaveListener SetWaveListener(WaveListener listener) {
    return std::exchange(Listener(), std::move(listener));
}

bool PlayWaveAsync(const QString& path) {
    if (Listener()) return Listener()(path);
    std::optional<Wave> wave = ReadWaveFile(path);
    if (!wave) return false;
    static const int silenced = snd_lib_error_set_handler(&SilentAlsaErrors);
    Q_UNUSED(silenced);
    static Player player;
    return player.Play(std::move(*wave));
}

}  // namespace platform
