// The internet transfer control against a real HTTP and HTTPS server on 127.0.0.1.

#include "platform/InternetTransfer.h"
#include "platform/ProgramError.h"
#include "tests/fixtures/RaisedError.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <gmock/gmock.h>

#include <functional>
#include <vector>

using namespace platform;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// One request run to its end, as the program's posts see it.
struct Outcome {
    std::vector<int16_t> states;
    // Stays icNone if the request never finished, which makes a check on it fail when the time
    // limit in Transfer strikes.
    int16_t end = icNone;
    QString body;
    std::vector<qsizetype> chunks;
};

// Starts a request and runs an event loop until icError or icResponseCompleted comes. The body is
// read inside that handler, in pieces of up to 1024 characters until GetChunk returns an empty
// one. It is read after an error too, so a test can see what is handed out of a broken reply.
Outcome Transfer(InternetTransfer& inet, const QString& url, const QString& operation = "GET",
                 const QString& data = {}, const QString& headers = {}) {
    Outcome outcome;
    QEventLoop loop;
    // Connected before Execute so that states raised during the call are recorded as well.
    const auto connection =
        QObject::connect(&inet, &InternetTransfer::StateChanged, [&](int16_t state) {
            outcome.states.push_back(state);
            if (state != icError && state != icResponseCompleted) return;
            outcome.end = state;
            for (;;) {
                const QString piece = inet.GetChunk(1024, icString).toString();
                if (piece.isEmpty()) break;
                outcome.chunks.push_back(piece.size());
                outcome.body += piece;
            }
            loop.quit();
        });
    inet.Execute(url, operation, data, headers);
    // A stop after 20 seconds for a request that never ends. The loop is the timer's context
    // object, so a timer still pending when Transfer returns dies with it.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    // The handler refers to this call's locals, and several tests use one control for a row of
    // transfers, so the connection must not outlive the call.
    QObject::disconnect(connection);
    return outcome;
}

}  // namespace

// Several writes still give a single icReceivingResponse, and the chunks follow the size the
// reader asks for, not the writes: 5000 = 4 x 1024 + 904.
TEST(InternetTransfer, LongReplyInSeveralWritesArrivesWholeInPieces) {
    TestHttpServer server;
    QByteArray body;
    for (int i = 0; i < 5000; ++i) body += char('a' + i % 26);
    server.Reply(ScriptedReply().WithHeader("X-Feed", "one").WithBody(body).InPieces(5, 20));
    InternetTransfer inet;
    const Outcome outcome =
        Transfer(inet, server.Url("/api/feeds/1.xml"), "PUT", "<eeml/>",
                 "Content-Type: application/atom+xml\r\nAuthorization:GoogleLogin auth=abc");

    EXPECT_EQ(outcome.end, icResponseCompleted);
    EXPECT_EQ(outcome.body, QString::fromLatin1(body));
    EXPECT_THAT(outcome.chunks, ElementsAre(1024, 1024, 1024, 1024, 904));
    EXPECT_THAT(outcome.states, ElementsAre(icConnecting, icRequestSent, icReceivingResponse,
                                            icResponseReceived, icResponseCompleted));
    // ResponseCode is for transport failures, so it is 0 here and the HTTP status is found in
    // ResponseInfo. Header names are looked up without regard to case: x-feed finds X-Feed.
    EXPECT_EQ(inet.ResponseCode(), 0);
    EXPECT_EQ(inet.ResponseInfo(), "200 OK");
    EXPECT_EQ(inet.GetHeader("x-feed"), "one");
    EXPECT_THAT(inet.GetHeader().toStdString(), testing::StartsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_THAT(inet.GetHeader().toStdString(), HasSubstr("\r\nX-Feed: one"));
    EXPECT_FALSE(inet.StillExecuting());

    ASSERT_EQ(server.Requests().size(), 1u);
    const RecordedRequest& request = server.Requests()[0];
    EXPECT_EQ(request.Method, "PUT");
    EXPECT_EQ(request.Target, "/api/feeds/1.xml");
    EXPECT_EQ(request.Body, "<eeml/>");
    EXPECT_EQ(request.Header("Content-Type"), "application/atom+xml");
    EXPECT_EQ(request.Header("Authorization"), "GoogleLogin auth=abc");
}

TEST(InternetTransfer, EveryHttpStatusCompletesWithItsBody) {
    struct Case {
        int status;
        QByteArray reason;
    };
    for (const Case& c : {Case{401, "Unauthorized"}, Case{403, "Forbidden"},
                          Case{500, "Internal Server Error"}, Case{302, "Found"}}) {
        SCOPED_TRACE(c.status);
        TestHttpServer server;
        // The replies carry both a login challenge and a Location on the same server, so the
        // single recorded request also shows that the control did not answer the challenge with a
        // second try.
        server.Reply(ScriptedReply()
                         .WithStatus(c.status, c.reason)
                         .WithHeader("Location", server.Url("/elsewhere").toLatin1())
                         .WithHeader("WWW-Authenticate", "Basic realm=\"feeds\"")
                         .WithBody("Error Returned: " + c.reason));
        InternetTransfer inet;
        const Outcome outcome = Transfer(inet, server.Url("/feed"), "POST", "status=hello",
                                         "Content-Type: application/x-www-form-urlencoded");
        EXPECT_EQ(outcome.end, icResponseCompleted);
        EXPECT_EQ(outcome.body, QString::fromLatin1("Error Returned: " + c.reason));
        EXPECT_EQ(inet.ResponseCode(), 0);
        EXPECT_EQ(inet.ResponseInfo(),
                  QString::number(c.status) + ' ' + QString::fromLatin1(c.reason));
        // A redirect is a reply like any other: nobody went where it points.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

TEST(InternetTransfer, RedirectsAreRepliesAndTheRequestGoesNowhereElse) {
    TestHttpServer server;
    // The same machine under another name: a host the request was never meant for.
    TestHttpServer elsewhere;
    // The name localhost differs from the host first asked, and the port leads to the second
    // server. A followed redirect would therefore show up in that server's request list.
    const QByteArray location =
        "http://localhost:" + QByteArray::number(QUrl(elsewhere.BaseUrl()).port()) + "/collect";
    struct Case {
        int status;
        QByteArray reason;
    };
    // 307 and 308 ask a client to repeat the method and body, while the others commonly lead to a
    // GET; the control treats the five alike. One server serves the whole loop, hence the total of
    // five requests below.
    for (const Case& c :
         {Case{301, "Moved Permanently"}, Case{302, "Found"}, Case{303, "See Other"},
          Case{307, "Temporary Redirect"}, Case{308, "Permanent Redirect"}}) {
        SCOPED_TRACE(c.status);
        server.Reply(
            ScriptedReply().WithStatus(c.status, c.reason).WithHeader("Location", location));
        InternetTransfer inet;
        const Outcome outcome = Transfer(inet, server.Url("/statuses/update.xml"), "POST",
                                         "status=hi", "Authorization: Basic Ym9iOnB3");
        EXPECT_EQ(outcome.end, icResponseCompleted);
        EXPECT_EQ(inet.ResponseInfo(),
                  QString::number(c.status) + ' ' + QString::fromLatin1(c.reason));
        EXPECT_EQ(inet.GetHeader("Location"), QString::fromLatin1(location));
    }
    EXPECT_EQ(server.Requests().size(), 5u);
    // Given the time a followed request would take to arrive.
    EXPECT_FALSE(elsewhere.WaitForRequests(1, 300));
}

TEST(InternetTransfer, TransportFailuresEndInTheErrorState) {
    TestHttpServer server;
    // A body cut off after 100 of its 5000 bytes.
    server.Reply(ScriptedReply().WithBody(QByteArray(5000, 'x')).ClosedAfter(100));
    InternetTransfer inet;

    Outcome outcome = Transfer(inet, server.Url("/feed"));
    EXPECT_EQ(outcome.end, icError);
    // A reply that started well still ends in icError when its body is cut off, and no state
    // follows that one.
    EXPECT_EQ(outcome.states.back(), icError);
    EXPECT_EQ(inet.ResponseCode(), InternetErrorCode::ConnectionAborted);
    EXPECT_THAT(inet.ResponseInfo().toStdString(), HasSubstr("closed the connection"));

    // The refused address uses up no scripted reply, so the one queued next belongs to the third
    // transfer. The same control is used throughout: neither failure may leave it unable to serve.
    outcome = Transfer(inet, TestHttpServer::RefusedUrl() + "/feed");
    EXPECT_EQ(outcome.end, icError);
    EXPECT_TRUE(outcome.body.isEmpty());
    EXPECT_EQ(inet.ResponseCode(), InternetErrorCode::CannotConnect);
    EXPECT_THAT(inet.ResponseInfo().toStdString(), HasSubstr("refused"));

    // The control serves the next request as usual.
    server.Reply(ScriptedReply().WithBody("fine"));
    outcome = Transfer(inet, server.Url("/feed"));
    EXPECT_EQ(outcome.end, icResponseCompleted);
    EXPECT_EQ(outcome.body, "fine");
}

TEST(InternetTransfer, SilentServerEndsAtTheDeadline) {
    TestHttpServer server;
    server.Reply(ScriptedReply().Silent());
    InternetTransfer inet;
    EXPECT_EQ(inet.RequestTimeout(), 60);
    // The limit is in seconds. One second ends well before the 20 of Transfer, so the end comes
    // from the control and not from the test giving up.
    inet.SetRequestTimeout(1);
    const Outcome outcome = Transfer(inet, server.Url("/feed"));
    EXPECT_EQ(outcome.end, icError);
    EXPECT_EQ(inet.ResponseCode(), InternetErrorCode::Timeout);
    EXPECT_THAT(inet.ResponseInfo().toStdString(), HasSubstr("timed out"));
    EXPECT_FALSE(inet.StillExecuting());
}

TEST(InternetTransfer, ReplyLargerThanTheLimitIsCutOffAndFails) {
    TestHttpServer server;
    server.Reply(ScriptedReply()
                     .WithBody(QByteArray(InternetTransfer::MaxReplySize + 10, 'y'))
                     .InPieces(4, 0));
    InternetTransfer inet;
    const Outcome outcome = Transfer(inet, server.Url("/feed"));
    EXPECT_EQ(outcome.end, icError);
    EXPECT_EQ(inet.ResponseCode(), InternetErrorCode::ReplyTooLarge);
    // Whatever part of the body is still handed out after the failure may not exceed the limit.
    EXPECT_LE(outcome.body.size(), InternetTransfer::MaxReplySize);
}

// The limits refuse no more than they say: a body of exactly the size limit, and a reply that
// takes 800 ms of a 2-second limit, complete whole.
TEST(InternetTransfer, RepliesWithinTheLimitsCompleteWhole) {
    TestHttpServer server;
    const QByteArray largest(InternetTransfer::MaxReplySize, 'y');
    const QByteArray slow(4000, 'z');
    server.Reply(ScriptedReply().WithBody(largest).InPieces(4, 0));
    server.Reply(ScriptedReply().WithBody(slow).InPieces(4, 200));  // the last piece at 800 ms
    InternetTransfer inet;
    inet.SetRequestTimeout(2);
    // The two queued replies are taken in order, so this list has to keep the order of the Reply
    // calls.
    for (const QByteArray& body : {largest, slow}) {
        SCOPED_TRACE(body.size());
        const Outcome outcome = Transfer(inet, server.Url("/feed"));
        EXPECT_EQ(outcome.end, icResponseCompleted) << inet.ResponseInfo().toStdString();
        EXPECT_EQ(inet.ResponseCode(), 0);
        EXPECT_EQ(outcome.body.size(), body.size());
    }
}

// Three outcomes are told apart. A head that never ends runs into its time limit, one that ends
// but is too big for the control gives ReplyTooLarge, and one whose headers the network library
// has dropped gives InvalidServerResponse. A raw reply holds a start, a block, how often the block
// is repeated, and an end.
TEST(InternetTransfer, HeadsBeyondTheLimitFailWithinTheDeadline) {
    const QByteArray rest = "Content-Length: 2\r\n\r\nok";
    const qsizetype endless = 1'000'000'000;  // a few terabytes: the client gives up first
    struct Case {
        const char* what;
        RawReply raw;
        int32_t code;
    };
    // An X-Some line is 1010 bytes: 66 of them make 66,660 and are refused, while 60 make 60,600
    // and pass at the end of the test. The thousand X-Flood lines are only 12,000 bytes and fail
    // by their number, not their size.
    const Case cases[] = {
        {"a status line without end",
         {"HTTP/1.1 200 ", QByteArray(64 * 1024, 'a'), endless, {}},
         InternetErrorCode::Timeout},
        {"headers without end",
         {"HTTP/1.1 200 OK\r\n", "X-Flood: 1\r\n", endless, {}},
         InternetErrorCode::Timeout},
        {"a header without end",
         {"HTTP/1.1 200 OK\r\nX-Big: ", QByteArray(64 * 1024, 'a'), endless, {}},
         InternetErrorCode::Timeout},
        {"a long reason",
         {"HTTP/1.1 404 " + QByteArray(100 * 1024, 'r') + "\r\n" + rest, {}, 0, {}},
         InternetErrorCode::ReplyTooLarge},
        {"a long header",
         {"HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(90 * 1024, 'a') + "\r\n" + rest, {}, 0, {}},
         InternetErrorCode::ReplyTooLarge},
        {"headers a little over the limit",
         {"HTTP/1.1 200 OK\r\n", "X-Some: " + QByteArray(1000, 's') + "\r\n", 66, rest},
         InternetErrorCode::ReplyTooLarge},
        // The network library drops headers it does not take, all of them.
        {"too many headers",
         {"HTTP/1.1 200 OK\r\n", "X-Flood: 1\r\n", 1000, rest},
         InternetErrorCode::InvalidServerResponse},
        {"a header too long to take",
         {"HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(300 * 1024, 'a') + "\r\n" + rest, {}, 0, {}},
         InternetErrorCode::InvalidServerResponse},
    };
    InternetTransfer inet;
    inet.SetRequestTimeout(8);  // the head has two seconds of them
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHttpServer server;
        server.Reply(ScriptedReply().AsRaw(c.raw));
        const Outcome outcome = Transfer(inet, server.Url("/feed"));
        EXPECT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(outcome.end, icError);
        EXPECT_EQ(inet.ResponseCode(), c.code);
        // Timeout and ReplyTooLarge share the wording about status and headers; the code tells
        // them apart.
        EXPECT_THAT(inet.ResponseInfo().toStdString(),
                    HasSubstr(c.code == InternetErrorCode::InvalidServerResponse
                                  ? "headers could not be read"
                                  : "status and headers"));
        EXPECT_TRUE(outcome.body.isEmpty());
        EXPECT_TRUE(inet.GetHeader().isEmpty());
        EXPECT_FALSE(inet.StillExecuting());
    }

    // A head near the limit is a head like any other.
    TestHttpServer server;
    server.Reply(ScriptedReply().AsRaw(
        {"HTTP/1.1 200 OK\r\n", "X-Some: " + QByteArray(1000, 's') + "\r\n", 60, rest}));
    const Outcome outcome = Transfer(inet, server.Url("/feed"));
    EXPECT_EQ(outcome.end, icResponseCompleted);
    EXPECT_EQ(outcome.body, "ok");
    // Repeated headers are joined with a two-character separator: 60 values of 1000 and 59
    // separators give 60,118, which is 60 x 1002 - 2.
    EXPECT_EQ(inet.GetHeader("X-Some").size(), 60 * 1002 - 2);
}

TEST(InternetTransfer, TextsKeepTheFirstLineOfAReasonAndNoMoreThanItsLimit) {
    const QByteArray rest = "\r\nContent-Length: 2\r\n\r\nno";
    struct Case {
        QByteArray reason;
        QString shown;
    };
    // The reason ends at a CR or an escape character, so what follows never gets into a text,
    // while a tab stays. A long reason is cut to MaxReasonLength, and an empty one leaves the
    // number without a trailing blank.
    const Case cases[] = {
        {"Not Found", "404 Not Found"},
        {"Not Found\rX-Injected: 1", "404 Not Found"},
        {"Not\x1b[31m Found", "404 Not"},
        {"Not\tFound", "404 Not\tFound"},
        {QByteArray(20'000, 'r'), "404 " + QString(InternetTransfer::MaxReasonLength, 'r')},
        {"", "404"},
    };
    TestHttpServer server;
    InternetTransfer inet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        server.Reply(ScriptedReply().AsRaw({"HTTP/1.1 404 " + c.reason + rest, {}, 0, {}}));
        const Outcome outcome = Transfer(inet, server.Url("/feed"));
        EXPECT_EQ(outcome.end, icResponseCompleted);
        EXPECT_EQ(outcome.body, "no");
        EXPECT_EQ(inet.ResponseInfo(), c.shown);
        // The first line of GetHeader shows the same shortened reason, so the raw one does not get
        // out that way either.
        EXPECT_EQ(inet.GetHeader().section("\r\n", 0, 0), "HTTP/1.1 " + c.shown);
    }
}

// These errors are raised by Execute itself, so there is no final state to wait for and the
// control is idle again for the next case.
TEST(InternetTransfer, RequestsThatAreRefusedBeforeSending) {
    TestHttpServer server;
    InternetTransfer inet;
    inet.setObjectName("inetPachubeLogger");
    const QString url = server.Url("/feed");
    struct Case {
        const char* what;
        QString url, operation, headers;
        int error;
    };
    const Case cases[] = {
        {"header value with LF", url, "POST", "Authorization: a\nX-Injected: 1",
         InetError::InvalidOperation},
        {"header value with CR", url, "POST", "Content-Type: a\rX: 1", InetError::InvalidOperation},
        {"line without a name", url, "POST", ": value", InetError::InvalidOperation},
        {"no http", "ftp://127.0.0.1/feed", "GET", "", InetError::BadUrl},
        {"no address", "not a feed", "GET", "", InetError::BadUrl},
        {"no operation", url, "", "", InetError::InvalidOperation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorNumberOf([&] { inet.Execute(c.url, c.operation, "x", c.headers); }),
                  c.error);
        EXPECT_FALSE(inet.StillExecuting());
    }
    try {
        // Header lines are separated by CR LF, which leaves B and C in one piece with a bare LF
        // between them. The valid first header doesn't help: the whole request is refused. The
        // error's source is the control's object name.
        inet.Execute(url, "POST", "x", "A: 1\r\nB: 2\nC: 3");
        ADD_FAILURE() << "the header was sent";
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.Source(), "inetPachubeLogger");
        EXPECT_EQ(error.Description(), "A request header holds a line break");
    }

    // One request at a time.
    server.Reply(ScriptedReply().WithBody("first").After(200));
    // The 200 ms before the reply keep the first request running while the second is tried. The
    // final count of 1 also covers the refused requests above: none of them reached the server.
    inet.Execute(url, "GET");
    EXPECT_EQ(ErrorNumberOf([&] { inet.Execute(url, "GET"); }), InetError::Executing);
    server.WaitForRequests(1);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(InternetTransfer, CertificatesAreVerified) {
    TestHttpServer trusted(TestHttpServer::Security::Tls);
    TestHttpServer untrusted(TestHttpServer::Security::UntrustedTls);
    trusted.Reply(ScriptedReply().WithBody("<updated>"));
    InternetTransfer inet;

    Outcome outcome = Transfer(inet, untrusted.Url("/feeds"), "POST", "x");
    EXPECT_EQ(outcome.end, icError);
    EXPECT_EQ(inet.ResponseCode(), InternetErrorCode::CertificateAuthorityInvalid);
    EXPECT_THAT(inet.ResponseInfo().toStdString(), HasSubstr("certificate"));
    // The handshake fails before any part of the request is sent, so the server has nothing to
    // record.
    EXPECT_TRUE(untrusted.Requests().empty());

    // After a failed handshake the same control reaches a server it trusts.
    outcome = Transfer(inet, trusted.Url("/feeds"), "POST", "x");
    EXPECT_EQ(outcome.end, icResponseCompleted);
    EXPECT_EQ(outcome.body, "<updated>");
    // icConnected is reported for this TLS connection; the exact list of states for the plain HTTP
    // transfer above has none.
    EXPECT_THAT(outcome.states, testing::Contains(icConnected));
}

TEST(InternetTransfer, TextsNeverShowTheSecretsOfAnAddress) {
    TestHttpServer server;
    server.Reply(ScriptedReply().Silent());
    const QString secrets[] = {"s3cr3tpw", "APIKEY123", "alice"};
    const QString refused = TestHttpServer::RefusedUrl();
    // The first 7 characters are the scheme with its slashes, behind which the user name and
    // password are put. The first address fails by refusal and the second by timeout, so the texts
    // of two different failures are checked.
    const QString urls[] = {
        refused.left(7) + "alice:s3cr3tpw@" + refused.mid(7) + "/feeds/1.xml?key=APIKEY123",
        server.BaseUrl().left(7) + "alice:s3cr3tpw@" + server.BaseUrl().mid(7) +
            "/feeds/1.xml?key=APIKEY123#APIKEY123",
    };
    InternetTransfer inet;
    inet.SetRequestTimeout(1);
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        const Outcome outcome = Transfer(inet, url, "PUT", "<eeml/>");
        EXPECT_EQ(outcome.end, icError);
        EXPECT_THAT(inet.ResponseInfo().toStdString(), HasSubstr("/feeds/1.xml"));
        for (const QString& secret : secrets)
            EXPECT_THAT(inet.ResponseInfo().toStdString(), Not(HasSubstr(secret.toStdString())));
    }
    // User name, password, query and fragment are dropped; scheme, host, port and path stay.
    EXPECT_EQ(InternetTransfer::LoggableUrl(QUrl(urls[1])), server.Url("/feeds/1.xml"));
}

// FetchURL blocks and returns the body, for a 404 as well, so a caller can't take a returned text
// for success. Failures are raised as errors while StateChanged stays silent: a timeout has its
// own number, and a refused connection gives RequestFailed.
TEST(InternetTransfer, FetchUrlWaitsWithoutEvents) {
    TestHttpServer server;
    server.Reply(
        ScriptedReply().WithBody("2.1\r\n3/5/2024\r\nhttp://example/download").InPieces(3, 10));
    server.Reply(ScriptedReply().WithStatus(404, "Not Found").WithBody("404 Not Found"));
    server.Reply(ScriptedReply().Silent());
    InternetTransfer inet;
    int events = 0;
    QObject::connect(&inet, &InternetTransfer::StateChanged, [&events] { ++events; });

    EXPECT_EQ(inet.FetchURL(server.Url("/pellucor/pellucor.inf")),
              "2.1\r\n3/5/2024\r\nhttp://example/download");
    EXPECT_EQ(inet.FetchURL(server.Url("/pellucor/changes.txt")), "404 Not Found");
    inet.SetRequestTimeout(1);
    EXPECT_EQ(ErrorNumberOf([&] { inet.FetchURL(server.Url("/pellucor/pellucor.inf")); }),
              InetError::Timeout);
    EXPECT_EQ(ErrorNumberOf([&] { inet.FetchURL(TestHttpServer::RefusedUrl()); }),
              InetError::RequestFailed);
    EXPECT_EQ(events, 0);
}

TEST(InternetTransfer, WaitsAreCountedAndAStopCancelsEveryOne) {
    TestHttpServer server;
    server.Reply(ScriptedReply().Silent()).Reply(ScriptedReply().Silent());
    InternetTransfer post;
    InternetTransfer fetch;
    std::vector<int16_t> postStates;
    QObject::connect(&post, &InternetTransfer::StateChanged,
                     [&postStates](int16_t state) { postStates.push_back(state); });
    int countedInside = 0;
    int fetchError = 0;
    // A fetch that starts inside the post's wait, and a stop inside the fetch's.
    QTimer::singleShot(50, [&] {
        // The inner timer has to be set before FetchURL, which blocks until its wait ends. It
        // fires about 100 ms in, inside both waits, and so counts 2.
        QTimer::singleShot(50, [&] {
            countedInside = InternetTransfer::RunningWaits();
            InternetTransfer::CancelWaits();
        });
        fetchError = ErrorNumberOf([&] { fetch.FetchURL(server.Url("/pellucor/pellucor.inf")); });
    });
    EXPECT_EQ(InternetTransfer::RunningWaits(), 0);
    // This call returns only after the fetch nested in its wait has unwound, so fetchError is set
    // by then. Both replies are silent and the default limit is 60 seconds, so it is the cancel
    // that ends them.
    post.ExecuteAndWait(server.Url("/feed"), "PUT", "<eeml/>", {}, WaitInput::Handled);

    EXPECT_EQ(countedInside, 2);
    EXPECT_EQ(InternetTransfer::RunningWaits(), 0);
    // A stop is no fault of the server's: the update check asks nothing about it.
    EXPECT_EQ(fetchError, InetError::RequestFailed);
    EXPECT_EQ(post.ResponseCode(), InternetErrorCode::OperationCancelled);
    ASSERT_FALSE(postStates.empty());
    EXPECT_EQ(postStates.back(), icError);
    EXPECT_FALSE(post.StillExecuting());
    EXPECT_FALSE(fetch.StillExecuting());
}

TEST(InternetTransfer, ControlDestroyedWhileARequestRunsTakesItsReplyAlong) {
    TestHttpServer server;
    server.Reply(ScriptedReply().WithBody("late").After(300));
    int events = 0;
    {
        InternetTransfer inet;
        QObject::connect(&inet, &InternetTransfer::StateChanged, [&events] { ++events; });
        inet.Execute(server.Url("/feed"), "GET");
        // The request has to have arrived, so that the control is destroyed with a reply really on
        // its way.
        server.WaitForRequests(1);
    }
    const int seen = events;
    // 600 ms is twice the reply's delay: had the reply survived the control, its arrival would
    // fall in this time.
    QDeadlineTimer deadline(600);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(events, seen);
}
