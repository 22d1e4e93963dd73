// The HTTP channels and the road of a post, against a real HTTP server on 127.0.0.1.

#include "PublishFixture.h"

#include "platform/ProgramError.h"
#include "publish/HttpChannel.h"
#include "publish/PostRoad.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QTimer>

#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

class PostRoadTest : public PublishTest {
protected:
    // The timer runs before each post, so a test can tell whether the road gave it back running. A
    // test that needs it stopped stops it first.
    PostRoadTest() { host_.timer.start(); }

    // A post as Pachube's is made: the reply must be one blank.
    bool PostTo(const QString& url,
                const QString& headers = QStringLiteral("Content-Type: application/atom+xml")) {
        // The callback has three ways out: true shows the success text with the given time, a
        // ProgramError is logged as a failure, and false without an error reports nothing.
        return road_.Run(pachube_, wording_, At(2024, 3, 5, 10, 15, 0), true, [&] {
            pachube_.Send(url, "PUT", "<eeml/>", headers, "Posting data...");
            // ResponseCode tells of a failed transfer and not of the HTTP status, so a 401 that
            // arrives whole leaves it 0 and is caught by its body.
            if (pachube_.Response != " " || pachube_.ResponseCode != 0)
                throw ProgramError(PublishError::BadResponse, "Pachube", "Error Returned");
            return true;
        });
    }

    // Members are destroyed in reverse order, so the road and the channels are gone before the
    // server stops.
    TestHttpServer server_;
    HttpChannel pachube_{host_, "inetPachubeLogger", "Pachube: "};
    HttpChannel google_{host_, "inetGoogleLogger", "Google: "};
    // The parts are the start of the success text, the separator between an error and the reply,
    // and a prefix that is left empty here.
    PostWording wording_{"Pachube: Updated ", " >> ", {}};
    PostRoad road_{host_};
};

}  // namespace

TEST_F(PostRoadTest, SuccessfulPostShowsItsProgressThenItsSuccess) {
    // The delay makes the post really wait for its reply, instead of finding it there at once.
    server_.Reply(ScriptedReply().WithBody(" ").After(20));
    EXPECT_TRUE(PostTo(server_.Url("/api/feeds/1234.xml?key=k")));
    // The channel's progress comes first and the road's success text last. The activity given to
    // Send appears where the general text about receiving would stand.
    EXPECT_THAT(host_.statusTexts,
                ElementsAre("Pachube: Connecting...", "Pachube: Request sent",
                            "Pachube: Posting data...", "Pachube: Response received",
                            "Pachube: 200 OK", "Pachube: Updated 3/5/2024 10:15:00 AM"));
    EXPECT_TRUE(host_.errors.isEmpty());
    EXPECT_TRUE(pachube_.Done);
    EXPECT_EQ(pachube_.Activity, "Posting data...");
    EXPECT_TRUE(host_.timer.isActive());
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].Target, "/api/feeds/1234.xml?key=k");
}

TEST_F(PostRoadTest, ReplyLongerThanAChunkArrivesWholeAndInOrder) {
    QByteArray body;
    // The digits repeat in a known order, so a lost or swapped piece shows up in the comparison.
    for (int i = 0; i < 5000; ++i) body += char('0' + i % 10);
    // Even status 200 fails here, because the body is not one blank. With each status the code
    // stays 0 and the body is kept whole.
    for (const int status : {200, 401, 403, 500}) {
        SCOPED_TRACE(status);
        server_.Reply(ScriptedReply().WithStatus(status, "Status").WithBody(body).InPieces(6, 5));
        EXPECT_FALSE(PostTo(server_.Url("/feed")));
        EXPECT_TRUE(pachube_.Done);
        EXPECT_EQ(pachube_.Response, QString::fromLatin1(body));
        EXPECT_EQ(pachube_.ResponseCode, 0);
        // The report hands all of it to the log, which keeps what a reader needs.
        EXPECT_EQ(host_.errors.last(), "Pachube: Error Returned >> " + QString::fromLatin1(body));
    }
}

TEST_F(PostRoadTest, ProgressTextsOfTheHandler) {
    HttpChannel twitter{host_, "inetTwitterLogger", "Twitter: "};
    struct Case {
        int16_t state;
        bool done;
        const char* shown;  // nothing when empty
    };
    // Once Done is set, icDisconnected shows nothing, while before the end it does. A state that
    // the handler does not know, such as 42, is passed over in silence.
    const Case cases[] = {
        {icNone, false, ""},
        {icResolvingHost, false, "Twitter: Resolving host..."},
        {icConnected, false, "Twitter: Connected"},
        {icReceivingResponse, false, "Twitter: Receiving response..."},
        {icReceivingResponse, true, "Twitter: Receiving response..."},  // also after the end
        {icResponseReceived, true, ""},                                 // the success text stays
        {icDisconnecting, true, ""},
        {icDisconnected, true, ""},
        {icDisconnected, false, "Twitter: Disconnected"},
        {42, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << (c.done ? " after the end" : ""));
        host_.statusTexts.clear();
        twitter.Done = c.done;
        // The handler is called directly, with Done set by hand, so no request or server is
        // needed.
        twitter.inet_StateChanged(c.state);
        if (*c.shown) {
            EXPECT_THAT(host_.statusTexts, ElementsAre(c.shown));
        } else {
            EXPECT_TRUE(host_.statusTexts.isEmpty());
        }
    }
    // A set activity replaces the general receiving text, behind the same channel prefix.
    twitter.Activity = "Authenticating...";
    twitter.inet_StateChanged(icReceivingResponse);
    EXPECT_EQ(host_.Status(), "Twitter: Authenticating...");
}

TEST_F(PostRoadTest, FailuresAreReportedAsEachServiceWordsThem) {
    const QString reply = "Error=BadAuthentication\nSID=s1d\nLSID=ls1d\nAuth=t0ken";
    struct Case {
        PostWording wording;
        ProgramError error;
        const char* logged;
    };
    // Source and description are joined by a colon, and a description that brings its own prefix
    // keeps it. Only a BadResponse may add the reply, after the wording's separator. The last
    // wording has a prefix of its own, and there the reply is left out.
    const Case cases[] = {
        {{"Google Docs: Updated ", " >> ", {}},
         ProgramError(PublishError::BadResponse, "Google", "Invalid response"),
         "Google: Invalid response >> Error=BadAuthentication\nSID=s1d\nLSID=ls1d\nAuth=t0ken"},
        {{"Google PowerMeter: Updated ", " - ", {}},
         ProgramError(PublishError::BadResponse, "Google", "Error Returned"),
         "Google: Error Returned - Error=BadAuthentication\nSID=s1d\nLSID=ls1d\nAuth=t0ken"},
        {{"Google Docs: Updated ", " >> ", {}},
         ProgramError(PublishError::DocumentNotFound, "Google",
                      "Google: The document 'pellucor' could not be found"),
         "Google: Google: The document 'pellucor' could not be found"},
        {{"Pachube: Updated ", " >> ", {}},
         ProgramError(PublishError::BadSettings, "Pellucor", "Invalid Pachube feed"),
         "Pellucor: Invalid Pachube feed"},
        {{"Twitter: Status updated ", " >> ", "Twitter: "},
         ProgramError(PublishError::BadResponse, "Twitter", "Bad username or password"),
         "Twitter: Bad username or password"},
    };
    // The reply as it came: the host masks its secrets (SecretMaskTest).
    for (const Case& c : cases)
        EXPECT_EQ(PostReport::FailureText(c.wording, c.error, reply), c.logged);
}

TEST_F(PostRoadTest, TransportFailuresAreLoggedWithoutTheAddressSecrets) {
    server_.Reply(ScriptedReply().Silent());
    // The server accepts the request but never answers, so only this limit ends the wait.
    pachube_.inet.SetRequestTimeout(1);
    const QString secrets[] = {"hunter2", "S3CRETKEY", "bob"};
    const QString silent =
        server_.BaseUrl().insert(7, "bob:hunter2@") + "/feeds/1.xml?key=S3CRETKEY";
    const QString refused =
        TestHttpServer::RefusedUrl().insert(7, "bob:hunter2@") + "/feeds/1.xml?key=S3CRETKEY";
    for (const QString& url : {silent, refused}) {
        SCOPED_TRACE(url.toStdString());
        // The timer is single-shot, so each pass starts it afresh before checking that it still
        // runs.
        host_.timer.start();
        EXPECT_FALSE(PostTo(url));
        EXPECT_TRUE(pachube_.Done);
        // No reply came, so the text is empty and the code is not 0. The callback throws on that,
        // and the log line ends at the separator.
        EXPECT_EQ(pachube_.Response, "");
        EXPECT_NE(pachube_.ResponseCode, 0);
        EXPECT_EQ(host_.errors.last(), "Pachube: Error Returned >> ");
        // The control's own text in the status bar, and the tick goes on.
        EXPECT_THAT(host_.statusTexts.join('|').toStdString(), HasSubstr("/feeds/1.xml"));
        EXPECT_TRUE(host_.timer.isActive());
        for (const QString& secret : secrets) {
            EXPECT_THAT(host_.statusTexts.join('|').toStdString(),
                        Not(HasSubstr(secret.toStdString())));
            EXPECT_THAT(host_.errors.join('|').toStdString(), Not(HasSubstr(secret.toStdString())));
        }
    }
    // The texts of both passes are still in the list; this one comes from the silent server.
    EXPECT_THAT(host_.statusTexts.join('|').toStdString(), HasSubstr("timed out"));
}

TEST_F(PostRoadTest, RequestRefusedBeforeSendingIsReportedWithItsSource) {
    // The line break would start a second header. Send throws before anything goes out, and the
    // log names the channel's control as the source, not the service.
    EXPECT_FALSE(
        PostTo(server_.Url("/feed"), "Authorization: GoogleLogin auth=abc\nX-Injected: 1"));
    EXPECT_FALSE(PostTo("feed without a scheme"));
    EXPECT_THAT(host_.errors, ElementsAre("inetPachubeLogger: A request header holds a line break",
                                          "inetPachubeLogger: URL is malformed"));
    // Done marks the end of a request, and neither of these two ever began.
    EXPECT_FALSE(pachube_.Done);
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(host_.timer.isActive());
}

TEST_F(PostRoadTest, PostStartedInsideAnotherPostsWaitOnTheSameChannelIsRefused) {
    // This reply takes 300 ms and the inner post starts after 50 ms, so it falls inside the wait.
    // The second reply stays queued for the last post of the test.
    server_.Reply(ScriptedReply().WithBody("<updated>outer</updated>").After(300));
    server_.Reply(ScriptedReply().WithBody("<updated>other</updated>"));
    const PostWording google{"Google Docs: Updated ", " >> ", {}};
    const auto post = [&](const QString& path) {
        // The path is captured by value, the rest by reference, since Run calls the callback
        // before it returns.
        return road_.Run(google_, google, At(2024, 3, 5, 10, 15, 0), true, [&, path] {
            google_.Send(server_.Url(path), "POST", "<entry/>",
                         "Content-Type: application/atom+xml", "Posting data...");
            if (!google_.Response.contains("<updated>"))
                throw ProgramError(PublishError::BadResponse, "Google", "Invalid response");
            return true;
        });
    };
    // A menu's post that comes while the scheduled one waits for its reply.
    bool inner = true;
    // Both flags start as true, so the checks fail too if the timer's callback never runs.
    bool innerTimerOn = true;
    // This can fire only because Send handles events while it waits for the reply.
    QTimer::singleShot(50, [&] {
        inner = post("/menu");
        innerTimerOn = host_.timer.isActive();
    });
    EXPECT_TRUE(post("/scheduled"));

    EXPECT_FALSE(inner);
    EXPECT_FALSE(innerTimerOn);  // the inner post left the timer as the outer one had it
    EXPECT_THAT(host_.errors, ElementsAre("inetGoogleLogger: Still executing last request"));
    // The refused post must not touch the reply that the outer one is still waiting for.
    EXPECT_EQ(google_.Response, "<updated>outer</updated>");
    EXPECT_EQ(host_.Status(), "Google Docs: Updated 3/5/2024 10:15:00 AM");
    EXPECT_TRUE(host_.timer.isActive());
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.Requests()[0].Target, "/scheduled");

    // The channel is free again once the post is over.
    EXPECT_TRUE(post("/menu"));
}

TEST_F(PostRoadTest, ServiceThatEndsWithoutAWordReportsNothing) {
    // Stopped beforehand, to show that the road restores the timer's earlier state and does not
    // simply start it.
    host_.timer.stop();
    EXPECT_FALSE(
        road_.Run(pachube_, wording_, At(2024, 3, 5, 10, 15, 0), true, [] { return false; }));
    EXPECT_TRUE(host_.statusTexts.isEmpty());
    EXPECT_TRUE(host_.errors.isEmpty());
    EXPECT_FALSE(host_.timer.isActive());
}
