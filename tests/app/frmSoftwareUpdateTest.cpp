// The update check against a real HTTPS server on 127.0.0.1: the offer and its three answers,
// the skipped version, the files that offer nothing, the server that does not answer, and the
// checks at start-up, every hour and from the Help menu.

#include "MainWindowFixture.h"
#include "OpenedUrls.h"

#include "app/frmSoftwareUpdate.h"
#include "app/modMain.h"
#include "meters/clsKillAWatt.h"
#include "support/modVersion.h"
#include "tests/fixtures/Child.h"
#include "tests/fixtures/ScopedLocale.h"
#include "tests/fixtures/ScopedServiceHosts.h"
#include "tests/fixtures/StoreFaults.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// Goes through the button's own click, so the dialog's handlers run as they would for a user. It
// is meant to be called from an OnNextModal callback, while the modal dialog is open; a disabled
// button ignores the click.
void Press(frmSoftwareUpdate* dialog, const char* button) {
    Child<QPushButton>(*dialog, button).click();
}

// The check's hook for the time its requests may take (never made: only its statics are used).
struct UpdateCheckTimeout : frmSoftwareUpdate {
    using frmSoftwareUpdate::RequestTimeout;
    using frmSoftwareUpdate::SetRequestTimeout;
};

// The time each request of a check may take, while it lives.
class ScopedRequestTimeout {
public:
    // The old limit is read in the initializer list, before the body sets the new one; the other
    // way round, the destructor would put back the new limit.
    explicit ScopedRequestTimeout(int32_t seconds)
        : previous_(UpdateCheckTimeout::RequestTimeout()) {
        UpdateCheckTimeout::SetRequestTimeout(seconds);
    }
    // Runs also when a failed ASSERT leaves the test early, so a short limit does not leak into
    // the tests that follow.
    ~ScopedRequestTimeout() { UpdateCheckTimeout::SetRequestTimeout(previous_); }

private:
    int32_t previous_;
};

// A test scripts the server's replies with Serve, sets a handler for the dialog or an answer for
// the message box, and only then calls Check, which returns once the dialog is closed.
class SoftwareUpdateTest : public MainWindowTest {
protected:
    // The versions in the tests are chosen against 2.0: 2.1 and 2.2 are newer, 2.0 is the same and
    // 1.9 is older. If the program's version changes, this fails first and tells why the others
    // do.
    SoftwareUpdateTest() { EXPECT_EQ(modVersion::GetVersionString(), "2.0"); }

    // The update file, and the change log after it when the file names one.
    void Serve(const QByteArray& file, const QByteArray& changeLog = {}) {
        // The replies go out in the order they are queued. The check asks for the update file
        // first and for the change log second, so the two must be queued that way round.
        server_.Reply(ScriptedReply().WithBody(file));
        if (!changeLog.isEmpty()) server_.Reply(ScriptedReply().WithBody(changeLog));
    }
    // Builds the file's lines, parted by CR LF: version, release date, download address and change
    // log address. With an empty changeLog the text ends after the download's CR LF, and the check
    // then makes one request instead of two.
    QByteArray File(const char* version, const QByteArray& changeLog = "/changes.txt") {
        return QByteArray(version) + "\r\n2024-03-01\r\nhttps://example.org/get/pellucor\r\n" +
               (changeLog.isEmpty() ? QByteArray() : server_.Url(changeLog).toUtf8());
    }
    // True means that the user chose the download; an offer put off, skipped or closed gives
    // false, as does finding nothing to offer. notifyUpToDate stands for a check asked for from
    // the menu, which says so when there is nothing newer.
    static bool Check(bool notifyUpToDate) {
        return frmSoftwareUpdate::SoftwareUpdate(frmSoftwareUpdate::UpdateInformationURL(), false,
                                                 notifyUpToDate);
    }
    // A check that must make an offer, answered "Remind Me Later".
    static void CheckAndRemindLater() {
        // Set before the check, because the dialog is modal: Check does not return until something
        // has closed it.
        OnNextModal<frmSoftwareUpdate>(
            [](frmSoftwareUpdate* dialog) { Press(dialog, "cmdCancel"); });
        EXPECT_FALSE(Check(false));
    }

    // The check passes over a file holding "403" or "404" anywhere, and the files served here
    // hold the server's address: its port must hold neither.
    static std::unique_ptr<TestHttpServer> ServerOnAPortWithoutErrorCodes() {
        // A port such as 40312 holds "403" and one such as 14045 holds "404". Such a server is
        // destroyed at the end of its turn and another one is started, until the address holds
        // neither.
        for (;;) {
            auto server = std::make_unique<TestHttpServer>(TestHttpServer::Security::Tls);
            const QString url = server->BaseUrl();
            if (!url.contains(u"403") && !url.contains(u"404")) return server;
        }
    }

    // Speaks plain HTTP, unlike server_; it serves to show that the update file is not fetched
    // without TLS.
    TestHttpServer plain_;
    // Members are built in the order they are declared and destroyed in reverse. The server must
    // therefore stand before the reference to it and before hosts_, which directs the check to it
    // and goes away first.
    std::unique_ptr<TestHttpServer> tls_ = ServerOnAPortWithoutErrorCodes();
    TestHttpServer& server_ = *tls_;
    ScopedServiceHosts hosts_{server_};
    OpenedUrls urls_;
};

}  // namespace

TEST_F(SoftwareUpdateTest, ANewerVersionIsOfferedWithItsNotes) {
    struct Case {
        const char* button;  // nullptr: the close box
        bool result;
        QStringList opened;
    };
    // The close box must count as "Remind Me Later": the result is false, no page is opened and no
    // version is stored. Only cmdOK opens the download address.
    const Case cases[] = {
        {"cmdCancel", false, {}},
        {nullptr, false, {}},
        {"cmdOK", true, {"https://example.org/get/pellucor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "close box");
        // The list gathers addresses over the whole test, so each case starts with an empty one.
        urls_.Urls.clear();
        Serve(File("2.1"), "Faster.\r\nFixed the graph.");
        OnNextModal<frmSoftwareUpdate>([&](frmSoftwareUpdate* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Software Update");
            EXPECT_EQ(Child<QLabel>(*dialog, "lblTitle").text(),
                      "A new version of Pellucor is available!");
            EXPECT_EQ(Child<QLabel>(*dialog, "lblMessage").text(),
                      "Pellucor 2.1 is now available - you have 2.0. Would you like to download "
                      "the new version now?");
            EXPECT_EQ(Child<QPlainTextEdit>(*dialog, "txtReleaseNotes").toPlainText(),
                      "Faster.\nFixed the graph.");
            EXPECT_EQ(Child<QPushButton>(*dialog, "cmdSkipThisVersion").text(),
                      "Skip This Version");
            if (c.button) {
                Press(dialog, c.button);
            } else {
                dialog->close();
            }
        });
        EXPECT_EQ(Check(false), c.result);
        EXPECT_EQ(urls_.Urls, c.opened);
        // None of these three answers stores a version to skip, which is also why the next case is
        // offered 2.1 again.
        EXPECT_EQ(StoredSetting("SkipVersion"), "<missing>");
    }
    // Three cases with two requests each, the file and its change log. An ASSERT, because the
    // lines below index into the list.
    ASSERT_EQ(server_.Requests().size(), 6u);
    EXPECT_EQ(server_.Requests()[0].Method, "GET");
    EXPECT_EQ(server_.Requests()[0].Target, "/pellucor/pellucor.inf");
    EXPECT_EQ(server_.Requests()[1].Target, "/changes.txt");
    // No window of the check stays behind.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmSoftwareUpdate*>(window), nullptr);
}

// Follows the stored SkipVersion through four checks: 2.1 is skipped, 2.1 is then treated as up to
// date, 2.2 is offered in spite of the skip, and a stored 1.9 is removed because it is older than
// the running 2.0.
TEST_F(SoftwareUpdateTest, ASkippedVersionIsOfferedNoMore) {
    Serve(File("2.1"));
    OnNextModal<frmSoftwareUpdate>(
        [](frmSoftwareUpdate* dialog) { Press(dialog, "cmdSkipThisVersion"); });
    EXPECT_FALSE(Check(false));
    EXPECT_EQ(StoredSetting("SkipVersion"), "2.1");

    // The same version again: up to date, when asked from the menu.
    Serve(File("2.1", {}));
    boxes_.Answer(platform::vbOK);
    EXPECT_FALSE(Check(true));
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "You're up to date!");

    // A later version is offered again.
    Serve(File("2.2", {}));
    CheckAndRemindLater();

    // A skipped version older than the one running stops mattering: it is deleted.
    StoreSetting("SkipVersion", "1.9");
    // The file names the running version, so no dialog opens; the check still clears the outdated
    // 1.9.
    Serve(File("2.0", {}));
    EXPECT_FALSE(Check(false));
    EXPECT_EQ(StoredSetting("SkipVersion"), "<missing>");
}

TEST_F(SoftwareUpdateTest, ASkipTheStoreRefusesIsTold) {
    // Makes the store refuse this one setting, so that pressing the skip button fails at the write
    // and the user has to be told.
    StoreFaults::RefuseWritesOf("SkipVersion");
    Serve(File("2.1"));
    boxes_.Answer(platform::vbOK);
    OnNextModal<frmSoftwareUpdate>(
        [](frmSoftwareUpdate* dialog) { Press(dialog, "cmdSkipThisVersion"); });
    EXPECT_FALSE(Check(false));
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "Error!");
    EXPECT_EQ(boxes_.Shown()[0].text,
              "Pellucor could not store the version to skip; it will be offered again.");
    EXPECT_EQ(StoredSetting("SkipVersion"), "<missing>");
}

TEST_F(SoftwareUpdateTest, UpToDateIsSaidOnlyWhenAsked) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        Serve(File("2.0", {}));
        // An answer is prepared for the second pass only. One box after both passes shows that the
        // first pass said nothing.
        if (asked) boxes_.Answer(platform::vbOK);
        EXPECT_FALSE(Check(asked));
    }
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    const platform::MessageBoxRequest& box = boxes_.Shown()[0];
    EXPECT_EQ(box.text, "Pellucor 2.0 is currently the newest version available");
    EXPECT_EQ(box.icon, platform::vbInformation);
    EXPECT_EQ(box.buttons, platform::vbOKOnly);
}

TEST_F(SoftwareUpdateTest, FilesThatOfferNothingAreSilentlyPassedOver) {
    // Goes between a version and a download address: it ends the version's line and adds a
    // complete date line. The cases below can so spoil one part and leave the others valid.
    const QByteArray download = "\r\n2024-03-01\r\n";
    // Where a redirect points: it would offer 2.1, were it followed.
    TestHttpServer elsewhere(TestHttpServer::Security::Tls);
    elsewhere.Reply(ScriptedReply().WithBody(File("2.1", {})));
    struct Case {
        const char* name;
        ScriptedReply reply;
        size_t requests;
    };
    // Most replies differ from a valid offer of 2.1 in one respect. The error page and the "Not
    // Found" text come with a normal status, so they must be known by their content; the 500 and
    // the 302 carry a valid file, so they must be known by their status.
    const Case cases[] = {
        {"an error page", ScriptedReply().WithBody("<html><h1>404</h1></html>"), 1},
        {"not found", ScriptedReply().WithBody("2.1" + download + "https://x.org/Not Found"), 1},
        {"a server error", ScriptedReply().WithStatus(500, "Oops").WithBody(File("2.1", {})), 1},
        {"a redirect",
         ScriptedReply()
             .WithStatus(302, "Found")
             .WithHeader("Location", elsewhere.Url("/pellucor/pellucor.inf").toLatin1())
             .WithBody(File("2.1", {})),
         1},
        {"empty", ScriptedReply(), 1},
        {"LF line ends", ScriptedReply().WithBody("2.1\n2024-03-01\nhttps://x.org/get\n"), 1},
        {"two lines", ScriptedReply().WithBody("2.1\r\n2024-03-01\r\n"), 1},
        {"no date", ScriptedReply().WithBody("2.1\r\nsoon\r\nhttps://x.org/get"), 1},
        {"no version", ScriptedReply().WithBody("v2.1" + download + "https://x.org/get"), 1},
        {"a file download", ScriptedReply().WithBody("2.1" + download + "file:///etc/passwd"), 1},
        {"a script download", ScriptedReply().WithBody("2.1" + download + "javascript:alert(1)"),
         1},
        {"a share change log",
         ScriptedReply().WithBody("2.1" + download + "https://x.org/get\r\nsmb://host/notes"), 1},
        {"a change log that fails",
         ScriptedReply().WithBody("2.1" + download + "https://x.org/get\r\n" +
                                  TestHttpServer::RefusedUrl().toUtf8() + "/notes"),
         1},
    };
    // From here to the end of the test no dialog may open, although every check is made with
    // notifyUpToDate set: a bad file must not be reported as "up to date" either.
    NoModalExpected none;
    size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Reply(c.reply);
        EXPECT_FALSE(Check(true));
        // Requests() keeps growing over the cases, so the expected number is a running total. The
        // redirect's target and the refused change log lie on other addresses and do not count
        // here.
        requests += c.requests;
        EXPECT_EQ(server_.Requests().size(), requests);
    }
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_TRUE(urls_.Urls.isEmpty());
    EXPECT_TRUE(elsewhere.Requests().empty());

    // The file itself comes over https only.
    ServiceHostTable hosts = ServiceHosts::Current();
    hosts.UpdateServer = plain_.BaseUrl();
    ServiceHosts::Replace(hosts);
    // A valid offer stands ready on the plain server. That it sees no request at all shows that
    // the address is turned down before anything is sent.
    plain_.Reply(ScriptedReply().WithBody(File("2.1", {})));
    EXPECT_FALSE(Check(true));
    EXPECT_TRUE(plain_.Requests().empty());
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(SoftwareUpdateTest, TheReleaseDateInEitherForm) {
    // All four mean 1 March 2024. The ISO form must work under both locales, the other form only
    // in the order of its own: month first for en_US, day first for de_DE.
    const struct {
        const char* locale;
        const char* date;
    } cases[] = {{"en_US", "2024-03-01"},
                 {"de_DE", "2024-03-01"},
                 {"en_US", "3/1/2024"},
                 {"de_DE", "01.03.2024"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.date);
        ScopedLocale pin(c.locale);
        // The file ends right after the download address, without a CR LF: three lines are enough
        // for an offer.
        Serve(QByteArray("2.1\r\n") + c.date + "\r\nhttps://example.org/get");
        CheckAndRemindLater();
    }
}

TEST_F(SoftwareUpdateTest, ServerTextsAreShownAsTheyAre) {
    // The version still counts as newer than 2.0 with text after its number, whereas "v2.1", with
    // text before it, is passed over in the test above.
    Serve(File("2.1<b>new</b>"), "<h1>Notes</h1>");
    OnNextModal<frmSoftwareUpdate>([](frmSoftwareUpdate* dialog) {
        const QLabel& message = Child<QLabel>(*dialog, "lblMessage");
        // A QLabel left to detect the format itself would take the <b> for markup and show bold
        // text instead of the tags.
        EXPECT_EQ(message.textFormat(), Qt::PlainText);
        EXPECT_TRUE(message.text().startsWith("Pellucor 2.1<b>new</b> is now available"));
        EXPECT_EQ(Child<QPlainTextEdit>(*dialog, "txtReleaseNotes").toPlainText(),
                  "<h1>Notes</h1>");
        Press(dialog, "cmdCancel");
    });
    Check(false);
}

TEST_F(SoftwareUpdateTest, ALongChangeLogIsShownUpToALineEndWithANote) {
    const QString cut = "\n\n(The release notes are longer than this; the rest is not shown.)";
    QByteArray lines;  // of 79 characters and CR LF: 809 of them fit in 64 KiB
    // Each line starts from its own number, so a cut at the wrong line shows in the text. The loop
    // ends at 2529 lines, well over the limit.
    for (int i = 0; lines.size() < 200 * 1024; ++i)
        lines += QByteArray::number(i).rightJustified(79, '-') + "\r\n";
    const QByteArray smile = "\xF0\x9F\x98\x80";  // one character of two UTF-16 halves
    struct Case {
        const char* what;
        QByteArray changeLog;
        QString shown;
    };
    // The limit is 65536 UTF-16 units. Without a line end the cut falls right there. With lines it
    // falls after the 809th: 809 * 81 = 65529 fits, 810 * 81 = 65610 does not, and the last CR LF
    // is dropped. Exactly 65536 gets no note. The "a" and 32767 smiles take 1 + 2 * 32767 = 65535
    // units; one more half would split a character, so the text stops one unit short.
    const Case cases[] = {
        {"one line of a million characters", QByteArray(1'000'000, 'a'),
         QString(64 * 1024, 'a') + cut},
        {"many lines", lines,
         QString::fromLatin1(lines.left(809 * 81 - 2)).replace("\r\n", "\n") + cut},
        {"as long as it may be", QByteArray(64 * 1024, 'b'), QString(64 * 1024, 'b')},
        {"a character across the limit", "a" + smile.repeated(40'000),
         "a" + QString::fromUtf8(smile.repeated(32'767)) + cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(File("2.1"), c.changeLog);
        QString shown;
        OnNextModal<frmSoftwareUpdate>([&](frmSoftwareUpdate* dialog) {
            shown = Child<QPlainTextEdit>(*dialog, "txtReleaseNotes").toPlainText();
            Press(dialog, "cmdCancel");
        });
        EXPECT_FALSE(Check(false));
        EXPECT_EQ(shown.size(), c.shown.size());
        // Compared inside EXPECT_TRUE, so a failure does not print two texts of 64 KiB; the sizes
        // above give the first hint.
        EXPECT_TRUE(shown == c.shown);
    }
}

TEST_F(SoftwareUpdateTest, AServerThatDoesNotAnswerAsksWhetherToStopChecking) {
    // The silent server holds each check until its time is up; one second keeps the two passes
    // short.
    ScopedRequestTimeout quick(1);
    for (const int answer : {platform::vbYes, platform::vbNo}) {
        SCOPED_TRACE(answer);
        // Starts from the opposite of what the answer must leave: Yes has to turn true into false,
        // and No has to turn false into true. A check that left the setting alone would fail both
        // passes.
        Settings.AutoUpdate = answer == platform::vbYes;
        server_.Reply(ScriptedReply().Silent());
        boxes_.Answer(answer);
        EXPECT_FALSE(Check(false));
        EXPECT_EQ(Settings.AutoUpdate, answer == platform::vbNo);
    }
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    const platform::MessageBoxRequest& box = boxes_.Shown()[0];
    EXPECT_EQ(box.text,
              "Unable to contact version control server. Would you like to stop checking for "
              "updates?");
    EXPECT_EQ(box.title, "Pellucor");
    EXPECT_EQ(box.buttons, platform::vbYesNo);
    EXPECT_EQ(box.icon, 0);
    // The second button, No, is the default, so pressing Enter does not turn the checks off.
    EXPECT_EQ(box.defaultButton, 2);
}

TEST_F(SoftwareUpdateTest, ASecondCheckWhileTheOfferIsOpenIsSkipped) {
    Serve(File("2.1", {}));
    // Starts as true, so the expectation below also fails if the inner check never runs.
    bool second = true;
    OnNextModal<frmSoftwareUpdate>([&](frmSoftwareUpdate* dialog) {
        // Runs inside the first check's modal loop. It must return at once: no second request, no
        // second dialog and, although it was asked for, no "up to date" box.
        second = Check(true);
        EXPECT_EQ(server_.Requests().size(), 1u);
        Press(dialog, "cmdOK");
    });
    EXPECT_TRUE(Check(false));
    EXPECT_FALSE(second);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(SoftwareUpdateTest, TheChecksOfTheRunningProgram) {
    // At start-up, before the port opens: a later reminder lets the program start.
    Serve(File("2.1", {}));
    OnNextModal<frmSoftwareUpdate>([](frmSoftwareUpdate* dialog) { Press(dialog, "cmdCancel"); });
    window_ = std::make_unique<frmMain>();
    // True tells the caller to go on running; the test of a download chosen at start-up shows the
    // false.
    EXPECT_TRUE(modMain::StartProgram(*window_));
    frmMain& w = *window_;
    EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());
    EXPECT_EQ(server_.Requests().size(), 1u);

    // Every hour from then on.
    clock_.Advance(3600 * 1000);
    // Exactly 3600 seconds after the last check is not yet enough; the check comes with the tick
    // one second later.
    w.tmrUpdate_Timer();
    EXPECT_EQ(server_.Requests().size(), 1u);
    clock_.Advance(1000);
    Serve(File("2.0", {}));
    w.tmrUpdate_Timer();
    EXPECT_EQ(server_.Requests().size(), 2u);
    clock_.Advance(1000);
    // The hour counts anew from the check just made, so this tick asks nothing.
    w.tmrUpdate_Timer();
    EXPECT_EQ(server_.Requests().size(), 2u);

    // Taken from the tick, the download ends the program: the tick stays off.
    clock_.Advance(3600 * 1000);
    Serve(File("2.1", {}));
    OnNextModal<frmSoftwareUpdate>([](frmSoftwareUpdate* dialog) { Press(dialog, "cmdOK"); });
    w.tmrUpdate_Timer();
    EXPECT_EQ(server_.Requests().size(), 3u);
    // A tick normally leaves its timer running, even after a failure. Here it must not start it
    // again, since the window has already been unloaded.
    EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());
    EXPECT_TRUE(SectionStored("TotalKillAWatt"));  // unloaded, everything saved
    EXPECT_EQ(urls_.Urls, QStringList({"https://example.org/get/pellucor"}));
}

TEST_F(SoftwareUpdateTest, AClockPutBackChecksAnHourAfterItsNewTime) {
    Serve(File("2.0", {}));
    window_ = std::make_unique<frmMain>();
    EXPECT_TRUE(modMain::StartProgram(*window_));
    ASSERT_EQ(server_.Requests().size(), 1u);

    // A time sync puts the clock back a day: the next check comes an hour after the new time,
    // not a day and an hour later.
    clock_.Set(clock_.now() - 1, clock_.tick());
    Serve(File("2.0", {}));
    const struct {
        int64_t seconds;  // since the tick before
        size_t requests;
    } ticks[] = {{0, 1}, {3600, 1}, {1, 2}};
    // The tick at 0 seconds lets the program notice the earlier time and count from it. At 3600
    // seconds the hour is just full and nothing is asked; at 3601 the second request goes out.
    for (const auto& t : ticks) {
        clock_.Advance(t.seconds * 1000);
        window_->tmrUpdate_Timer();
        EXPECT_EQ(server_.Requests().size(), t.requests) << t.seconds;
    }
}

TEST_F(SoftwareUpdateTest, NoCheckWithoutAutoUpdateButFromTheHelpMenu) {
    StoreSetting("AutoUpdate", "False");
    window_ = std::make_unique<frmMain>();
    EXPECT_TRUE(modMain::StartProgram(*window_));
    frmMain& w = *window_;
    // Two hours is well past the time of an hourly check, so the silence comes from the setting
    // and not from the clock.
    clock_.Advance(2 * 3600 * 1000);
    w.tmrUpdate_Timer();
    EXPECT_TRUE(server_.Requests().empty());

    Serve(File("2.1", {}));
    OnNextModal<frmSoftwareUpdate>([](frmSoftwareUpdate* dialog) { Press(dialog, "cmdOK"); });
    // The menu's check goes ahead although AutoUpdate is off, and a download chosen there ends the
    // program just as one chosen from the tick does.
    Action(w, "mnuHelpSub_", 3).trigger();
    EXPECT_EQ(server_.Requests().size(), 1u);
    EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());  // the program ended for the update
    EXPECT_TRUE(SectionStored("TotalKillAWatt"));
}

TEST_F(SoftwareUpdateTest, ADownloadChosenInDemoModeEndsTheProgramSavedWithoutAQuestion) {
    StoreSetting("AutoUpdate", "False");
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    window_ = std::make_unique<frmMain>();
    ASSERT_TRUE(modMain::StartProgram(*window_));
    frmMain& w = *window_;
    // The demo meter gathers usage only through ticks; without them there would be nothing to find
    // in the store afterwards.
    for (int i = 0; i < 3; ++i) {
        clock_.Advance(1000);
        w.tmrUpdate_Timer();
    }
    const double today = w.colKillAWatts().Item(1)->Usage(Today);
    // With a usage of zero the comparison at the end would pass even if nothing had been saved.
    ASSERT_GT(today, 0);

    Serve(File("2.1", {}));
    OnNextModal<frmSoftwareUpdate>([](frmSoftwareUpdate* dialog) { Press(dialog, "cmdOK"); });
    Action(w, "mnuHelpSub_", 3).trigger();
    EXPECT_EQ(urls_.Urls, QStringList({"https://example.org/get/pellucor"}));
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());
    // The meter is read back from the store. The tolerance is relative, about fourteen digits, so
    // it stays strict however small the usage of three seconds is.
    EXPECT_NEAR(LoadStoredMeter("Fridge")->Usage(Today), today, today * 1e-14);
}

TEST_F(SoftwareUpdateTest, ADownloadChosenAtStartUpEndsTheProgram) {
    Serve(File("2.1", {}));
    OnNextModal<frmSoftwareUpdate>([](frmSoftwareUpdate* dialog) { Press(dialog, "cmdOK"); });
    window_ = std::make_unique<frmMain>();
    // False tells the caller not to run the program. The window is unloaded all the same, so its
    // settings are saved although the timer is not running.
    EXPECT_FALSE(modMain::StartProgram(*window_));
    EXPECT_FALSE(Timer(*window_, "tmrUpdate").isActive());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(SectionStored("TotalKillAWatt"));
    EXPECT_EQ(urls_.Urls, QStringList({"https://example.org/get/pellucor"}));
}
