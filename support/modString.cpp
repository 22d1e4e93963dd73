/*
 * Cuts pieces out of texts, strips unwanted characters, and builds or shortens texts meant for
 * display. The functions share no state; all but the line appender leave their input alone and
 * return a new string. Positions arrive 1-based and are turned into 0-based offsets for the string
 * calls.
 */
#include "modString.h"

#include "platform/ProgramError.h"
#include "support/modFormatting.h"

namespace modString {

QString ExtractBetween(const QString& text, const QString& startTag, const QString& endTag,
                       bool includeTags, int32_t start, int32_t limit) {
    if (start < 1) throw ProgramError::InvalidProcedureCall(QStringLiteral("ExtractBetween"));
    if (text.isEmpty()) return {};
    // 0-based offsets below; b and e are the result's first and one-past-last characters.
    const qsizetype f = text.indexOf(startTag, start - 1);
    if (f < 0) return {};
    const qsizetype afterStart = f + startTag.size();
    const qsizetype b = includeTags ? f : afterStart;
    // Limit is a 1-based position; the 0-based offset b is position b + 1.
    if (limit != 0 && b + 1 > limit) return {};
    if (endTag.isEmpty()) return text.mid(b);
    // The search begins behind the start tag, so both tags may be the same: "a|b|c" with "|" twice
    // has f = 1, afterStart = 2 and g = 3, which gives "b".
    const qsizetype g = text.indexOf(endTag, afterStart);
    if (g < 0) return {};
    const qsizetype e = includeTags ? g + endTag.size() : g;
    if ((limit != 0 && e + 1 > limit) || e <= b) return {};
    return text.mid(b, e - b);
}

QString RemoveChars(const QString& text, const QString& chars) {
    QString result = text;
    for (const QChar c : chars) result.remove(c, Qt::CaseSensitive);
    return result;
}

QString TrimNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

// The order matters: spaces go first, so a space behind a leading line break survives. A text of
// spaces alone ends with first == last and gives an empty string.
QString TrimCrLf(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ') ++first;
    while (last > first && text.at(last - 1) == u' ') --last;
    const auto isLineBreak = [&text](qsizetype i) {
        return text.at(i) == u'\r' || text.at(i) == u'\n';
    };
    while (first < last && isLineBreak(first)) ++first;
    while (last > first && isLineBreak(last - 1)) --last;
    return text.mid(first, last - first);
}

void AppendLine(QString& lines, const QString& line) {
    if (line.isEmpty()) return;
    if (!lines.isEmpty()) lines += QStringLiteral("\r\n");
    lines += line;
}

QString Shortened(const QString& text, qsizetype length) {
    if (text.size() <= length) return text;
    // A cut after a high surrogate would split a pair, so that unit goes too: 12 units cut at 10
    // inside a pair keep 9 and report 3.
    const qsizetype kept =
        length > 0 && text.at(length - 1).isHighSurrogate() ? length - 1 : length;
    return text.left(kept) +
           QStringLiteral("... (%1 more characters cut)")
               .arg(modFormatting::FormatNumberAuto(qint64{text.size() - kept}, 0));
}

}  // namespace modString
