#include "ProtectedData.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::ProtectedData {
namespace {

// Changing the stored form means a new prefix; texts with the old one keep decrypting.
constexpr char kPrefix[] = "PCRYPT1:";
constexpr char kKeyFileName[] = "secret.key";

// The key never stays in memory longer than one call.
class Key {
public:
    ~Key() { sodium_memzero(bytes_.data(), bytes_.size()); }
    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }
    static constexpr size_t size() { return crypto_secretbox_KEYBYTES; }

private:
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes_{};
};

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString DataHome() {
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    // Relative paths in the variable are to be ignored.
    if (!xdg.isEmpty() && xdg.startsWith('/')) return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// The folder that holds the key: made for the user alone. An existing one must be a real
// folder of this user; permissions that others could use are taken back.
std::optional<QByteArray> KeyFolder() {
    const QString path = DataHome() + QStringLiteral("/Brackwen/Pellucor/keys");
    const QByteArray native = QFile::encodeName(path);
    QString parent = path.section(QLatin1Char('/'), 0, -2);
    if (!QDir().mkpath(parent)) return std::nullopt;
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat info {};
    if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return std::nullopt;
    if ((info.st_mode & 077) != 0 && chmod(native.constData(), 0700) != 0) return std::nullopt;
    return native;
}

// Moves all Size bytes with read or write, resuming after interruptions and short counts.
template <typename Io, typename Byte>
bool Exactly(Io io, int fd, Byte* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = io(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

enum class ReadResult { Read, Missing, Unusable };

// Only a regular file of this user with exactly a key's length is taken as the key.
ReadResult ReadKeyFile(const QByteArray& file, Key& key) {
    const int fd = open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unusable;
    struct stat info {};
    const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() &&
                    info.st_size == static_cast<off_t>(Key::size()) &&
                    Exactly(read, fd, key.data(), Key::size());
    close(fd);
    return ok ? ReadResult::Read : ReadResult::Unusable;
}

// A new key is written completely into a private temporary file first and then linked under
// its name, which fails when another start made a key meanwhile: a key is never replaced, and
// no reader ever sees half a key.
bool CreateKeyFile(const QByteArray& folder, const QByteArray& file) {
    QByteArray temp = folder + "/.secret.key.XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);  // O_EXCL, mode 0600
    if (fd < 0) return false;
    Key key;
    randombytes_buf(key.data(), Key::size());
    bool ok =
        fchmod(fd, 0600) == 0 && Exactly(write, fd, key.data(), Key::size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && (link(temp.constData(), file.constData()) == 0 || errno == EEXIST);
    unlink(temp.constData());
    if (ok) {
        const int dir = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return ok;
}

// This user's key, made on first use.
bool LoadKey(Key& key, bool create) {
    if (!SodiumReady()) return false;
    const std::optional<QByteArray> folder = KeyFolder();
    if (!folder) return false;
    const QByteArray file = *folder + '/' + kKeyFileName;
    switch (ReadKeyFile(file, key)) {
        case ReadResult::Read:
            return true;
        case ReadResult::Unusable:
            return false;
        case ReadResult::Missing:
            break;
    }
    return create && CreateKeyFile(*folder, file) && ReadKeyFile(file, key) == ReadResult::Read;
}

}  // namespace

std::optional<QString> Protect(const QString& plain) {
    Key key;
    if (!LoadKey(key, true)) return std::nullopt;
    const QByteArray message = plain.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, key.data());
    return QString::fromLatin1(kPrefix) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> Unprotect(const QString& stored) {
    if (!stored.startsWith(QLatin1String(kPrefix))) return stored;
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(int(sizeof kPrefix) - 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!decoded || decoded.decoded.size() < overhead) return std::nullopt;
    Key key;
    if (!LoadKey(key, false)) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    QByteArray message(decoded.decoded.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(decoded.decoded.size() - crypto_secretbox_NONCEBYTES),
            nonce, key.data()) != 0)
        return std::nullopt;
    const QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return plain;
}

}  // namespace platform::ProtectedData
