// The alarm check and its notice: when an alarm sounds, shows a notice and is tweeted, the
// rule of the one loaded window, and the notice's layout, pointer, click and timer rules.

#include "MainWindowFixture.h"

#include "app/Alarms.h"
#include "app/ProgramSettings.h"
#include "app/frmNotice.h"
#include "meters/clsKillAWatt.h"
#include "platform/OleDate.h"
#include "platform/Twips.h"
#include "support/RegionalSettings.h"
#include "tests/fixtures/Child.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedLocale.h"
#include "tests/fixtures/ScopedSoundLog.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

using enum UnloadMode;

namespace {

double Start() {
    return platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 0, 0);
}

std::vector<frmNotice*> Notices() {
    std::vector<frmNotice*> notices;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* notice = qobject_cast<frmNotice*>(w)) notices.push_back(notice);
    return notices;
}

// The notice's controls, found by name.
QLabel& Label(const frmNotice& notice, const char* name) {
    return Child<QLabel>(notice, name);
}
QTimer& ScrollTimer(const frmNotice& notice) {
    return Child<QTimer>(notice, "tmrScrollForm");
}
// The height (twips) the notice grows to: its border is drawn that high.
double TargetHeight(const frmNotice& notice) {
    return platform::PixelsToTwips(Child<QFrame>(notice, "shpBorder").height());
}

// Runs the event loop until the notice has slid up and its display time runs.
void WaitUntilUp(const frmNotice* notice) {
    ASSERT_TRUE(QTest::qWaitFor([notice] { return ScrollTimer(*notice).isActive(); }, 5000));
}

// Ends every notice at once, so that none counts as a window in the next test.
void DeleteNotices() {
    for (frmNotice* notice : Notices()) delete notice;
}

class AlarmCheck : public testing::Test {
protected:
    AlarmCheck() { main_.setObjectName("frmMain"); }
    ~AlarmCheck() override {
        DeleteNotices();
        Settings = saved_;
    }

    // A meter outside its alarm zone for 61 seconds, past its 60-second duration: tripped,
    // and its notice due.
    std::shared_ptr<clsKillAWatt> Tripped(const QString& name, double watts = 1500) {
        auto m = std::make_shared<clsKillAWatt>();
        m->SetName(name);
        m->SetAlarmActive(true);
        m->AddSample(120, 10, watts, Start() - 61.0 / 86400, 1000);
        m->AddSample(120, 10, watts, Start(), 62000);
        return m;
    }

    ScopedLocale locale_{"en_US"};
    ScopedClock clock_{Start(), 62000};
    ScopedSoundLog sounds_;
    ProgramSettings saved_ = Settings;
    QWidget main_;  // the program's one window
    Alarms alarms_{&main_};
};

TEST_F(AlarmCheck, TrippedButNotDueDoesNothing) {
    const auto m = Tripped("Fridge");
    m->ResetAlarmNotify();
    m->AddSample(120, 10, 1500, Start() + 1.0 / 86400, 63000);
    ASSERT_TRUE(m->AlarmTripped());
    ASSERT_FALSE(m->AlarmNotifyDue());
    Settings.AlarmsToTwitter = true;
    int tweets = 0;
    alarms_.PostToTwitter = [&](double, const std::shared_ptr<clsKillAWatt>&, const QString&,
                                bool) { ++tweets; };
    alarms_.CheckAlarms(Start(), {m});
    EXPECT_TRUE(sounds_.Played().isEmpty());
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(tweets, 0);
}

TEST_F(AlarmCheck, TwoMetersDueSoundTwiceAndShowOneNoticeForTheFirst) {
    const auto fridge = Tripped("Fridge");
    const auto heater = Tripped("Heater", 2500);
    alarms_.CheckAlarms(Start(), {fridge, heater});
    ASSERT_EQ(sounds_.Played().size(), 2);
    EXPECT_TRUE(sounds_.Played()[0].endsWith("/notice.wav"));
    const std::vector<frmNotice*> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    WaitUntilUp(notices[0]);
    EXPECT_EQ(Label(*notices[0], "lblNoticeHeader").text(), "Alarm!");
    EXPECT_EQ(Label(*notices[0], "lblNoticeText").text(), "Fridge: Using 1,500.0 Watts\n");
    EXPECT_EQ(Label(*notices[0], "lblClickText").text(), "Click here for details...");
    EXPECT_TRUE(ScrollTimer(*notices[0]).isActive());
    EXPECT_EQ(ScrollTimer(*notices[0]).interval(), 7000);
    // Both notice intervals start again.
    EXPECT_FALSE(fridge->AlarmNotifyDue());
    EXPECT_FALSE(heater->AlarmNotifyDue());
}

TEST_F(AlarmCheck, AnotherOpenWindowKeepsTheNoticeBackButNotTheSoundOrTheTweet) {
    auto options = std::make_unique<QDialog>(&main_);
    options->show();
    Settings.AlarmsToTwitter = true;
    std::vector<std::pair<QString, bool>> tweets;
    alarms_.PostToTwitter = [&](double when, const std::shared_ptr<clsKillAWatt>& meter,
                                const QString& message, bool silent) {
        EXPECT_EQ(when, Start());
        EXPECT_EQ(meter->Name(), "Fridge");
        tweets.emplace_back(message, silent);
    };
    alarms_.CheckAlarms(Start(), {Tripped("Fridge")});
    EXPECT_EQ(sounds_.Played().size(), 1);
    EXPECT_TRUE(Notices().empty());
    ASSERT_EQ(tweets.size(), 1u);
    EXPECT_EQ(tweets[0].first, Settings.TwitterAlarmMessage);
    EXPECT_TRUE(tweets[0].second);

    // Without the Twitter client's part filled in, a tweeted alarm does nothing more.
    options.reset();
    alarms_.PostToTwitter = nullptr;
    alarms_.CheckAlarms(Start(), {Tripped("Fridge")});
    EXPECT_EQ(Notices().size(), 1u);
}

// The tweet is the user's choice; the sound and the notice come without it.
TEST_F(AlarmCheck, WithAlarmsToTwitterOffTheAlarmSoundsButIsNotTweeted) {
    Settings.AlarmsToTwitter = false;
    int tweets = 0;
    alarms_.PostToTwitter = [&](double, const std::shared_ptr<clsKillAWatt>&, const QString&,
                                bool) { ++tweets; };
    alarms_.CheckAlarms(Start(), {Tripped("Fridge")});
    EXPECT_EQ(sounds_.Played().size(), 1);
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_EQ(tweets, 0);
}

class Notice : public AlarmCheck {
protected:
    // A notice sliding in with this body text.
    frmNotice* Show(const QString& text, int delay = 7000) {
        auto* notice = new frmNotice;
        notice->ScrollNotice("Alarm!", text, "Click here for details...", QString(), Qt::yellow,
                             delay, &main_);
        return notice;
    }
    // The same once it is up.
    frmNotice* ShowUp(const QString& text) {
        frmNotice* notice = Show(text);
        WaitUntilUp(notice);
        return notice;
    }
    static double Twips(int pixels) { return platform::PixelsToTwips(pixels); }
};

TEST_F(Notice, LayoutFollowsTheTextAndTheWorkArea) {
    frmNotice* short_ = ShowUp("Fridge: Using 1,500.0 Watts\r\n");
    const QLabel& link = Label(*short_, "lblClickText");
    EXPECT_EQ(Twips(link.y()), 2220);
    EXPECT_EQ(TargetHeight(*short_), 2220 + Twips(link.height()) + 240);
    EXPECT_NEAR(Twips(Label(*short_, "lblNoticeText").y()),
                285 + Twips(Label(*short_, "lblNoticeHeader").height()) + 205, 8);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = short_->geometry();
    EXPECT_EQ(placed.x() + placed.width(), area.x() + area.width());
    EXPECT_EQ(placed.width(), platform::TwipsToPixels(3270));
    EXPECT_NEAR(placed.y() + placed.height(), area.y() + area.height(), 1);
    EXPECT_NEAR(Twips(placed.height()), TargetHeight(*short_), 15);

    QString lines;
    for (int i = 0; i < 12; ++i)
        lines += QStringLiteral("Meter %1: Using 1,500.0 Watts\r\n").arg(i);
    frmNotice* tall = ShowUp(lines);
    EXPECT_GT(Twips(Label(*tall, "lblClickText").y()), 2220);
    EXPECT_GT(TargetHeight(*tall), TargetHeight(*short_));
    EXPECT_LE(Label(*tall, "lblClickText").geometry().right(), tall->width());
}

TEST_F(Notice, PointerOnTheLinkHoldsItAndAClickBringsTheWindowBack) {
    main_.showMinimized();
    main_.hide();
    frmNotice* notice = ShowUp("Fridge: Using 1,500.0 Watts\r\n");
    const auto moveTo = [notice](QWidget* over) {
        QTest::mouseMove(notice->windowHandle(), over->mapTo(notice, over->rect().center()));
    };
    const auto linkColor = [notice] {
        return Label(*notice, "lblClickText").palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(linkColor(), QColor(0, 0, 255));
    moveTo(&Label(*notice, "lblClickText"));
    EXPECT_EQ(linkColor(), QColor(255, 0, 0));
    EXPECT_FALSE(ScrollTimer(*notice).isActive());
    moveTo(&Label(*notice, "lblNoticeHeader"));  // the header changes nothing
    EXPECT_EQ(linkColor(), QColor(255, 0, 0));
    EXPECT_FALSE(ScrollTimer(*notice).isActive());
    moveTo(&Label(*notice, "lblNoticeText"));
    EXPECT_EQ(linkColor(), QColor(0, 0, 255));
    EXPECT_TRUE(ScrollTimer(*notice).isActive());

    QTest::mouseClick(&Label(*notice, "lblClickText"), Qt::LeftButton);
    EXPECT_TRUE(main_.isVisible());
    EXPECT_FALSE(main_.isMinimized());
    EXPECT_EQ(Notices().size(), 1u);  // the notice stays
}

TEST_F(Notice, DisplayTimerDuringTheSlideOutUnloadsOnce) {
    frmNotice* notice = Show("Fridge: Using 1,500.0 Watts\r\n", 5);
    int destroyed = 0;
    QObject::connect(notice, &QObject::destroyed, [&destroyed] { ++destroyed; });
    // Fires while the notice slides, as a second timer event would.
    QTimer::singleShot(0, notice, [notice] { notice->tmrScrollForm_Timer(); });
    QTimer::singleShot(0, notice, [notice] { emit ScrollTimer(*notice).timeout({}); });
    const QPointer<frmNotice> alive(notice);
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
    EXPECT_EQ(destroyed, 1);
}

// The tick checks the alarms of a running main window; with the window in the tray the notice
// still comes, and its link brings the window back.
TEST_F(MainWindowTest, TickRaisesTheAlarmOfAMeterInUse) {
    ScopedSoundLog sounds;
    frmMain& w = StartWith(1, true);
    const auto meter = w.GetSelectedKillAWatt(false);
    meter->SetAlarmUpperLimit(0);  // every demo reading is above it
    meter->SetAlarmDuration(1);
    meter->SetAlarmActive(true);
    w.hide();
    for (int i = 0; i < 3 && Notices().empty(); ++i) {
        clock_.Advance(1000);
        w.tmrUpdate_Timer();
    }
    const std::vector<frmNotice*> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(sounds.Played().size(), 1);
    EXPECT_TRUE(Label(*notices[0], "lblNoticeText").text().startsWith("A: Using "));
    QTest::mouseClick(&Label(*notices[0], "lblClickText"), Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    DeleteNotices();
}

// An Exit asked for while the tick's notice slides in runs after the tick has returned, once,
// and no tick follows the unload.
TEST_F(MainWindowTest, ExitAskedForWhileANoticeSlidesRunsAfterTheTick) {
    frmMain& w = StartWith(1, true);
    const auto meter = w.GetSelectedKillAWatt(false);
    meter->SetAlarmUpperLimit(0);  // every demo reading is above it
    meter->SetAlarmActive(true);
    // Outside its zone for 61 seconds already: the next tick raises the alarm.
    meter->AddSample(120, 10, 1500, clock_.now() - 61.0 / 86400, clock_.tick() - 61000);
    meter->AddSample(120, 10, 1500, clock_.now(), clock_.tick());
    ASSERT_TRUE(meter->AlarmTripped() && meter->AlarmNotifyDue());
    boxes_.Answer(platform::vbYes);
    bool askedInsideTheTick = true;
    QTimer::singleShot(0, &w, [&] {
        askedInsideTheTick = w.Busy();
        w.RequestUnload(vbFormCode);
    });
    clock_.Advance(1000);
    w.tmrUpdate_Timer();
    const std::vector<frmNotice*> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    const QPointer<frmNotice> notice(notices[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice || ScrollTimer(*notice).isActive(); }, 5000));
    QTest::qWait(1200);  // a tick would have come by now

    EXPECT_FALSE(askedInsideTheTick);
    EXPECT_EQ(boxes_.Shown().size(), 1u);  // one question, one unload
    EXPECT_TRUE(SectionStored("TotalKillAWatt"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());
    DeleteNotices();
}

}  // namespace
