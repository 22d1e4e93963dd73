// The online services as the program runs them: from the scheduler, over https wherever a
// secret travels, and without a secret in any text the user sees or any file.

#include "ServicesFixture.h"

#include "app/ProgramSettings.h"
#include "platform/Registry.h"
#include "publish/Publisher.h"
#include "publish/SecretMask.h"
#include "publish/frmAddGoogleCalendarEvent.h"
#include "support/DoubleArray.h"
#include "support/ServiceHosts.h"
#include "tests/fixtures/Child.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/ScopedRegistryStore.h"
#include "tests/fixtures/ScriptedMessageBoxes.h"

#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Makes four services due at the same moment and lets one run of the scheduler post to all of
// them. Pachube goes to the plain server and the others share tls_, whose list of requests shows
// the order in which they took their turn.
TEST_F(ServicesTest, ScheduledOutputsPostToTheirServicesInTheirOrder) {
    // Fixes the zone, as the status texts below spell out the local time.
    ScopedEnvironment zone("TZ", QByteArray("Etc/UTC"));
    Publisher publisher(host_);
    host_.AddMeter("Fridge", 120, 100);
    host_.total->SetDemandRecent(Hour, DoubleArray(0, 59, 100));
    Settings.LogToCSV = false;
    Settings.LogToPachube = Settings.LogToGoogle = Settings.LogToPowerMeter = true;
    Settings.LogToTwitter = true;
    Settings.PachubeFeedURL = plain_.Url("/api/feeds/1234.xml");
    Settings.GoogleUsername = Settings.TwitterUsername = "bob";
    Settings.GooglePassword = Settings.TwitterPassword = "pw";
    Settings.PowerMeterAuthInfo = "token=T0K&path=/u/1";
    plain_.Reply(ScriptedReply().WithBody(" "));
    // Six replies for three services: login, two lookups and row for the spreadsheet, then one
    // each for PowerMeter and Twitter. They are handed out in turn, so a change in the order of
    // the services has to be made here too.
    tls_.Reply(ScriptedReply().WithBody("Auth=T0KEN\n"))
        .Reply(ScriptedReply().WithBody("<entry><title>pellucor</title><link rel='#worksheetsfeed' "
                                        "href='" +
                                        tls_.Url("/w").toUtf8() + "'/></entry>"))
        .Reply(ScriptedReply().WithBody("<entry><title>Sheet1</title><link rel='#listfeed' href='" +
                                        tls_.Url("/l").toUtf8() + "'/></entry>"))
        .Reply(ScriptedReply().WithBody("<updated>row</updated>"))
        .Reply(ScriptedReply().WithBody("<updated>measurement</updated>"))
        .Reply(ScriptedReply().WithBody("<created_at>status</created_at>"));
    // The same value is used as the due time of each service and as the time of the run, so none
    // is left for a later one.
    const double midnight = At(2024, 3, 6, 0, 0, 0);
    publisher.scheduler.NextPachubeTime = publisher.scheduler.NextGoogleTime = midnight;
    publisher.scheduler.NextPowerMeterTime = publisher.scheduler.NextTwitterTime = midnight;
    publisher.scheduler.RunScheduledLogging(midnight);

    ASSERT_EQ(plain_.Requests().size(), 1u);
    EXPECT_EQ(plain_.Requests()[0].Method, "PUT");
    std::vector<std::string> targets;
    for (const RecordedRequest& request : tls_.Requests())
        targets.push_back(request.Target.toStdString());
    // The short paths /w and /l come from the links in the two feeds, which shows that the links
    // were followed and not built from a pattern.
    EXPECT_THAT(targets,
                ElementsAre("/accounts/ClientLogin", "/feeds/spreadsheets/private/full", "/w", "/l",
                            "/powermeter/feeds/u/1.d1/durMeasurement", "/statuses/update.xml"));
    // The selected meter's figures in the default message.
    EXPECT_THAT(tls_.Requests()[5].Body.toStdString(),
                testing::StartsWith("status=Currently+using+120.00+W%2C+"));
    EXPECT_EQ(Errors(), "");
    // Other texts, such as those shown while posting, may stand between these, and their order
    // does not matter.
    EXPECT_THAT(host_.statusTexts,
                testing::IsSupersetOf({"Pachube: Updated 3/6/2024 12:00:00 AM",
                                       "Google Docs: Updated 3/6/2024 12:00:00 AM",
                                       "Google PowerMeter: Updated 3/6/2024 12:00:00 AM",
                                       "Twitter: Status updated 3/6/2024 12:00:00 AM"}));
}

// Reads the built-in table, since the one in force under the fixture points at the test servers.
TEST(ServiceHostTable, EveryServiceThatCarriesASecretIsReachedOverHttps) {
    const ServiceHostTable hosts = ServiceHosts::BuiltIn();
    for (const QString& host : {hosts.GoogleAccounts, hosts.GoogleSpreadsheets,
                                hosts.GooglePowerMeter, hosts.GoogleCalendar, hosts.Twitter})
        EXPECT_TRUE(host.startsWith("https://")) << host.toStdString();
}

// Failing runs of every service with secrets of their own, then a save of the settings: no
// secret is in the error log, the status bar, a message box or a file in the clear. The host
// keeps and shows the texts under the road's mask, which the services told what they carried.
TEST_F(ServicesTest, SecretsReachNoLogNoPanelNoBoxAndNoFile) {
    // Keeps the saved settings in a store of the test's own, whose folder is searched at the end.
    ScopedRegistryStore store;
    QTemporaryDir dataHome;
    // Sends files written to the data folder to a place that is searched as well and removed
    // afterwards.
    ScopedEnvironment data("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    ScopedEnvironment zone("TZ", QByteArray("America/New_York"));
    // Each secret has its own text, so a failure tells which one got out. In order: Google
    // password, Twitter password, Pachube key, PowerMeter token, spreadsheet token, calendar
    // password, calendar token. They hold only letters, digits and hyphens, which encoding for a
    // form or an address leaves alone, so one search finds them either way.
    const QStringList secrets = {"gP4ss-s3cret", "tP4ss-s3cret",   "pK3y-s3cret",  "pmT0k-s3cret",
                                 "gT0k-s3cret",  "calP4ss-s3cret", "calT0k-s3cret"};
    host_.AddMeter("Fridge", 120, 100);
    host_.total->SetDemandRecent(Hour, DoubleArray(0, 59, 100));
    Settings.PachubeFeedURL = plain_.Url("/api/feeds/1234.xml");
    Settings.PachubeAPIKey = secrets[2];
    Settings.GoogleUsername = Settings.TwitterUsername = "bob";
    Settings.GooglePassword = secrets[0];
    Settings.TwitterPassword = secrets[1];
    Settings.PowerMeterAuthInfo = "token=" + secrets[3] + "&path=/u/1";

    // Pachube: rejected with the key echoed, then no server.
    plain_.Reply(
        ScriptedReply().WithStatus(401, "Unauthorized").WithBody("bad key=" + secrets[2].toUtf8()));
    services_.PostToPachube(when_, true, false);
    Settings.PachubeFeedURL = TestHttpServer::RefusedUrl() + "/api/feeds/1234.xml";
    services_.PostToPachube(when_, true, false);
    // Google: signed in, the row refused with the token echoed; then rejected credentials.
    tls_.Reply(ScriptedReply().WithBody("SID=x\nAuth=" + secrets[4].toUtf8() + "\n"))
        .Reply(ScriptedReply().WithBody("<entry><title>pellucor</title><link rel='#worksheetsfeed' "
                                        "href='" +
                                        tls_.Url("/w").toUtf8() + "'/></entry>"))
        .Reply(ScriptedReply().WithBody("<entry><title>Sheet1</title><link rel='#listfeed' href='" +
                                        tls_.Url("/l").toUtf8() + "'/></entry>"))
        .Reply(ScriptedReply()
                   .WithStatus(401, "Token invalid")
                   .WithBody("Auth=" + secrets[4].toUtf8() + " expired"))
        .Reply(ScriptedReply()
                   .WithStatus(403, "Forbidden")
                   .WithBody("Error=BadAuthentication\nPasswd=" + secrets[0].toUtf8()));
    // Uses four of the five replies queued above. The refused row drops the token, so the second
    // post has to sign in again and meets the 403.
    services_.PostToGoogleDocs(when_, true, true);
    services_.PostToGoogleDocs(when_, true, true);
    // PowerMeter: refused with its token echoed.
    tls_.Reply(
        ScriptedReply().WithStatus(401, "Unauthorized").WithBody("token=" + secrets[3].toUtf8()));
    services_.PostToPowerMeter(when_, false, false);
    // Twitter: rejected and not prompted, then no answer.
    tls_.Reply(
        ScriptedReply().WithStatus(401, "Unauthorized").WithBody("Could not authenticate you"));
    services_.PostToTwitter(when_, host_.meters.front(), "%W", true);
    // The calendar form: signed in, the event refused with the token echoed in a header.
    ScriptedMessageBoxes boxes;
    {
        auto* form = new frmAddGoogleCalendarEvent;
        Child<QLineEdit>(*form, "txtEmailAddress").setText("bob");
        Child<QLineEdit>(*form, "txtPassword").setText(secrets[5]);
        // One click leads to three requests: the login and two refused attempts at the event. The
        // echoed token is spelled auth in one refusal and Auth in the other, so the mask has to
        // work for both.
        tls_.Reply(ScriptedReply().WithBody("Auth=" + secrets[6].toUtf8() + "\n"))
            .Reply(ScriptedReply()
                       .WithStatus(400, "Bad")
                       .WithHeader("X-Echo", "auth=" + secrets[6].toUtf8()))
            .Reply(ScriptedReply()
                       .WithStatus(400, "Bad")
                       .WithHeader("X-Echo", "Auth=" + secrets[6].toUtf8()));
        // Has to be set before the click, which shows the box before it returns.
        boxes.Answer(platform::vbOK);
        Child<QPushButton>(*form, "cmdAdd").click();
        delete form;
    }
    // Two errors each from Pachube and Google, one each from PowerMeter and Twitter; the calendar
    // form reports in a box instead. Without these counts a run that said nothing would pass the
    // searches below.
    ASSERT_EQ(host_.errors.size(), 6);
    ASSERT_EQ(boxes.Shown().size(), 1u);

    QString notes;
    // Saved only now, with the passwords, the key and the PowerMeter token all in the settings, so
    // that the files searched below had every chance to contain them.
    ASSERT_TRUE(ProgramSettingsStore::SaveSettings(false, {}, notes));
    const SecretMask& mask = road_.Secrets();
    // The test host keeps its texts unmasked, so the mask is applied here. It knows only the
    // secrets the services reported to it, so one that was not reported would show up in the
    // search.
    const QString logged = mask.Mask(host_.errors.join('\n'));
    QString seen = logged + mask.Mask(host_.statusTexts.join('\n'));
    // Added without the mask: the form itself has to keep its secrets out of what it shows.
    for (const platform::MessageBoxRequest& box : boxes.Shown()) seen += box.title + box.text;
    for (const QString& folder : {store.ConfigHome(), dataHome.path()}) {
        // Hidden files and subfolders are included, as settings are often kept in either.
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray bytes = file.readAll();
            for (const QString& secret : secrets) {
                EXPECT_FALSE(bytes.contains(secret.toUtf8())) << file.fileName().toStdString();
                // The same secret as two bytes per character, the way QString holds it in memory.
                // A file written in that form would pass the UTF-8 search above.
                const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()),
                                       secret.size() * 2);
                EXPECT_FALSE(bytes.contains(utf16)) << file.fileName().toStdString();
            }
        }
    }
    for (const QString& secret : secrets)
        EXPECT_THAT(seen.toStdString(), Not(HasSubstr(secret.toStdString())));
    // What was said is still said.
    EXPECT_THAT(logged.toStdString(), HasSubstr("Google: Invalid response >> Auth=***"));
}
