/*
 * Exercises numbered files on a real file system, and the shortening of long paths for display.
 * OpenFile hands out a number that the other calls take until CloseFile frees it; 0 stands for a
 * failed open. Failures reach the caller in two ways: opening, writing, cutting and closing answer
 * by their result, the first three with an optional text, while seeking, reading and asking for
 * the length throw ProgramError for a number that names no file.
 */
#include "platform/LineBreak.h"
#include "platform/ProgramError.h"
#include "support/modFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace modFile;
using testing::HasSubstr;

namespace {

using platform::kCrLf;

// The C library's text for Error in the present locale, as the reports carry it.
std::string SystemText(int error) {
    return std::strerror(error);
}

// A file that cannot be opened gives a text of its own, so that it is not mistaken for an empty
// one.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE can only stand in a function that returns void. When it fails it ends this helper,
// not the test that called it.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every test gets a new folder, which is removed with its contents when the test ends.
class FileTest : public testing::Test {
protected:
    QString Path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    QTemporaryDir folder;
};

}  // namespace

TEST_F(FileTest, BinaryCreatesAndWritesAtThePosition) {
    const QString path = Path("pellucor.csv");
    const int16_t n = OpenFile(path, Binary);
    ASSERT_GE(n, 1);
    EXPECT_TRUE(WriteLine(n, "Timestamp, Küche", kCrLf));
    EXPECT_TRUE(CloseFile(n));
    // The text goes out as UTF-8, so ü takes two bytes. The literal is broken after \xbc because
    // the c of "che" would otherwise be read as another hex digit.
    EXPECT_EQ(Contents(path), QByteArray("Timestamp, K\xc3\xbc"
                                         "che\r\n"));

    // Opened again, it starts at the first byte; the caller goes to the end to append.
    const int16_t again = OpenFile(path, Binary);
    ASSERT_GE(again, 1);
    // Binary keeps the old bytes: this X replaces the T and nothing else.
    EXPECT_TRUE(WriteLine(again, "X", ""));
    // Positions count from 1, so the 19 bytes present put the end at position 20.
    Seek(again, FileLength(again) + 1);
    EXPECT_TRUE(WriteLine(again, "3/5/2024 10:15:00 AM, 1500.0", kCrLf));
    EXPECT_TRUE(CloseFile(again));
    EXPECT_EQ(Contents(path), QByteArray("Ximestamp, K\xc3\xbc"
                                         "che\r\n3/5/2024 10:15:00 AM, 1500.0\r\n"));
}

TEST_F(FileTest, ModesAppendEmptyAndRead) {
    const QString path = Path("log.txt");
    WriteFile(path, "old\r\n");
    int16_t n = OpenFile(path, Append);
    ASSERT_GE(n, 1);
    // Append needs no Seek; the new line lands after the old one.
    EXPECT_TRUE(WriteLine(n, "new", kCrLf));
    CloseFile(n);
    EXPECT_EQ(Contents(path), "old\r\nnew\r\n");

    // Opening for Output empties the file even when nothing is written.
    n = OpenFile(path, Output, Write);
    ASSERT_GE(n, 1);
    CloseFile(n);
    EXPECT_EQ(Contents(path), "");

    n = OpenFile(path, Input);
    ASSERT_GE(n, 1);
    QString failure;
    // Writing to a file opened for Input is refused by the result, and the text goes to the last
    // argument when one is passed.
    EXPECT_FALSE(WriteLine(n, "x", kCrLf, &failure));
    EXPECT_EQ(failure, "The file is not open for writing");
    CloseFile(n);
    EXPECT_EQ(Contents(path), "");
}

TEST_F(FileTest, OpenReportsEveryFailureByItsResult) {
    // An ordinary file, used below as if it were a folder to bring about ENOTDIR.
    WriteFile(Path("plain"), "x");
    // The first five cases carry the system's own error text. The other six are refused for their
    // arguments: an access that contradicts the mode, or a mode, access or lock outside the known
    // values.
    const struct {
        QString path;
        int32_t mode, access, lock;
        std::string reason;
    } cases[] = {
        {Path("missing/pellucor.csv"), Binary, 0, 0, SystemText(ENOENT)},
        {Path("plain/pellucor.csv"), Binary, 0, 0, SystemText(ENOTDIR)},
        {Path("absent.txt"), Input, 0, 0, SystemText(ENOENT)},
        {folder.path(), Input, 0, 0, SystemText(EISDIR)},
        {folder.path(), Binary, 0, 0, SystemText(EISDIR)},
        {Path("new.txt"), Input, Write, 0, "Invalid file mode"},
        {Path("new.txt"), Output, Read, 0, "Invalid file mode"},
        {Path("new.txt"), Append, Read, 0, "Invalid file mode"},
        {Path("new.txt"), 5, 0, 0, "Invalid file mode"},
        {Path("new.txt"), Binary, 4, 0, "Invalid file mode"},
        {Path("new.txt"), Binary, 0, 5, "Invalid file mode"},
    };
    for (const auto& c : cases) {
        QString failure;
        EXPECT_EQ(OpenFile(c.path, c.mode, c.access, c.lock, &failure), 0) << c.path.toStdString();
        EXPECT_THAT(failure.toStdString(), HasSubstr(c.reason)) << c.path.toStdString();
    }
    // Refused arguments must be caught before the file is created, and a missing folder is not
    // made on the way.
    EXPECT_FALSE(QFile::exists(Path("new.txt")));
    EXPECT_FALSE(QDir(Path("missing")).exists());
}

TEST_F(FileTest, FolderWithoutWriteAccess) {
    // Access rights do not bind the superuser; nobody may create files in sysfs.
    const bool root = geteuid() == 0;
    const QByteArray locked = folder.path().toLocal8Bit();
    if (!root) {
        // Mode 0500 lets the owner list and enter the folder but not create anything in it.
        ASSERT_EQ(chmod(locked.constData(), 0500), 0);
    }
    const QString target = root ? QStringLiteral("/sys/pellucor.csv") : Path("pellucor.csv");
    QString failure;
    EXPECT_EQ(OpenFile(target, Binary, 0, 0, &failure), 0);
    EXPECT_THAT(failure.toStdString(), HasSubstr(SystemText(EACCES)));
    EXPECT_FALSE(QFile::exists(target));
    // The checks above go on after a failure, so this line is reached and the folder can be
    // cleared even if a file did get created.
    if (!root) chmod(locked.constData(), 0700);
}

TEST_F(FileTest, WriteReportsAFullDisk) {
    // This device opens normally and fails each write with ENOSPC, so the error has to show in
    // WriteLine itself and not first at closing.
    const int16_t n = OpenFile(QStringLiteral("/dev/full"), Binary, Write);
    ASSERT_GE(n, 1);
    QString failure;
    EXPECT_FALSE(WriteLine(n, "1500.0", kCrLf, &failure));
    EXPECT_THAT(failure.toStdString(), HasSubstr(SystemText(ENOSPC)));
    EXPECT_TRUE(CloseFile(n));
}

TEST_F(FileTest, ReadsBackAndCutsBackWithoutMovingTheWritePosition) {
    const QString path = Path("pellucor.csv");
    WriteFile(path,
              "Timestamp, K\xc3\xbc"
              "che\r\n3/5/2024 10:15:00 AM, 1500.0\r\n");
    const int16_t n = OpenFile(path, Binary, ReadWrite);
    ASSERT_GE(n, 1);
    const int64_t length = FileLength(n);
    EXPECT_EQ(ReadBytes(n, 1, 9), "Timestamp");
    // "Timestamp, " fills bytes 1 to 11. Length counts bytes, not characters, so 3 covers the K
    // and the two bytes of ü.
    EXPECT_EQ(ReadBytes(n, 12, 3), "K\xc3\xbc");
    // Fewer bytes where the file ends, none after it.
    EXPECT_EQ(ReadBytes(n, length - 1, 100), "\r\n");
    EXPECT_EQ(ReadBytes(n, length + 1, 100), "");
    EXPECT_EQ(ReadBytes(n, 1, 0), "");

    // The reads left the write position at the start.
    EXPECT_TRUE(WriteLine(n, "X", ""));
    QString failure;
    // 19 bytes are the first line with its line break; the second line is cut off.
    EXPECT_TRUE(TruncateFile(n, 19, &failure)) << failure.toStdString();
    EXPECT_EQ(FileLength(n), 19);
    EXPECT_TRUE(CloseFile(n));
    EXPECT_EQ(Contents(path), QByteArray("Ximestamp, K\xc3\xbc"
                                         "che\r\n"));

    // A file open for reading only cannot be cut; a number that names no file neither.
    const int16_t reader = OpenFile(path, Input);
    ASSERT_GE(reader, 1);
    // The cut is refused with EINVAL, and the size checked below shows that the file kept its 19
    // bytes.
    EXPECT_FALSE(TruncateFile(reader, 0, &failure));
    EXPECT_EQ(failure.toStdString(), SystemText(EINVAL));
    CloseFile(reader);
    EXPECT_EQ(Contents(path).size(), 19);
    EXPECT_FALSE(TruncateFile(reader, 0, &failure));
    EXPECT_EQ(failure, "Bad file name or number");
    // ReadBytes returns only bytes, and an empty result already means the end of the file, so a
    // closed number has to be told by an exception.
    try {
        ReadBytes(reader, 1, 1);
        FAIL() << "ReadBytes on a closed file";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number(), 52);
    }
}

TEST_F(FileTest, LocksKeepOtherOpensOut) {
    const QString path = Path("locked.csv");
    const int16_t owner = OpenFile(path, Binary, ReadWrite, LockWrite);
    ASSERT_GE(owner, 1);
    QString failure;
    // The lock also holds against a second open from the same process, and the refusal comes as 0
    // with a text.
    EXPECT_EQ(OpenFile(path, Binary, 0, 0, &failure), 0);
    EXPECT_THAT(failure.toStdString(), HasSubstr("in use by another program"));
    EXPECT_EQ(OpenFile(path, Output), 0);
    CloseFile(owner);

    // Shared lets a second open through, and each open gets its own number and has to be closed by
    // it.
    const int16_t first = OpenFile(path, Binary, 0, Shared);
    const int16_t second = OpenFile(path, Binary);
    EXPECT_GE(first, 1);
    EXPECT_GE(second, 1);
    EXPECT_NE(first, second);
    CloseFile(first);
    CloseFile(second);
}

TEST_F(FileTest, NumbersThatNameNoFile) {
    EXPECT_FALSE(CloseFile(0));
    EXPECT_FALSE(CloseFile(-3));
    const int16_t n = OpenFile(Path("a.txt"), Binary);
    ASSERT_GE(n, 1);
    EXPECT_TRUE(CloseFile(n));
    // After closing, the number is dead for every call: WriteLine reports it by its result,
    // FileLength below by throwing.
    QString failure;
    EXPECT_FALSE(WriteLine(n, "late", kCrLf, &failure));
    EXPECT_EQ(failure, "Bad file name or number");
    EXPECT_FALSE(WriteLine(0, "none", kCrLf));
    try {
        Seek(0, 1);
        FAIL() << "Seek on file number 0";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number(), 52);
    }
    EXPECT_THROW(FileLength(n), ProgramError);
    // The freed number is handed out again.
    const int16_t reused = OpenFile(Path("b.txt"), Binary);
    EXPECT_EQ(reused, n);
    CloseFile(reused);
}

TEST(CompactPath, Cases) {
    const QString forty = QStringLiteral("/home/user/Documents/energy/pellucor.csv");
    ASSERT_EQ(forty.size(), 40);
    EXPECT_EQ(CompactPath(forty, 0), "");
    EXPECT_EQ(CompactPath("", 10), "");
    EXPECT_EQ(CompactPath("abcd", 3), "abc");
    EXPECT_EQ(CompactPath("ab", 1), "ab");
    EXPECT_EQ(CompactPath(forty, 55), forty);
    // A path as long as the limit comes back whole, although a shortened one stays one character
    // below it.
    EXPECT_EQ(CompactPath(forty, 40), forty);
    // At most MaxChars - 1 characters, the file name kept whole where it fits.
    EXPECT_EQ(CompactPath(forty, 25), "/home/us.../pellucor.csv");
    // The drive with its backslash, three dots and the 13 characters from the last backslash make
    // 19, one under the limit. Backslashes count as separators just as slashes do.
    EXPECT_EQ(CompactPath(QStringLiteral("C:\\Program Files\\Pellucor\\pellucor.csv"), 20),
              "C:\\...\\pellucor.csv");
    // The name alone is too long here, so its first 6 characters and three dots make up the 9
    // allowed.
    EXPECT_EQ(CompactPath("/a/averyveryverylongname.csv", 10), "averyv...");
}
