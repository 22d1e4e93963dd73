/*
 * Writes a list of fields as one line of the CSV log and reads such a line back. Join decides
 * field by field whether quotes are needed; Split walks the text with one position, which
 * QuotedField moves past a quoted field. Both rest on the same separator rule, so a change to one
 * needs the matching change to the other.
 */
#include "CSVRecord.h"

namespace CSVRecord {

namespace {

bool NeedsQuotes(const QString& text) {
    return text.contains(u',') || text.contains(u'"') || text.contains(u'\r') ||
           text.contains(u'\n');
}

// The quoted field that starts at Pos (its opening quote); Pos ends after the closing quote.
std::optional<QString> QuotedField(QStringView text, qsizetype& pos) {
    QString field;
    ++pos;
    for (;;) {
        const qsizetype quote = text.indexOf(u'"', pos);
        if (quote < 0) return std::nullopt;
        field += text.mid(pos, quote - pos);
        pos = quote + 1;
        // Two quotes in a row stand for one in the field, and the search goes on: "a""b" gives
        // a"b.
        if (pos < text.size() && text[pos] == u'"') {
            field += u'"';
            ++pos;
        } else {
            return field;
        }
    }
}

}  // namespace

QString Join(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& field = fields[i];
        if (!NeedsQuotes(field)) {
            if (i > 0) line += QStringLiteral(", ");
            line += field;
            continue;
        }
        // No blank here: the fields Timestamp, Heater and A,B give Timestamp, Heater,"A,B".
        if (i > 0) line += u',';
        QString quoted = field;
        quoted.replace(u'"', QStringLiteral("\"\""));
        line += u'"' + quoted + u'"';
    }
    return line;
}

std::optional<QStringList> Split(QStringView text) {
    QStringList fields;
    qsizetype pos = 0;
    for (;;) {
        if (pos < text.size() && text[pos] == u'"') {
            auto field = QuotedField(text, pos);
            if (!field) return std::nullopt;
            fields.append(*field);
        } else {
            qsizetype end = pos;
            while (end < text.size() && text[end] != u',' && text[end] != u'\n') ++end;
            QStringView field = text.mid(pos, end - pos);
            if (end < text.size() && text[end] == u'\n' && field.endsWith(u'\r')) field.chop(1);
            fields.append(field.toString());
            pos = end;
        }
        // A last field without a line end may be cut off, so it counts as no record; HeaderAt then
        // reads a longer piece.
        if (pos >= text.size()) return std::nullopt;
        if (text[pos] == u'\n') return fields;
        if (text.mid(pos).startsWith(QStringLiteral("\r\n"))) return fields;
        if (text[pos] != u',') return std::nullopt;
        ++pos;
        // The separator's blank; a blank that follows it belongs to the field.
        if (pos < text.size() && text[pos] == u' ') ++pos;
    }
}

}  // namespace CSVRecord
