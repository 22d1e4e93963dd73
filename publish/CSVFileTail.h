#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>

// What the end of a CSV log holds: the names of its last header line (the columns the lines
// after it follow) and whether its last line is ended. Found by reading back from the end of
// the file, so a log that grows for years costs only the lines since its last header.
struct CSVFileTail {
    // The fields after "Timestamp" of the last header line; nothing when the file has none.
    std::optional<QStringList> header;
    // False when the file ends inside a line, which the next line must not be glued to.
    bool lineEnded = true;

    // The tail of the open file FileNumber, Length bytes long. Raises the file's failures.
    static CSVFileTail Read(int16_t fileNumber, int64_t length);
};
