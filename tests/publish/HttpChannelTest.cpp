// What a hostile server's reply head puts into the status bar through a channel: a line of the
// reason at most, whatever the head holds.

#include "PublishFixture.h"

#include "publish/HttpChannel.h"
#include "tests/fixtures/TestHttpServer.h"

#include <gmock/gmock.h>

using namespace platform;

// Sends one PUT per case through a single HttpChannel to a server that answers with raw bytes,
// then reads the texts the host was given. The last text has to begin as the case says, and none
// of them may hold a line break or more of the reason than MaxReasonLength.
TEST_F(PublishTest, AReplyHeadShowsNoMoreThanALineOfItsReason) {
    const QByteArray rest = "\r\nContent-Length: 1\r\n\r\n ";
    const QString url = QStringLiteral("/api/feeds/1234.xml");
    struct Case {
        const char* what;
        RawReply raw;
        QString last;  // the channel's last text; after a failure only its start
    };
    // 100 KB passes the limit of 65536 bytes and fails the reply as a whole, whereas 20,000 bytes
    // fit and are merely cut. In the last case a bare carriage return ends the reason, so the
    // forged success line after it is not shown.
    const Case cases[] = {
        {"a reason of 100 KB",
         {"HTTP/1.1 404 " + QByteArray(100 * 1024, 'r') + rest, {}, 0, {}},
         "Pachube: The reply's status and headers are larger than 65536 bytes"},
        {"a status line without end",
         {"HTTP/1.1 404 ", QByteArray(64 * 1024, 'r'), 1'000'000, {}},
         "Pachube: The request timed out"},
        {"a long reason",
         {"HTTP/1.1 404 " + QByteArray(20'000, 'r') + rest, {}, 0, {}},
         "Pachube: 404 " + QString(InternetTransfer::MaxReasonLength, 'r')},
        {"a reason with a line of its own",
         {"HTTP/1.1 404 Not Found\rPachube: Updated 3/5/2024 10:15:00 AM" + rest, {}, 0, {}},
         "Pachube: 404 Not Found"},
    };
    HttpChannel pachube(host_, "inetPachubeLogger", "Pachube: ");
    // The head that never ends is given up only by this timeout.
    pachube.inet.SetRequestTimeout(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_.statusTexts.clear();
        TestHttpServer server;
        server.Reply(ScriptedReply().AsRaw(c.raw));
        pachube.Send(server.Url(url), "PUT", "<eeml/>", "Content-Type: application/atom+xml",
                     "Posting data...");
        EXPECT_TRUE(pachube.Done);
        ASSERT_FALSE(host_.statusTexts.isEmpty());
        EXPECT_TRUE(host_.statusTexts.last().startsWith(c.last))
            << host_.statusTexts.last().toStdString();
        for (const QString& text : host_.statusTexts) {
            EXPECT_FALSE(text.contains(u'\r') || text.contains(u'\n')) << text.toStdString();
            // One character over the limit, so a reason of exactly the permitted length passes.
            EXPECT_FALSE(text.contains(QString(InternetTransfer::MaxReasonLength + 1, 'r')));
        }
    }
}
