#pragma once

#include <QString>

#include <cstdint>

class PublishHost;

// The CSV log: one line per call with the time and each meter's power, appended to the file
// that the CSVFilename setting names; the file is opened, appended to and closed on every
// call. A header line of the column names comes first when the host wants one (the meters or
// the path changed) and whenever the file is still empty.
//
// The format: fields separated by ", ", lines ended by CR LF, text in UTF-8. A field that
// holds a comma, a double quote, CR or LF is quoted, its quotes doubled, so that every CSV
// reader that skips the blank after a separator finds the same columns. Powers are written
// with automatic decimals, "." and no grouping in every locale; the timestamp is the locale's
// short date and long time; a meter without a value leaves its field empty.
class CSVLog {
public:
    explicit CSVLog(PublishHost& host);

    // Appends the line for When: each meter's average power over CSVInterval seconds
    // (UseAverage) or its last reading. True when every line was written; the status bar then
    // says "CSV file: Updated " and When, else the error log has the reason, with the hint
    // (Silent) or in a message box. The tick's timer keeps the state it had.
    bool WriteCSVLog(double when, bool useAverage, bool silent);

    // The number of the open file while a call writes.
    int16_t CSVFileNumber = 0;

private:
    bool WriteLines(double when, bool useAverage, QString& failure);

    PublishHost& host_;
};
