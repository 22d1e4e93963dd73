// The error log as the window keeps and shows it: no secret in any form a server echoes it in,
// and no more entries than a reader needs.

#include "InfoBoxSave.h"
#include "MainWindowFixture.h"

#include "app/frmInfoBox.h"
#include "meters/clsKillAWatt.h"
#include "platform/InternetTransfer.h"
#include "platform/StatusBar.h"
#include "support/DoubleArray.h"
#include "tests/fixtures/RtfText.h"
#include "tests/fixtures/ScopedServiceHosts.h"
#include "tests/fixtures/SecretForms.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <gmock/gmock.h>

#include <functional>

using testing::HasSubstr;
using testing::Not;

namespace {

QString Info(const frmMain& w) {
    return StatusBar(w).Panels("INFO").Caption();
}

// A server that refuses the request and echoes it back as servers write what they were sent:
// the request as it came; its address, form body, Authorization header and Basic credential
// decoded; and each of those as it is, in a JSON member, XML-escaped and percent-encoded. The
// reason phrase, which the status bar shows, repeats the Authorization header and the address.
void EchoTheRequest(ScriptedReply& reply, const RecordedRequest& request) {
    QByteArray body = request.Method + ' ' + request.Target + "\r\n";
    for (const auto& [name, value] : request.Headers) body += name + ": " + value + "\r\n";
    body += "\r\n" + request.Body + "\r\n";
    const QByteArray authorization = request.Header("Authorization");
    QStringList decoded{QUrl::fromPercentEncoding(request.Target),
                        QUrl::fromPercentEncoding(QByteArray(request.Body).replace('+', ' ')),
                        QString::fromLatin1(authorization)};
    if (authorization.startsWith("Basic "))
        decoded << QString::fromUtf8(QByteArray::fromBase64(authorization.mid(6)));
    for (const QString& text : decoded) {
        body += QJsonDocument(QJsonObject{{"token", text}}).toJson(QJsonDocument::Compact) +
                "\r\n<echo>" + text.toHtmlEscaped().toUtf8() + "</echo>\r\n" +
                QUrl::toPercentEncoding(text) + "\r\n" + text.toUtf8() + "\r\n";
    }
    reply.Status = 401;
    reply.Reason = "Echo " + authorization + ' ' + request.Target;
    reply.Body = body;
}

class ErrorLogSecretsTest : public MainWindowTest {
protected:
    // The window started with an account for every service, the Total with a value to send.
    MainWindowUnderTest& StartWithAccounts() {
        auto& w = Start();
        w.TotalKillAWatt()->SetDemandRecent(Hour, DoubleArray(0, 59, 100));
        Settings.GoogleUsername = Settings.TwitterUsername = "bob@example.com";
        Settings.GooglePassword = kGooglePassword;
        Settings.TwitterPassword = kTwitterPassword;
        Settings.PachubeFeedURL = tls_.Url("/api/feeds/1234.xml");
        Settings.PachubeAPIKey = kPachubeKey;
        Settings.PowerMeterAuthInfo = "token=" + kPowerMeterToken + "&path=/u/1";
        Settings.GoogleWorksheetsFeed = tls_.Url("/w");
        Settings.GoogleListFeed = tls_.Url("/l");
        return w;
    }

    // Every secret a post carries, and the Basic credential that Twitter's post carries the
    // account in.
    QStringList Secrets() const {
        const QString account = Settings.TwitterUsername + ':' + kTwitterPassword;
        return {kGooglePassword, kGoogleToken,     kPowerMeterToken,
                kPachubeKey,     kTwitterPassword, account.toUtf8().toBase64()};
    }

    // Fails the test for every form of every secret that Text holds.
    void ExpectNoSecretIn(const QString& text, const std::string& where) const {
        for (const QString& secret : Secrets()) {
            for (const QString& form : SecretForms(secret))
                EXPECT_THAT(text.toStdString(), Not(HasSubstr(form.toStdString())))
                    << where << ": " << secret.toStdString();
        }
    }

    // Blanks, "$", "/", "&", quotes and letters beyond ASCII, so that every encoding changes
    // them; the tokens as the services hand them out.
    const QString kGooglePassword = QString::fromUtf8("g00gle pa$$/w\xc3\xb6rd&\"x");
    const QString kGoogleToken = "DQAAAGT0KEN-s3cr3t/+x=";
    const QString kPowerMeterToken = "PMTOK-s3cr3t/+x";
    const QString kPachubeKey = QString::fromUtf8("pK3y s3cr3t/\xc3\xbc+&'k");
    const QString kTwitterPassword = QString::fromUtf8("tw1tter p\xc3\xa4ss");
    const ScopedEnvironment zone_{"TZ", QByteArray("America/New_York")};
    TestHttpServer tls_{TestHttpServer::Security::Tls};
    ScopedServiceHosts hosts_{tls_};
};

}  // namespace

TEST_F(ErrorLogSecretsTest, EchoedSecretsReachNeitherTheLogNorThePanelNorABoxNorTheSavedFile) {
    auto& w = StartWithAccounts();
    // Every text the status bar shows, right as each channel's handler has shown it.
    QStringList shown;
    for (HttpChannel* channel :
         {&w.Outputs().GoogleChannel, &w.Outputs().PachubeChannel, &w.Outputs().TwitterChannel})
        QObject::connect(&channel->inet, &platform::InternetTransfer::StateChanged,
                         [&] { shown << Info(w); });
    Publisher& outputs = w.Outputs();
    const double now = clock_.now();
    const auto echo = ScriptedReply().Echoing(EchoTheRequest);
    const struct {
        const char* service;
        std::function<void(bool)> post;
        std::vector<ScriptedReply> replies;
    } posts[] = {
        {"Pachube",
         [&](bool silent) { outputs.services.PostToPachube(now, false, silent); },
         {echo}},
        {"Google login",
         [&](bool silent) {
             outputs.services.spreadsheet.GoogleAuthToken.clear();
             outputs.services.PostToGoogleDocs(now, false, silent);
         },
         {echo}},
        {"Google row",
         [&](bool silent) {
             outputs.services.spreadsheet.GoogleAuthToken.clear();
             Settings.GoogleWorksheetsFeed = tls_.Url("/w");
             Settings.GoogleListFeed = tls_.Url("/l");
             outputs.services.PostToGoogleDocs(now, false, silent);
         },
         {ScriptedReply().WithBody("SID=x\nAuth=" + kGoogleToken.toUtf8() + "\n"), echo}},
        {"PowerMeter",
         [&](bool silent) { outputs.services.PostToPowerMeter(now, false, silent); },
         {echo}},
        {"Twitter",
         [&](bool silent) {
             outputs.services.PostToTwitter(now, w.TotalKillAWatt(), "%W", silent);
         },
         {echo}},
    };
    for (const auto& post : posts) {
        for (const bool silent : {true, false}) {
            SCOPED_TRACE(testing::Message() << post.service << (silent ? " silent" : ""));
            for (const ScriptedReply& reply : post.replies) tls_.Reply(reply);
            if (!silent) boxes_.Answer(platform::vbOK);
            post.post(silent);
            shown << Info(w);
        }
    }

    // The requests carried every secret, and the servers echoed them.
    QByteArray sent;
    for (const RecordedRequest& request : tls_.Requests())
        sent += request.Target + request.Header("Authorization") + request.Body;
    for (const QByteArray& carried :
         {QUrl::toPercentEncoding(kPachubeKey), QByteArray("Passwd=g00gle+pa%24%24"),
          kGoogleToken.toUtf8(), kPowerMeterToken.toUtf8(), Secrets().last().toUtf8()})
        EXPECT_THAT(sent.toStdString(), HasSubstr(carried.toStdString()));
    const QString log = w.ErrorLog();
    for (const char* said : {"Pachube: Error Returned >> PUT /api/feeds/1234.xml?key=***",
                             "Google: Invalid response >> POST /accounts/ClientLogin",
                             "Google: Invalid response >> POST /l", "Google: Error Returned - POST",
                             "Twitter: Invalid or no response"})
        EXPECT_EQ(log.count(said), 2) << said;
    for (const char* masked :
         {"Authorization: AuthSub token=***\r\n", R"({"token":"AuthSub token=***"})",
          "&Passwd=***&", R"({"token":"GoogleLogin auth=***"})"})
        EXPECT_THAT(log.toStdString(), HasSubstr(masked));
    EXPECT_THAT(shown.join('\n').toStdString(), HasSubstr("Twitter: 401 Echo Basic ***"));

    ExpectNoSecretIn(log, "the error log");
    ExpectNoSecretIn(shown.join('\n'), "the status bar");
    ASSERT_EQ(boxes_.Shown().size(), 5u);
    for (const platform::MessageBoxRequest& box : boxes_.Shown())
        ExpectNoSecretIn(box.title + '\n' + box.text, "a message box");

    // The "Errors!" box and the file its Save writes.
    const QString path = dataHome_.filePath("errors.rtf");
    QString boxText;
    OnNextModal<frmInfoBox>([&](frmInfoBox* box) {
        boxText = box->rtbInfo->toPlainText();
        SaveInfoBoxAs(box, path);
        box->cmdClose->click();
    });
    QTest::mouseClick(&StatusBar(w).Panels("INFO"), Qt::LeftButton);
    ExpectNoSecretIn(boxText, "the info box");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_THAT(saved.toStdString(), HasSubstr("Pachube: Error Returned"));
    ExpectNoSecretIn(QString::fromLatin1(saved), "the saved file");
    const QString savedText = RtfFileText(path);
    EXPECT_THAT(savedText.toStdString(), HasSubstr("Twitter: Invalid or no response"));
    ExpectNoSecretIn(savedText, "the saved file's text");
}

TEST_F(MainWindowTest, ErrorLogKeepsItsMostRecentEntriesAndCutsAHugeMessage) {
    auto& w = Start();
    for (int n = 1; n <= 1200; ++n)
        w.LogError(QStringLiteral("Pachube: Error Returned >> #%1\r\n<error/>").arg(n));
    QString shownText;
    OnNextModal<frmInfoBox>([&](frmInfoBox* box) {
        shownText = box->rtbInfo->toPlainText();
        box->cmdClose->click();
    });
    QTest::mouseClick(&StatusBar(w).Panels("INFO"), Qt::LeftButton);
    EXPECT_TRUE(
        shownText.startsWith("... 200 older entries were dropped\n3/5/2024 10:00:00 AM: "
                             "Pachube: Error Returned >> #201\n<error/>\n"))
        << shownText.left(100).toStdString();
    EXPECT_TRUE(shownText.endsWith("#1200\n<error/>\n"));

    // A megabyte reply of a post started from the menu: its box and its entry hold the start.
    const QString reply = "Google: Invalid response >> " + QString(1'000'000, u'x');
    boxes_.Answer(platform::vbOK);
    double when = 0;
    w.LogError(reply, when, false);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    const QString cut = reply.left(4096) + "... (995,932 more characters cut)";
    EXPECT_EQ(boxes_.Shown()[0].text, cut);
    EXPECT_EQ(w.ErrorLog(), "3/5/2024 10:00:00 AM: " + cut + "\r\n");
}
