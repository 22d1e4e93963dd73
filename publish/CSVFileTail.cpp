#include "CSVFileTail.h"

#include "publish/CSVRecord.h"
#include "support/modFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <utility>

namespace {

constexpr QByteArrayView kTimestamp = "Timestamp";
constexpr QByteArrayView kLineThenTimestamp = "\nTimestamp";
// How much is read back at a time, and the most a header line may take: no list of meters
// names that much.
constexpr int64_t kChunk = 64 * 1024;
constexpr int64_t kLongestHeader = 1024 * 1024;

// A line that starts as a header does: "Timestamp" and then a separator or the line's end.
// Data lines start with a date.
bool StartsAsHeader(QByteArrayView line) {
    if (!line.startsWith(kTimestamp) || line.size() == kTimestamp.size()) return false;
    const char next = line[kTimestamp.size()];
    return next == ',' || next == '\r' || next == '\n';
}

// The fields of the header line at the 0-based Start, read on until its end; nothing when the
// line there is no header, the file ends inside it or it is not in the log's form.
std::optional<QStringList> HeaderAt(int16_t fileNumber, int64_t length, int64_t start) {
    for (int64_t count = 4096;; count *= 4) {
        count = std::min({count, length - start, kLongestHeader});
        const QByteArray bytes = modFile::ReadBytes(fileNumber, start + 1, count);
        if (!StartsAsHeader(bytes)) return std::nullopt;
        if (auto fields = CSVRecord::Split(QString::fromLocal8Bit(bytes))) {
            fields->removeFirst();
            return fields;
        }
        if (count == length - start || count == kLongestHeader) return std::nullopt;
    }
}

}  // namespace

CSVFileTail CSVFileTail::Read(int16_t fileNumber, int64_t length) {
    CSVFileTail tail;
    if (length == 0) return tail;
    tail.lineEnded = modFile::ReadBytes(fileNumber, length, 1) == "\n";

    // Back from the end, a chunk at a time: every line start in the chunk that begins as a
    // header is read forward, the last first, until one is a whole header line.
    for (int64_t end = length; end > 0;) {
        const int64_t start = std::max<int64_t>(end - kChunk, 0);
        // One byte before the chunk tells whether its first byte starts a line; the bytes after
        // it complete a "Timestamp" that starts near its end.
        const int64_t from = std::max<int64_t>(start - 1, 0);
        const int64_t to = std::min<int64_t>(end + kTimestamp.size() + 1, length);
        const QByteArray bytes = modFile::ReadBytes(fileNumber, from + 1, to - from);
        // Newest first: the lines that start after an LF in the chunk, then the file's first.
        for (qsizetype at = end - from - 2; at >= 0; --at) {
            at = bytes.lastIndexOf(kLineThenTimestamp, at);
            if (at < 0) break;
            if (auto header = HeaderAt(fileNumber, length, from + at + 1)) {
                tail.header = std::move(header);
                return tail;
            }
        }
        if (start == 0) {
            tail.header = HeaderAt(fileNumber, length, 0);
            return tail;
        }
        end = start;
    }
    return tail;
}
