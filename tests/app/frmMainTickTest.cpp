// The main window's one-second tick, its redraw messages, the tray tip and picture, the error
// log and the status bar.

#include "HandlerFailures.h"
#include "MainWindowFixture.h"

#include "app/DisplayUnit.h"
#include "app/MainMenus.h"
#include "app/frmInfoBox.h"
#include "meters/clsKillAWatt.h"
#include "platform/Chart.h"
#include "platform/CommControl.h"
#include "platform/ElasticPanel.h"
#include "platform/FittedLabel.h"
#include "platform/OleDate.h"
#include "platform/Random.h"
#include "platform/StatusBar.h"
#include "support/DoubleArray.h"
#include "support/NoValue.h"
#include "support/modSysTray.h"
#include "tests/fixtures/PtyPair.h"
#include "tests/fixtures/ScopedRandom.h"
#include "tests/meters/FrameBuilder.h"

#include <QAreaSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QXYSeries>

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::string Tip() {
    return modSysTray::ShownTip(modSysTray::TrayIcon()).toStdString();
}

// The key of the tray's picture among the window's icons.
std::string TrayPicture(const MainWindowUnderTest& w) {
    for (const QString& key : w.imlIcons().Keys()) {
        if (modSysTray::TrayIcon().hIcon.cacheKey() ==
            w.imlIcons().ListImages(key)->Icon().cacheKey())
            return key.toStdString();
    }
    return "<none>";
}

std::string Info(const frmMain& w) {
    return StatusBar(w).Panels("INFO").Caption().toStdString();
}

// Everything page N (1 to 4) shows: its texts and tool tips, its pictures' places, its grid's
// cells and its charts' headers and points.
std::string PageContents(const frmMain& w, int page) {
    const auto* panel = w.findChild<QWidget*>(QStringLiteral("elaPage_%1").arg(page - 1));
    QStringList contents;
    for (const QLabel* label : panel->findChildren<QLabel*>())
        contents << label->objectName() + ": " + label->text();
    for (const auto* picture : panel->findChildren<platform::ElasticPanel*>())
        contents << QStringLiteral("%1: %2 at %3, %4")
                        .arg(picture->objectName(), picture->Caption() + picture->toolTip())
                        .arg(picture->x())
                        .arg(picture->isVisibleTo(panel));
    for (const auto* grid : panel->findChildren<QTableWidget*>())
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->item(r, c)) contents << grid->item(r, c)->text();
    for (auto* chart : panel->findChildren<platform::Chart*>()) {
        contents << chart->Header();
        for (QAbstractSeries* series : chart->chart()->series()) {
            const auto* area = qobject_cast<QAreaSeries*>(series);
            const QXYSeries* line = area ? area->upperSeries() : qobject_cast<QXYSeries*>(series);
            QString points;
            for (const QPointF& p : line->points())
                points += QStringLiteral("%1;%2 ").arg(p.x()).arg(p.y());
            contents << points;
        }
    }
    return contents.join('\n').toStdString();
}

// Counts the paintings and layout requests of a widget.
class DrawingCounter : public QObject {
public:
    explicit DrawingCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::Paint || type == QEvent::LayoutRequest || type == QEvent::FontChange ||
            type == QEvent::Move || type == QEvent::ToolTipChange)
            ++count;
        return false;
    }
};

}  // namespace

TEST_F(MainWindowTest, TickFeedsDemoMetersAndTheTotal) {
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    StoreMeter("Lamp", 2);
    auto& w = Start();
    const auto fridge = w.colKillAWatts().Item(1);
    const auto lamp = w.colKillAWatts().Item(2);
    for (int second = 0; second < 3; ++second) {
        SCOPED_TRACE(second);
        w.tmrUpdate_Timer();
        EXPECT_EQ(fridge->Timestamp(), clock_.now());
        EXPECT_EQ(lamp->Timestamp(), clock_.now());
        EXPECT_GT(fridge->Watts(), 0);
        EXPECT_GT(lamp->Watts(), 0);
        EXPECT_DOUBLE_EQ(w.TotalKillAWatt()->Watts(), fridge->Watts() + lamp->Watts());
        EXPECT_DOUBLE_EQ(w.TotalKillAWatt()->Volts(), (fridge->Volts() + lamp->Volts()) / 2);
        EXPECT_EQ(w.TotalKillAWatt()->Timestamp(), clock_.now());
        EXPECT_FALSE(w.Busy());
        EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());
        EXPECT_TRUE(w.ErrorLog().isEmpty());
        clock_.Advance(1000);
    }
    // The pages show, and the tray tells the Total's power.
    EXPECT_FALSE(Panel(w, "elaHeader").isHidden());
    EXPECT_FALSE(Panel(w, "elaScroller").isHidden());
    EXPECT_THAT(Tip(), testing::StartsWith("Current Power: "));
    EXPECT_THAT(Tip(), testing::HasSubstr("\r\nToday: "));
}

TEST_F(MainWindowTest, TickThatFailsIsLoggedAndTheTickGoesOn) {
    StoreSetting("DemoMode", "True");
    // A meter last seen a century ago: the seconds since then overflow its 32-bit counters.
    clsKillAWatt old;
    old.SetName("Attic");
    old.SetXBeeAddress(1);
    old.SetTimestamp(platform::DateSerial(1901, 1, 1));
    StoreMeter(old);
    auto& w = Start();
    Timer(w, "tmrUpdate").stop();
    w.tmrUpdate_Timer();
    EXPECT_FALSE(w.Busy());
    EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());
    EXPECT_EQ(w.ErrorLog(), "3/5/2024 10:00:00 AM: Overflow\r\n");
    EXPECT_EQ(Info(w), "Click here to view errors...");
    EXPECT_TRUE(boxes_.Shown().empty());
    // The next tick works again.
    clock_.Advance(1000);
    w.tmrUpdate_Timer();
    EXPECT_EQ(w.ErrorLog().count("\r\n"), 1);
    EXPECT_TRUE(w.colKillAWatts().Item(1)->IsReceiving());
    EXPECT_FALSE(w.Busy());
}

TEST_F(MainWindowTest, AFailureOfAnyKindInTheTickIsLoggedAndTheTimerTicksOn) {
    for (const HandlerFailure& c : kHandlerFailures) {
        SCOPED_TRACE(c.name);
        auto& w = StartWith(1);
        // The first tick's demo sample fails; the ticks after it draw their numbers.
        bool failed = false;
        ScopedRandom random([&] {
            if (!std::exchange(failed, true)) c.raise();
            return 0.5;
        });
        // The real timer, a hundred times a second.
        Timer(w, "tmrUpdate").setInterval(10);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return w.colKillAWatts().Item(1)->IsReceiving(); }, 5000));
        EXPECT_TRUE(failed);
        EXPECT_EQ(w.ErrorLog(), QString("3/5/2024 10:00:00 AM: ") + c.reported + "\r\n");
        EXPECT_EQ(Info(w), "Click here to view errors...");
        EXPECT_TRUE(boxes_.Shown().empty());
        EXPECT_FALSE(w.Busy());
        EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());
    }
}

TEST_F(MainWindowTest, PageWindowMessages) {
    struct Case {
        const char* name;
        bool demo;
        int16_t port;
        bool meter;
        const char* message;  // nullptr: the pages show
    };
    const Case cases[] = {
        {"port closed", false, 3, true,
         "Unable to communicate on COM3: /nonexistent/ttyUSB9\r\nDouble click to modify "
         "settings..."},
        {"port 12 closed, no meter", false, 12, false,
         "Unable to communicate on COM12: /nonexistent/com12\r\nDouble click to modify "
         "settings..."},
        {"port 200, which has no device", false, 200, true,
         "Unable to communicate on COM200: no device\r\nDouble click to modify settings..."},
        {"no meter", true, 3, false, "No Kill-A-Watts have been added\r\nDouble click to add..."},
        {"a meter", true, 3, true, nullptr},
    };
    LinkPort(12, "/nonexistent/com12");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSetting("PortNum", QString::number(c.port));
        auto& w = StartWith(c.meter ? 1 : 0, c.demo);
        w.tmrUpdate_Timer();
        EXPECT_EQ(Panel(w, "elaHeader").isHidden(), c.message != nullptr);
        EXPECT_EQ(Panel(w, "elaScroller").isHidden(), c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(Panel(w, "elaWindow").Caption(), c.message);
        }
    }
}

TEST_F(MainWindowTest, TrayTipAndPicture) {
    struct Case {
        const char* name;
        bool demo;
        bool meter;
        bool receiving;
        double demand;    // the last minute's average
        double peak;      // since the last reset
        const char* tip;  // nullptr: the power and today's usage
        const char* picture;
    };
    const Case cases[] = {
        {"port closed", false, true, true, 60, 100,
         "Pellucor: Unable to communicate on COM3: /nonexistent/ttyUSB9", "KILLAWATT"},
        {"no meter", true, false, false, 0, 0, "Pellucor: No Kill-A-Watts have been added",
         "KILLAWATT"},
        {"not receiving", true, true, false, 60, 100, "Pellucor: No data is being received",
         "KILLAWATT"},
        {"load 0.1", true, true, true, 10, 100, nullptr, "KILLAWATT0"},
        {"load 0.5", true, true, true, 50, 100, nullptr, "KILLAWATT2"},
        {"load 0.6 (just below 3 steps)", true, true, true, 60, 100, nullptr, "KILLAWATT2"},
        {"load 0.8", true, true, true, 80, 100, nullptr, "KILLAWATT4"},
        {"load 1.3", true, true, true, 130, 100, nullptr, "KILLAWATT4"},
        {"a huge load", true, true, true, 1e300, 1, nullptr, "KILLAWATT4"},
        {"a negative load", true, true, true, -50, 100, nullptr, "KILLAWATT0"},
        {"no peak yet", true, true, true, 60, 0, nullptr, "KILLAWATT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& w = StartWith(c.meter ? 1 : 0, c.demo);
        if (c.meter) {
            clsKillAWatt& m = *w.colKillAWatts().Item(1);
            m.SetDemandRecent(Minute, DoubleArray(0, 59, c.demand));
            m.SetPeak(SinceReset, c.peak);
            m.SetUsage(Today, 1500);
            if (c.receiving) m.SetTimestamp(clock_.now());
        }
        Menus(w).UpdateTrayIcon();
        if (c.tip)
            EXPECT_EQ(Tip(), c.tip);
        else
            EXPECT_EQ(Tip(), "Current Power: 0.00 W\r\nToday: 1.5000 kWh ($0.15900)");
        EXPECT_EQ(TrayPicture(w), c.picture);
    }
}

TEST_F(MainWindowTest, TrayTipWithoutTodaysUsage) {
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    StoreMeter("Lamp", 2);
    auto& w = Start();
    // Two meters: the tray tells the Total's figures, whichever tab is current.
    Tabs(w).SetCurrentTab(2);
    w.colKillAWatts().Item(2)->SetTimestamp(clock_.now());
    w.colKillAWatts().Item(2)->SetUsage(Today, 99);
    w.TotalKillAWatt()->SetUsage(Today, NoValue);
    Menus(w).UpdateTrayIcon();
    EXPECT_EQ(Tip(), "Current Power: 0.00 W\r\nToday: --- Wh ()");
}

TEST_F(MainWindowTest, ErrorLog) {
    auto& w = Start();
    w.SetStatusText("Posted to the feed");
    EXPECT_EQ(Info(w), "Posted to the feed");

    // Not silent: the box, and the status text stays.
    boxes_.Answer(platform::vbOK);
    double when = 0;
    w.LogError("The feed refused the post", when, false);
    EXPECT_EQ(when, StartTime());
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "Error!");
    EXPECT_EQ(boxes_.Shown()[0].text, "The feed refused the post");
    EXPECT_EQ(boxes_.Shown()[0].icon, platform::vbExclamation);
    EXPECT_EQ(boxes_.Shown()[0].buttons, platform::vbOKOnly);
    EXPECT_EQ(Info(w), "Posted to the feed");

    // Silent, with a time of its own: only the line and the hint.
    when = platform::DateSerial(2024, 3, 4) + platform::TimeSerial(23, 59, 58);
    w.LogError("Checksum error", when, true);
    EXPECT_EQ(when, platform::DateSerial(2024, 3, 4) + platform::TimeSerial(23, 59, 58));
    EXPECT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(Info(w), "Click here to view errors...");
    EXPECT_EQ(w.ErrorLog(),
              "3/5/2024 10:00:00 AM: The feed refused the post\r\n"
              "3/4/2024 11:59:58 PM: Checksum error\r\n");
}

TEST_F(MainWindowTest, StatusBarClicks) {
    auto& w = Start();
    const QString log = "3/5/2024 10:00:00 AM: Checksum error\r\n";

    // INFO with a log: the log in the info box, then both cleared.
    w.LogError("Checksum error");
    QString shownTitle;
    QString shownText;
    OnNextModal<frmInfoBox>([&](frmInfoBox* box) {
        shownTitle = box->windowTitle();
        shownText = box->rtbInfo->toPlainText();
        EXPECT_FALSE(box->cmdSave->isHidden());
        box->cmdClose->click();
    });
    QTest::mouseClick(&StatusBar(w).Panels("INFO"), Qt::LeftButton);
    EXPECT_EQ(shownTitle, "Errors!");
    EXPECT_EQ(shownText.toStdString(), QString(log).replace("\r\n", "\n").toStdString());
    EXPECT_TRUE(w.ErrorLog().isEmpty());
    EXPECT_EQ(Info(w), "");

    // COMM with a log: cleared without being shown; INFO without one: only the text goes.
    NoModalExpected none;
    w.LogError("Checksum error");
    w.LogError("Checksum error");
    QTest::mouseClick(&StatusBar(w).Panels("COMM"), Qt::LeftButton);
    EXPECT_TRUE(w.ErrorLog().isEmpty());
    EXPECT_EQ(Info(w), "");
    w.SetStatusText("Posted to the feed");
    QTest::mouseClick(&StatusBar(w).Panels("INFO"), Qt::LeftButton);
    EXPECT_EQ(Info(w), "");
}

TEST_F(MainWindowTest, ReceptionPictureInTheStatusBar) {
    auto& w = Start();
    EXPECT_EQ(StatusBar(w).Panels("COMM").Picture(), w.imlIcons().ListImages("KILLAWATT"));
    w.SetCommPicture("KILLAWATTRECEIVING");
    EXPECT_EQ(StatusBar(w).Panels("COMM").Picture(), w.imlIcons().ListImages("KILLAWATTRECEIVING"));
}

TEST_F(MainWindowTest, TheTickOpensAPortAgainWhoseDeviceCameBack) {
    auto unplugged = std::make_unique<PtyPair>();
    LinkPort(3, unplugged->SlavePath());
    StoreMeter("Fridge", 1);
    auto& w = Start();
    ASSERT_TRUE(Port(w).PortOpen());
    unplugged->CloseMaster();  // the adapter is pulled out
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Port(w).PortOpen(); }, 2000));
    unplugged.reset();

    PtyPair replugged;  // and comes back under the same port number
    LinkPort(3, replugged.SlavePath());
    for (int second = 1; second <= 11 && !Port(w).PortOpen(); ++second) {
        clock_.Advance(1000);
        w.tmrUpdate_Timer();
    }
    EXPECT_TRUE(Port(w).PortOpen());
    EXPECT_TRUE(w.ErrorLog().isEmpty());  // quietly
    EXPECT_FALSE(Panel(w, "elaScroller").isHidden());

    // Its frames are counted again.
    const auto fridge = w.colKillAWatts().Item(1);
    replugged.Write(IOSampleFrame(1, {612, 412, 612, 412}, {529, 467, 529, 467}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fridge->IsReceiving(); }, 2000));
}

// The tick draws only the page in sight: while the window is hidden in the tray or minimised no
// page is touched (the tray's tip still follows every tick), nor are the pages behind the shown
// one; a page that comes into sight is up to date at once. Each page, in each of its units.
TEST_F(MainWindowTest, OnlyThePageInSightFollowsTheTick) {
    auto& w = StartWith(1, true);
    Timer(w, "tmrUpdate").stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Ticks a minute apart, so that the demo meter's usage, cost and CO2 change in the digits
    // shown.
    const auto tick = [&] {
        for (int i = 0; i < 3; ++i) {
            clock_.Advance(60'000);
            w.tmrUpdate_Timer();
        }
    };
    const std::function<void(DisplayUnit)> units[] = {
        [&](DisplayUnit u) { w.SetCurrentUnit(u); }, [&](DisplayUnit u) { w.SetRecentUnit(u); },
        [&](DisplayUnit u) { w.SetTotalUnit(u); }, nullptr};
    for (int16_t page = 1; page <= 4; ++page) {
        for (int unit = 0; unit < (units[page - 1] ? 4 : 1); ++unit) {
            SCOPED_TRACE(testing::Message() << "page " << page << ", unit " << unit);
            int16_t shown = page;
            w.ShowPage(shown);
            if (units[page - 1]) units[page - 1](static_cast<DisplayUnit>(unit));
            std::string behind[4];
            for (int other = 1; other <= 4; ++other) behind[other - 1] = PageContents(w, other);
            tick();
            for (int other = 1; other <= 4; ++other)
                if (other != page) {
                    EXPECT_EQ(PageContents(w, other), behind[other - 1]) << other;
                }

            for (const bool minimised : {false, true}) {
                SCOPED_TRACE(minimised ? "minimised" : "hidden in the tray");
                const std::string tip = Tip();
                if (minimised)
                    w.showMinimized();
                else
                    w.hide();
                // What the page showed as it went out of sight, once the platform has answered.
                QCoreApplication::processEvents();
                const std::string before = PageContents(w, page);
                tick();
                EXPECT_EQ(PageContents(w, page), before);
                EXPECT_NE(Tip(), tip);
                if (minimised)
                    w.showNormal();
                else
                    w.show();
                const std::string shownAgain = PageContents(w, page);
                w.UpdatePage(page);
                EXPECT_EQ(PageContents(w, page), shownAgain);
                // The packet chart changes only with a new frame, which demo meters never send,
                // and the totals' peaks only with a new peak.
                if (page != 4 && !(page == 3 && unit == 0)) {
                    EXPECT_NE(shownAgain, before);
                }
            }
        }
    }
}

// A page drawn again from the same values sets nothing on its labels and pictures, so none of
// them is laid out or painted again.
TEST_F(MainWindowTest, APageRedrawnFromTheSameValuesIsNotDrawnAgain) {
    auto& w = StartWith(1, true);
    Timer(w, "tmrUpdate").stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    clock_.Advance(1000);
    w.tmrUpdate_Timer();
    QTest::qWait(50);
    auto* page = w.findChild<QWidget*>(QStringLiteral("elaPage_0"));
    std::vector<std::unique_ptr<DrawingCounter>> counters;
    for (QWidget* widget : page->findChildren<QWidget*>())
        counters.push_back(std::make_unique<DrawingCounter>(*widget));
    for (int i = 0; i < 3; ++i) {
        w.UpdateCurrentConditions();
        QTest::qWait(20);
    }
    for (const auto& counter : counters) EXPECT_EQ(counter->count, 0);

    // A new value is drawn.
    auto* value = w.findChild<platform::FittedLabel*>("lblCurrentValue");
    DrawingCounter valueDrawn(*value);
    const QString shown = value->text();
    auto meter = w.GetSelectedKillAWatt(false);
    meter->SetDemandRecent(Minute, DoubleArray(0, 59, 1234.5));
    meter->AddSample(120, 1234.5 / 120, 1234.5, clock_.now(), clock_.tick());
    w.UpdateCurrentConditions();
    QTest::qWait(50);
    ASSERT_NE(value->text(), shown);
    EXPECT_GT(valueDrawn.count, 0);
}
