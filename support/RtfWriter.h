#pragma once

#include <QByteArray>
#include <QString>

// A minimal RTF 1.x writer for plain text: Qt reads rich text but writes none. The document's
// text equals the given text exactly: "\", "{" and "}" are escaped, every line break is a
// paragraph mark, and characters beyond ASCII (and control characters) are written as Unicode
// escapes, with the Latin-1 character or "?" for readers that know none. A text that holds RTF
// markup, such as a raw server reply, therefore stays text.
namespace RtfWriter {

QByteArray PlainTextDocument(const QString& text);

// Writes PlainTextDocument(Text) to the file Path, replacing it whole. Raises error 75 (path or
// file access) with the reason when the file cannot be written.
void SavePlainText(const QString& text, const QString& path);

}  // namespace RtfWriter
