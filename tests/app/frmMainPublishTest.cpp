// The main window's timed outputs: the CSV line from the tick, and a post's wait.

#include "MainWindowFixture.h"

#include "app/frmNotice.h"
#include "meters/clsKillAWatt.h"
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "platform/StatusBar.h"
#include "publish/PostRoad.h"
#include "tests/fixtures/ScopedServiceHosts.h"
#include "tests/fixtures/ScopedSoundLog.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTest>

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::StartsWith;

using enum UnloadMode;

namespace {

QString Info(const frmMain& w) {
    return StatusBar(w).Panels("INFO").Caption();
}

}  // namespace

TEST_F(MainWindowTest, TickWritesTheCsvLineOnItsBoundary) {
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    auto& w = Start();  // at 10:00:00: the first line is due at 10:05:00
    QFile log(dataHome_.path() + "/Brackwen/Pellucor/pellucor.csv");

    clock_.Advance(299 * 1000);
    w.tmrUpdate_Timer();
    EXPECT_FALSE(log.exists());
    clock_.Advance(1000);
    w.tmrUpdate_Timer();
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_THAT(log.readAll().toStdString(),
                StartsWith("Timestamp, Fridge\r\n3/5/2024 10:05:00 AM, "));
    log.close();
    EXPECT_EQ(Info(w), "CSV file: Updated 3/5/2024 10:05:00 AM");
    EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());

    // A changed meter list puts the names before the next line.
    w.SetWriteCSVHeader(true);
    clock_.Advance(300 * 1000);
    w.tmrUpdate_Timer();
    EXPECT_FALSE(w.WriteCSVHeader());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count("Timestamp, Fridge\r\n"), 2);
}

TEST_F(MainWindowTest, NoCsvLineWhileTheWindowCannotCommunicate) {
    StoreMeter("Fridge", 1);  // port 3 leads nowhere, and no demo mode
    auto& w = Start();
    clock_.Advance(300 * 1000);
    w.tmrUpdate_Timer();
    EXPECT_FALSE(QFile::exists(Settings.CSVFilename));
    EXPECT_TRUE(w.ErrorLog().isEmpty());
}

TEST_F(MainWindowTest, ExitAskedForDuringAPostsWaitRunsWhenTheWaitIsOver) {
    struct Case {
        const char* name;
        UnloadMode unloadMode;
        ScriptedReply reply;
        bool posted;
    };
    const Case cases[] = {
        // The session ends: the server is not waited for, the post fails at once.
        {"the session ends", vbAppWindows, ScriptedReply().Silent(), false},
        // An Exit, which asks first, lets the post have its reply.
        {"Exit", vbFormCode, ScriptedReply().WithBody(" ").After(300), true},
    };
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteStoredSection("TotalKillAWatt");
        auto& w = Start();
        if (c.unloadMode == vbFormCode) boxes_.Answer(platform::vbYes);  // to the exit question
        TestHttpServer server;
        server.Reply(c.reply);
        HttpChannel& channel = w.Outputs().PachubeChannel;

        bool posted = !c.posted;
        bool savedInside = true;
        // The program's own event loop, in which the post's wait nests.
        QEventLoop program;
        QTimer::singleShot(0, &program, [&] {
            QTimer::singleShot(50, [&] {
                w.RequestUnload(c.unloadMode);
                savedInside = SectionStored("TotalKillAWatt");
            });
            const PostWording wording{"Pachube: Updated ", " >> ", {}};
            posted = w.Outputs().road.Run(channel, wording, platform::Now(), true, [&] {
                channel.Send(server.Url("/api/feeds/1234.xml"), "PUT", "<eeml/>",
                             "Content-Type: application/atom+xml", "Posting data...");
                if (channel.Response != " ")
                    throw ProgramError(PublishError::BadResponse, "Pachube", "Error Returned");
                return true;
            });
            EXPECT_FALSE(SectionStored("TotalKillAWatt"));
            program.quit();
        });
        program.exec();

        EXPECT_EQ(posted, c.posted);
        EXPECT_FALSE(savedInside);
        if (!c.posted) {
            // Cancelled, not timed out: the stop did not wait for the control's 60 seconds.
            EXPECT_EQ(channel.ResponseCode, platform::InternetErrorCode::OperationCancelled);
            EXPECT_THAT(w.ErrorLog().toStdString(), HasSubstr(": Pachube: Error Returned >> \r\n"));
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return SectionStored("TotalKillAWatt"); }, 3000));
        EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());
        EXPECT_FALSE(channel.inet.StillExecuting());
    }
}

TEST_F(MainWindowTest, AStopInsideTheTicksPostsCancelsEveryOneAndSavesAfterTheTick) {
    StoreSetting("DemoMode", "True");
    StoreSetting("TwitterInterval", "1");
    StoreMeter("Fridge", 1);
    auto& w = Start();
    TestHttpServer plain;
    TestHttpServer tls(TestHttpServer::Security::Tls);
    ScopedServiceHosts hosts(tls);
    plain.Reply(ScriptedReply().Silent());
    tls.Reply(ScriptedReply().Silent());
    Settings.LogToPachube = true;
    Settings.PachubeFeedURL = plain.Url("/api/feeds/1234.xml");
    Settings.PachubeAPIKey = "k";
    Settings.LogToTwitter = true;
    Settings.TwitterUsername = "bob";
    Settings.TwitterPassword = "pw";
    clock_.Advance(3600 * 1000);  // 11:00: the Pachube post and the hourly tweet are due

    bool savedInsideTheTick = true;
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        // The system stops the program while the tick waits for the first server.
        QTimer::singleShot(50, [&w] { w.RequestUnload(vbAppWindows); });
        w.tmrUpdate_Timer();
        savedInsideTheTick = SectionStored("TotalKillAWatt");
        program.quit();
    });
    program.exec();

    EXPECT_FALSE(savedInsideTheTick);
    ASSERT_TRUE(QTest::qWaitFor([] { return SectionStored("TotalKillAWatt"); }, 3000));
    // Each post's request was cancelled, not timed out: the second one's too, which started
    // after the stop.
    for (const HttpChannel* channel : {&w.Outputs().PachubeChannel, &w.Outputs().TwitterChannel})
        EXPECT_EQ(channel->ResponseCode, platform::InternetErrorCode::OperationCancelled);
    EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, AlarmIsTweetedByTheTwitterServiceWhenAsked) {
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    auto& w = Start();
    TestHttpServer tls(TestHttpServer::Security::Tls);
    ScopedServiceHosts hosts(tls);
    ScopedSoundLog sounds;
    Settings.TwitterUsername = "bob";
    Settings.TwitterPassword = "pw";
    Settings.TwitterAlarmMessage = "The %N alarms";
    // Outside its zone for 61 seconds, past its 60-second duration.
    const std::shared_ptr<clsKillAWatt> fridge = w.colKillAWatts().Items().front();
    fridge->SetAlarmActive(true);
    fridge->AddSample(120, 10, 1500, clock_.now() - 61.0 / 86400, clock_.tick() - 61000);
    fridge->AddSample(120, 10, 1500, clock_.now(), clock_.tick());
    ASSERT_TRUE(fridge->AlarmTripped() && fridge->AlarmNotifyDue());
    Settings.AlarmsToTwitter = true;
    tls.Reply(ScriptedReply().WithBody("<status><created_at>now</created_at></status>"));
    w.CheckAlarms(clock_.now());
    ASSERT_EQ(tls.Requests().size(), 1u);
    EXPECT_EQ(tls.Requests()[0].Target, "/statuses/update.xml");
    EXPECT_EQ(tls.Requests()[0].Body, "status=The+Fridge+alarms");
    EXPECT_THAT(Info(w).toStdString(), StartsWith("Twitter: Status updated "));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmNotice*>(window)) delete window;
    }
}

TEST_F(MainWindowTest, ChangedGoogleAccountMakesTheNextSpreadsheetPostSignInAgain) {
    auto& w = Start();
    GoogleSpreadsheet& spreadsheet = w.Outputs().services.spreadsheet;
    spreadsheet.GoogleAuthToken = "T0KEN";
    w.ClearGoogleAuthToken();  // what the options dialog asks for after such a change
    EXPECT_EQ(spreadsheet.GoogleAuthToken, "");
}
