#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One line of the CSV log as text. Fields are separated by ", ", except that a quoted field
// follows its comma directly: a reader that keeps the blank after a separator (Python's csv
// module and pandas by default) would otherwise take the quote for text and split the field at
// its comma. A field that holds a comma, a double quote, CR or LF is quoted, its quotes
// doubled.
namespace CSVRecord {

// The fields joined into one line, without its line end.
QString Join(const QStringList& fields);

// The fields of the record at the start of Text, read the way Join writes them (and with the
// blank before a quoted field that older lines have); the record ends at an LF or a CR LF
// outside quotes. Nothing when Text ends before the record does or is not in that form.
std::optional<QStringList> Split(QStringView text);

}  // namespace CSVRecord
