/*
 * Checks the text helpers: cutting out what lies between two tags, removing characters, trimming
 * nulls and line ends, and shortening long text with a note of what was cut. Text that is not
 * found gives an empty string, whereas an invalid start position raises an error.
 */
#include "platform/ProgramError.h"
#include "support/modString.h"
#include "tests/fixtures/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace modString;

TEST(ExtractBetween, Cases) {
    const QString reply = QStringLiteral("<error>Bad</error> request");
    const struct {
        QString text, startTag, endTag;
        bool includeTags;
        // Start counts from 1. A limit of 0 means none; otherwise the end tag must begin at or
        // before it. In the reply "<error>" fills positions 1 to 7, "Bad" 8 to 10, and "</error>"
        // begins at 11, so limit 11 finds it and 10 gives nothing. An empty end tag takes
        // everything to the end.
        int32_t start, limit;
        QString expected;
    } cases[] = {
        {"Auth=x&token=ab&rest", "token=", "&", false, 1, 0, "ab"},  // shorter than the tag
        {reply, "<error>", "</error>", false, 1, 0, "Bad"},
        {reply, "<error>", "</error>", true, 1, 0, "<error>Bad</error>"},
        {reply, "<error>", "", false, 1, 0, "Bad</error> request"},
        {reply, "<error>", "</error>", false, 1, 11, "Bad"},  // b = 8, e = 11
        {reply, "<error>", "</error>", false, 1, 10, ""},
        {reply, "<error>", "</error>", false, 2, 0, ""},  // the start tag lies before Start
        {reply, "<fault>", "</error>", false, 1, 0, ""},
        {reply, "<fault>", "</error>", true, 1, 0, ""},
        {reply, "<error>", "</fault>", false, 1, 0, ""},
        {"<a></a>", "<a>", "</a>", false, 1, 0, ""},  // nothing between the tags
        {"", "<a>", "</a>", false, 1, 0, ""},
        {"x=1;x=2;", "x=", ";", false, 4, 0, "2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractBetween(c.text, c.startTag, c.endTag, c.includeTags, c.start, c.limit),
                  c.expected)
            << c.text.toStdString() << " from " << c.start << " limit " << c.limit;
    }
    EXPECT_THROW(ExtractBetween(reply, "<error>", "</error>", false, 0), ProgramError);
}

TEST(TextCleanUp, Cases) {
    EXPECT_EQ(RemoveChars("Aa", "a"), "A");
    EXPECT_EQ(RemoveChars("1,234.50 $", ", $"), "1234.50");
    // The length is passed because fromUtf16 would otherwise stop at the null and leave nothing to
    // trim.
    EXPECT_EQ(TrimNull(QString::fromUtf16(u"abc\0def", 7)), "abc");
    EXPECT_EQ(TrimNull(QString::fromUtf16(u"\0abc", 4)), "");
    EXPECT_EQ(TrimNull("abc"), "abc");
    EXPECT_EQ(TrimCrLf("  word \r\n"), "word ");  // the space that the line end hid stays
    EXPECT_EQ(TrimCrLf("\r\n  word"), "  word");
    // Outer spaces go first and line ends second, with no further pass for spaces.
    EXPECT_EQ(TrimCrLf(" \r\nline\n\r "), "line");
    EXPECT_EQ(TrimCrLf("\r\n"), "");
    EXPECT_EQ(TrimCrLf("a\r\nb"), "a\r\nb");
}

TEST(Shortened, LongTextKeepsItsStartAndSaysHowMuchWasCut) {
    // One character but two UTF-16 units, so the last case has 3 + 2 + 3 = 8 units. A cut at 4
    // would fall inside the pair, so it moves back to 3 and 8 - 3 = 5 are reported as cut.
    const QString smile = QString::fromUtf16(u"\U0001F600");
    const struct {
        const char* locale;
        QString text;
        qsizetype length;
        QString expected;
    } cases[] = {
        {"en_US", "abcdef", 6, "abcdef"},
        {"en_US", QString(1'000'000, u'x'), 4096,
         QString(4096, u'x') + "... (995,904 more characters cut)"},
        {"de_DE", QString(1'000'000, u'x'), 4096,
         QString(4096, u'x') + "... (995.904 more characters cut)"},
        // A character of two units is not split.
        {"en_US", "abc" + smile + "def", 4, "abc... (5 more characters cut)"},
    };
    for (const auto& c : cases) {
        ScopedLocale pin(c.locale);
        EXPECT_EQ(Shortened(c.text, c.length), c.expected) << c.locale << " " << c.length;
    }
}
