// The error log in memory: the most recent entries, counted when older ones go, each cut to
// what a reader needs.

#include "app/RecentErrors.h"
#include "platform/OleDate.h"
#include "tests/fixtures/ScopedLocale.h"

#include <QRegularExpression>
#include <QStringList>

#include <gmock/gmock.h>

namespace {

const double kWhen = platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 15, 0);

// A failure whose message spans lines, as a server's reply does, about 4 KB long.
QString Reply(int n) {
    return QStringLiteral("Pachube: Error Returned >> #%1\r\n<error>\r\n").arg(n) +
           QString(4000, u'r') + QStringLiteral("\r\n</error>");
}

}  // namespace

TEST(RecentErrors, FedPastItsLimitKeepsTheMostRecentEntriesAndCountsTheOthers) {
    ScopedLocale pin("en_US");
    RecentErrors log;
    for (int n = 1; n <= 5000; ++n) log.Append(kWhen, Reply(n));
    const QString text = log.Text();
    EXPECT_TRUE(
        text.startsWith("... 4,000 older entries were dropped\r\n3/5/2024 10:15:00 AM: "
                        "Pachube: Error Returned >> #4001\r\n"))
        << text.left(120).toStdString();
    EXPECT_TRUE(text.endsWith("#5000\r\n<error>\r\n" + QString(4000, u'r') + "\r\n</error>\r\n"));
    // Entries are counted, not lines: every kept one whole, in order.
    static const QRegularExpression entryStart(QStringLiteral("AM: Pachube: Error Returned >> #"));
    EXPECT_EQ(text.count(entryStart), 1000);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 1 + 1000 * 4);
    // Memory follows the number of entries kept, not of those logged.
    EXPECT_LT(text.size(), qsizetype{RecentErrors::kKept} * (Reply(5000).size() + 40));

    // One more: one more dropped. Emptied: no count either.
    log.Append(kWhen, "Checksum error");
    EXPECT_TRUE(log.Text().startsWith("... 4,001 older entries were dropped\r\n"));
    log.Clear();
    EXPECT_TRUE(log.IsEmpty());
    EXPECT_EQ(log.Text(), "");
    log.Append(kWhen, "Checksum error");
    EXPECT_EQ(log.Text(), "3/5/2024 10:15:00 AM: Checksum error\r\n");
}

TEST(RecentErrors, TheDroppedCountReadsAsTheLocaleWritesNumbers) {
    const struct {
        const char* locale;
        int logged;
        const char* first;
    } cases[] = {
        {"en_US", 1000, "3/5/2024 10:15:00 AM: Checksum error"},  // none dropped yet
        {"en_US", 1001, "... 1 older entry was dropped"},
        {"en_US", 2234, "... 1,234 older entries were dropped"},
        {"de_DE", 2234, "... 1.234 older entries were dropped"},
    };
    for (const auto& c : cases) {
        ScopedLocale pin(c.locale);
        RecentErrors log;
        for (int n = 0; n < c.logged; ++n) log.Append(kWhen, "Checksum error");
        EXPECT_EQ(log.Text().section(QStringLiteral("\r\n"), 0, 0), c.first)
            << c.locale << " " << c.logged;
    }
}

TEST(RecentErrors, AMegabyteMessageKeepsItsFirstFewKilobytes) {
    ScopedLocale pin("en_US");
    RecentErrors log;
    const QString reply = "Google: Invalid response >> " + QString(1'048'576, u'x');
    log.Append(kWhen, reply);
    const QString expected =
        reply.left(RecentErrors::kLongestMessage) + "... (1,044,508 more characters cut)";
    EXPECT_EQ(RecentErrors::Shortened(reply), expected);
    EXPECT_EQ(log.Text(), "3/5/2024 10:15:00 AM: " + expected + "\r\n");
    EXPECT_EQ(RecentErrors::Shortened("short"), "short");
}
