#pragma once

#include "publish/CSVFileTail.h"

#include <QString>

#include <cstdint>
#include <optional>

class PublishHost;

// The CSV log: one line per call with the time and each meter's power, appended to the file
// that the CSVFilename setting names; the file is opened, appended to and closed on every
// call. A header line of the column names comes first when the host wants one (the meters or
// the path changed) and whenever the file's last header line does not name the present
// meters in their present order: a new or empty file, a file of another run whose meters were
// loaded in another order, or one that another meter joined in between.
//
// The format (CSVRecord): fields separated by ", " (a quoted field by "," alone), lines ended
// by CR LF, text in UTF-8. Powers are written with automatic decimals, "." and no grouping in
// every locale; the timestamp is the locale's short date and long time; a meter without a
// value leaves its field empty.
class CSVLog {
public:
    explicit CSVLog(PublishHost& host);

    // Appends the line for When: each meter's average power over CSVInterval seconds
    // (UseAverage) or its last reading. True when every line was written; the status bar then
    // says "CSV file: Updated " and When, else the error log has the reason, with the hint
    // (Silent) or in a message box, and the file is as it was before the call. The tick's
    // timer keeps the state it had.
    bool WriteCSVLog(double when, bool useAverage, bool silent);

    // The number of the open file while a call writes.
    int16_t CSVFileNumber = 0;

private:
    // The file as this log last left it. A file of another path or length (another program
    // wrote to it, or a write failed) is read again.
    struct KnownFile {
        QString path;
        int64_t length = 0;
        CSVFileTail tail;
    };

    bool WriteLines(double when, bool useAverage, QString& failure);
    CSVFileTail TailOf(int64_t length) const;
    void CutBack(int64_t length, QString& failure);

    PublishHost& host_;
    std::optional<KnownFile> known_;
};
