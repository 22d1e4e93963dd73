#pragma once

#include <QString>

#include <cstdint>

// Text extraction and clean-up. Positions are 1-based character positions, as callers count.
namespace modString {

// The text between the first StartTag at or after Start and the next EndTag after it; with
// IncludeTags both tags are part of the result. An empty EndTag takes the rest of the text.
// A Limit other than 0 is the last position the result may reach. Empty when a tag is missing.
// A Start below 1 is an invalid procedure call.
QString ExtractBetween(const QString& text, const QString& startTag, const QString& endTag,
                       bool includeTags = false, int32_t start = 1, int32_t limit = 0);

// Every occurrence of every character of Chars removed (case-sensitive).
QString RemoveChars(const QString& text, const QString& chars);

// The part before the first NUL character.
QString TrimNull(const QString& text);

// Spaces off both ends once, then carriage returns and line feeds off both ends; spaces that
// this uncovers stay.
QString TrimCrLf(const QString& text);

// Adds Line to a report of one line per failure: after a CR LF when the report has lines
// already; an empty Line adds nothing.
void AppendLine(QString& lines, const QString& line);

// Text cut after its first Length characters (a character of two UTF-16 units stays whole),
// followed by "... (N more characters cut)" with N in the locale's form; shorter texts as
// they are.
QString Shortened(const QString& text, qsizetype length);

}  // namespace modString
