/*
 * Checks the RTF made from plain text in two ways: byte for byte against the expected escapes, and
 * by saving a file and reading it back with a separate reader. The last test covers a path that
 * cannot be written.
 */
#include "support/RtfWriter.h"

#include "platform/ProgramError.h"
#include "tests/fixtures/RtfText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns what follows the first "\fs17 " of the document, minus the two closing bytes. Without
// that marker indexOf gives -1, the cut starts at -1 + 6 = 5, inside the header, and the
// comparisons fail.
QByteArray Body(const QString& text) {
    const QByteArray rtf = RtfWriter::PlainTextDocument(text);
    const QByteArray start = "\\fs17 ";
    return rtf.mid(rtf.indexOf(start) + start.size()).chopped(2);  // without the closing "}\n"
}

TEST(RtfWriter, EscapesEverythingThatCouldBeMarkup) {
    struct Case {
        QString text;
        QByteArray rtf;
    };
    // Characters outside ASCII become a signed 16-bit number plus one fallback byte. U+1F600 is
    // the pair 55357 and 56832, written less 65536 as -10179 and -8704.
    const Case cases[] = {
        {QStringLiteral("a{b}c\\d"), "a\\{b\\}c\\\\d"},
        {QStringLiteral("1\r\n2\n3\r4"), "1\\par\n2\\par\n3\\par\n4"},
        {QStringLiteral("\r\n\r\n"), "\\par\n\\par\n"},
        {QStringLiteral("a\tb"), "a\\tab b"},
        {QStringLiteral("é€"), "\\u233\\'e9\\u8364\\'3f"},
        {QStringLiteral("\U0001F600"), "\\u-10179\\'3f\\u-8704\\'3f"},
        {QStringLiteral("\x1b[0m"), "\\u27\\'3f[0m"},
        {QString(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Body(c.text), c.rtf) << c.text.toStdString();
    EXPECT_TRUE(RtfWriter::PlainTextDocument(QStringLiteral("x")).startsWith("{\\rtf1\\ansi"));
}

TEST(RtfWriter, AnotherReaderGetsTheSameTextBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.rtf"));
    // What a server may answer, RTF markup included, with non-ASCII text and both line ends.
    const QString text = QStringLiteral(
        "3/1/2010 10:15:00 AM: {\\rtf1 \\b bold} {\\field{\\*\\fldinst HYPERLINK x}}\r\n"
        "Grüße, naïve café: 12,50 € – ok \U0001F600\n"
        "C:\\path\\to\\file}{");
    RtfWriter::SavePlainText(text, path);
    // The writer turns both line ends into the same \par, so a reader can only give back "\n".
    const QString expected = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    EXPECT_EQ(RtfFileText(path).toStdString(), expected.toStdString());
}

TEST(RtfWriter, UnwritableFileRaisesAccessError) {
    QTemporaryDir dir;
    try {
        RtfWriter::SavePlainText(QStringLiteral("x"),
                                 dir.filePath(QStringLiteral("missing/folder/log.rtf")));
        // Reached only if saving raised nothing.
        ADD_FAILURE();
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_TRUE(e.Description().contains(QLatin1String("missing/folder/log.rtf")));
    }
}

}  // namespace
