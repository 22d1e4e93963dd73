#include "RtfWriter.h"

#include "platform/ProgramError.h"

#include <QSaveFile>

namespace RtfWriter {
namespace {

constexpr int kPathFileAccessError = 75;

// The document's frame: a font, then one paragraph style for the whole text.
constexpr char kHeader[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}\n"
    "\\uc1\\pard\\f0\\fs17 ";
constexpr char kTrailer[] = "}\n";

bool IsLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

}  // namespace

QByteArray PlainTextDocument(const QString& text) {
    QByteArray rtf(kHeader);
    rtf.reserve(rtf.size() + text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;  // CR LF: one break
        if (IsLineBreak(c)) {
            rtf += "\\par\n";
        } else if (c == u'\t') {
            rtf += "\\tab ";
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            rtf += '\\';
            rtf += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            rtf += char(c);
        } else {
            // \u takes a signed 16-bit number (characters beyond 16 bits go as their two halves)
            // and is followed by the character for readers without Unicode, as a hex escape:
            // the same for Latin-1, else "?".
            const int fallback = c >= 0xA0 && c <= 0xFF ? c : '?';
            rtf += "\\u" + QByteArray::number(int(int16_t(c))) + "\\'" +
                   QByteArray::number(fallback, 16).rightJustified(2, '0');
        }
    }
    return rtf + kTrailer;
}

void SavePlainText(const QString& text, const QString& path) {
    QSaveFile file(path);
    file.setDirectWriteFallback(true);  // a writable file in a folder we cannot create files in
    const QByteArray document = PlainTextDocument(text);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() ||
        !file.commit()) {
        throw ProgramError(
            kPathFileAccessError, QStringLiteral("RtfWriter"),
            QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    }
}

}  // namespace RtfWriter
