#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Numbered files, as the classic runtime opens them: a file number of 1 and above names an
// open file, 0 names none. The helpers that open, write, cut and close report every failure
// by their result, never by raising, so a caller that must notice a failure (the CSV log)
// tests the result and finds the reason in Failure when it passes one; those that position
// and read raise, as the runtime's do.
namespace modFile {

enum Mode : int32_t { Append = 0, Binary = 1, Input = 2, Output = 3, Random = 4 };
enum Access : int32_t { DefaultAccess = 0, Read = 1, Write = 2, ReadWrite = 3 };
enum Lock : int32_t { DefaultLock = 0, Shared = 1, LockRead = 2, LockWrite = 3, LockReadWrite = 4 };

// The number of the opened file, or 0 when it could not be opened or the combination of codes
// is not one the runtime allows (Append: access 0, Write or ReadWrite; Input: 0 or Read;
// Output: 0 or Write; Binary and Random: any).
// Append, Binary and Random create a missing file when they may write; Output empties it.
// The locks hold against the other opens of this and any other program that locks the file.
int16_t OpenFile(const QString& path, int32_t mode, int32_t access = DefaultAccess,
                 int32_t lock = DefaultLock, QString* failure = nullptr);

// Text and then LineEnd at the file's current position, in the system's code page (UTF-8).
// False on any failure; what was written before it stays.
bool WriteLine(int16_t fileNumber, const QString& text, const QString& lineEnd,
               QString* failure = nullptr);

// The file cut back to Length bytes, so that an append that failed part-way leaves no
// fragment. False on any failure, the reason in Failure.
bool TruncateFile(int16_t fileNumber, int64_t length, QString* failure = nullptr);

// False for a number below 1; otherwise the file is closed (a failure of the close is
// ignored) and the result is True.
bool CloseFile(int16_t fileNumber);

// The file's length in bytes and the 1-based position of the next write: Seek(n,
// FileLength(n) + 1) goes to the end. Both raise "Bad file name or number" (52) for a number
// that names no open file.
int64_t FileLength(int16_t fileNumber);
void Seek(int16_t fileNumber, int64_t position);

// Up to Count bytes from the 1-based Position, fewer where the file ends first; the position
// of the next write stays where it was. Raises 52 for a number that names no open file and 75
// (with the system's reason) when the file cannot be read.
QByteArray ReadBytes(int16_t fileNumber, int64_t position, int64_t count);

// Path shortened for display to at most MaxChars - 1 characters, "..." standing for what was
// taken out of its folders; a path that fits comes back unchanged.
QString CompactPath(const QString& path, int32_t maxChars);

}  // namespace modFile
