/*
 * Maps small file numbers to POSIX descriptors in one process-wide table and opens, locks, writes,
 * cuts and reads files through it. OpenFile takes the lowest free slot, and its number serves the
 * other calls until CloseFile frees the slot for reuse. WriteLine and Seek work on the
 * descriptor's own position, while ReadBytes reads at an explicit offset and leaves that position
 * alone. The table has no mutex, so opens and closes must not run at the same time on different
 * threads.
 */
#include "modFile.h"

#include "platform/ProgramError.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modFile {

namespace {

// The table of open files: the file number is the index, -1 a free slot. Number 0 is never
// handed out, as the runtime's next free number starts at 1.
constexpr int16_t kLastFileNumber = 255;

// Built on first use, so it is ready even for a call made during static initialisation. The slots
// need -1 because 0 is a valid descriptor.
std::array<int, kLastFileNumber + 1>& Table() {
    static std::array<int, kLastFileNumber + 1> table = [] {
        std::array<int, kLastFileNumber + 1> free{};
        free.fill(-1);
        return free;
    }();
    return table;
}

// The range is tested before the slot is read, so a negative or too large number simply yields no
// descriptor.
std::optional<int> Descriptor(int16_t fileNumber) {
    if (fileNumber < 1 || fileNumber > kLastFileNumber || Table()[fileNumber] < 0)
        return std::nullopt;
    return Table()[fileNumber];
}

// The lookup for FileLength, Seek and ReadBytes, which raise on a bad number; WriteLine and
// TruncateFile use Descriptor and return false instead.
int DescriptorOrRaise(int16_t fileNumber, const char* source) {
    if (const auto fd = Descriptor(fileNumber)) return *fd;
    throw ProgramError(52, QString::fromLatin1(source), QStringLiteral("Bad file name or number"));
}

void Report(QString* failure, const QString& text) {
    if (failure) *failure = text;
}

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The reason a change of the file's bytes failed with Error.
QString WriteFailureText(int error) {
    // The callers have already found a descriptor in the table, so EBADF here points to one that
    // was opened for reading only.
    return error == EBADF ? QStringLiteral("The file is not open for writing") : SystemText(error);
}

// The open(2) flags to try in turn; empty when the runtime refuses the combination.
std::vector<int> OpenAttempts(int32_t mode, int32_t access) {
    switch (mode) {
        case Append:
            // O_APPEND sends each write to the end of the file, whatever position Seek has set.
            if (access == DefaultAccess || access == Write) return {O_WRONLY | O_CREAT | O_APPEND};
            if (access == ReadWrite) return {O_RDWR | O_CREAT | O_APPEND};
            return {};
        case Binary:
        case Random:
            switch (access) {
                // Without an access clause the runtime takes the most it is given.
                case DefaultAccess:
                    // A file the user may only read fails the first attempt and opens with the
                    // second; a later WriteLine on it then fails.
                    return {O_RDWR | O_CREAT, O_RDONLY, O_WRONLY};
                case Read:
                    return {O_RDONLY};
                case Write:
                    return {O_WRONLY | O_CREAT};
                case ReadWrite:
                    return {O_RDWR | O_CREAT};
                default:
                    return {};
            }
        case Input:
            if (access == DefaultAccess || access == Read) return {O_RDONLY};
            return {};
        case Output:
            // Emptied only once the lock is held, so a locked file is never destroyed.
            if (access == DefaultAccess || access == Write) return {O_WRONLY | O_CREAT};
            return {};
        default:
            return {};
    }
}

}  // namespace

int16_t OpenFile(const QString& path, int32_t mode, int32_t access, int32_t lock,
                 QString* failure) {
    const std::vector<int> attempts = OpenAttempts(mode, access);
    if (attempts.empty() || lock < DefaultLock || lock > LockReadWrite) {
        Report(failure, QStringLiteral("Invalid file mode, access or lock"));
        return 0;
    }
    // The slot is looked for before the open, so a full table leaves no newly created file or
    // stray descriptor behind.
    int16_t number = 1;
    while (number <= kLastFileNumber && Table()[number] >= 0) ++number;
    if (number > kLastFileNumber) {
        Report(failure, QStringLiteral("Too many files"));
        return 0;
    }

    const QByteArray name = QFile::encodeName(path);
    const QString cannotOpen = QStringLiteral("Cannot open \"%1\": %2").arg(path);
    int fd = -1;
    int firstError = 0;
    for (const int flags : attempts) {
        // O_CLOEXEC keeps the descriptor from programs started later; an inherited copy would hold
        // the lock even after CloseFile.
        fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
        if (fd >= 0) break;
        // The first attempt asks for the fullest access, so its error is the one reported, not
        // that of a fallback.
        if (firstError == 0) firstError = errno;
    }
    if (fd < 0) {
        Report(failure, cannotOpen.arg(SystemText(firstError)));
        return 0;
    }
    struct stat info {};
    // open() succeeds on a directory when it is read-only, so directories have to be turned away
    // here.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        Report(failure, cannotOpen.arg(SystemText(EISDIR)));
        return 0;
    }
    // A lock of any kind keeps everyone else out; the default and Shared only keep out a lock.
    const int lockKind = lock >= LockRead ? LOCK_EX : LOCK_SH;
    // LOCK_NB makes a conflict fail at once instead of waiting. Two default opens can share a
    // file, but after an open with LockWrite a second open fails, even in this process, because
    // flock locks belong to each open separately.
    if (::flock(fd, lockKind | LOCK_NB) != 0) {
        ::close(fd);
        Report(failure, cannotOpen.arg(QStringLiteral("The file is in use by another program")));
        return 0;
    }
    if (mode == Output && ::ftruncate(fd, 0) != 0) {
        // close() may change errno, so the reason is saved first.
        const int error = errno;
        ::close(fd);
        Report(failure, cannotOpen.arg(SystemText(error)));
        return 0;
    }
    // The slot is filled only after the last step that can fail, so the error paths above have
    // just the descriptor to release.
    Table()[number] = fd;
    return number;
}

bool WriteLine(int16_t fileNumber, const QString& text, const QString& lineEnd, QString* failure) {
    const auto fd = Descriptor(fileNumber);
    if (!fd) {
        Report(failure, QStringLiteral("Bad file name or number"));
        return false;
    }
    const QByteArray bytes = (text + lineEnd).toLocal8Bit();
    qsizetype done = 0;
    // write() may accept only part of the bytes, so each round continues after what was taken.
    // When text and lineEnd are both empty, nothing is written and the result is true.
    while (done < bytes.size()) {
        const ssize_t written = ::write(*fd, bytes.constData() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A write that takes nothing is reported as a full disk, since repeating it could loop
        // forever.
        if (written <= 0) {
            Report(failure, WriteFailureText(written < 0 ? errno : ENOSPC));
            return false;
        }
        done += written;
    }
    return true;
}

bool TruncateFile(int16_t fileNumber, int64_t length, QString* failure) {
    const auto fd = Descriptor(fileNumber);
    if (!fd) {
        Report(failure, QStringLiteral("Bad file name or number"));
        return false;
    }
    // Cutting does not move the write position. If that now lies past the end, a later write
    // outside Append mode leaves a gap of zero bytes unless Seek is called first.
    while (::ftruncate(*fd, length) != 0) {
        if (errno == EINTR) continue;
        Report(failure, WriteFailureText(errno));
        return false;
    }
    return true;
}

bool CloseFile(int16_t fileNumber) {
    if (fileNumber < 1) return false;
    if (const auto fd = Descriptor(fileNumber)) {
        ::close(*fd);
        // Freed even when close() fails, so a second CloseFile cannot close a descriptor the
        // system has since given to another file.
        Table()[fileNumber] = -1;
    }
    return true;
}

int64_t FileLength(int16_t fileNumber) {
    struct stat info {};
    if (::fstat(DescriptorOrRaise(fileNumber, "FileLength"), &info) != 0) return 0;
    return info.st_size;
}

void Seek(int16_t fileNumber, int64_t position) {
    const int fd = DescriptorOrRaise(fileNumber, "Seek");
    if (position < 1)
        throw ProgramError(63, QStringLiteral("Seek"), QStringLiteral("Bad record number"));
    // Position 1 is offset 0. A position past the end is accepted and does not lengthen the file
    // by itself.
    if (::lseek(fd, position - 1, SEEK_SET) < 0) {
        throw ProgramError(75, QStringLiteral("Seek"), SystemText(errno));
    }
}

QByteArray ReadBytes(int16_t fileNumber, int64_t position, int64_t count) {
    const int fd = DescriptorOrRaise(fileNumber, "ReadBytes");
    if (position < 1)
        throw ProgramError(63, QStringLiteral("ReadBytes"), QStringLiteral("Bad record number"));
    // A negative count is read as 0 and gives an empty result.
    QByteArray bytes(static_cast<qsizetype>(std::max<int64_t>(count, 0)), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // pread() may return less than asked: from position 11 with 4 bytes already read, the next
        // round starts at offset 10 + 4 = 14.
        const ssize_t read = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(position - 1 + done));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) throw ProgramError(75, QStringLiteral("ReadBytes"), SystemText(errno));
        if (read == 0) break;  // the end of the file
        done += read;
    }
    // Drops the uninitialised tail that a file ending early did not fill.
    bytes.truncate(done);
    return bytes;
}

QString CompactPath(const QString& path, int32_t maxChars) {
    if (maxChars <= 0 || path.isEmpty()) return {};
    if (path.size() < 3 || path.size() <= maxChars) return path;
    // From here on room is at least 3, so the lengths passed to left() below cannot go negative; a
    // negative one would return the whole string.
    if (maxChars <= 3) return path.left(maxChars);

    // What fits beside the terminating NUL of the classic output buffer.
    const qsizetype room = maxChars - 1;
    static const QString ellipsis = QStringLiteral("...");
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString tail = path.mid(std::max<qsizetype>(slash, 0));  // the separator and the name
    // For "/var/data/meters/log.csv" and maxChars 8, room is 7 and the 8-character tail cannot
    // fit, so the result is "log." and the ellipsis.
    if (slash < 0 || tail.size() + ellipsis.size() > room) {
        // Not even the file name fits behind an ellipsis: its start, then the ellipsis.
        return path.mid(slash + 1).left(room - ellipsis.size()) + ellipsis;
    }
    // The same path with maxChars 20 has room 19 and keeps 19 - 3 - 8 = 8 leading characters:
    // "/var/dat.../log.csv".
    return path.left(room - ellipsis.size() - tail.size()) + ellipsis + tail;
}

}  // namespace modFile
