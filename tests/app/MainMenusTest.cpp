// The menu bar, the tray's menu and the tray clicks: which items are enabled, what each item
// does, and the click timer; then the same menus on the real main window.

#include "HandlerFailures.h"
#include "MainWindowFixture.h"
#include "OpenedUrls.h"

#include "app/MainMenus.h"
#include "meters/clsKillAWatt.h"
#include "meters/frmCalibrateKillAWatt.h"
#include "platform/App.h"
#include "platform/OleDate.h"
#include "resources/MainWindowImages.h"
#include "support/ServiceHosts.h"
#include "support/modSysTray.h"
#include "tests/fixtures/ScopedClock.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using testing::ElementsAre;
using testing::StartsWith;

namespace {

// The window as the menus see it, recording every call.
class RecordingTargets : public MenuTargets {
public:
    // The two meters get different names so that a recorded call shows which one the menu asked
    // for: the tweet must carry Total, the Tools items Fridge.
    RecordingTargets() {
        total->SetName("Total");
        meter->SetName("Fridge");
    }

    MenuConditions Conditions() const override { return conditions; }
    std::shared_ptr<clsKillAWatt> GetSelectedKillAWatt(bool preferTotal) const override {
        return preferTotal ? total : meter;
    }
    std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const override { return {meter}; }
    bool WriteCSVLog(double when, bool useAverage, bool silent) override {
        return Output("WriteCSVLog", when, useAverage, silent);
    }
    bool PostToPachube(double when, bool useAverage, bool silent) override {
        return Output("PostToPachube", when, useAverage, silent);
    }
    bool PostToGoogleDocs(double when, bool useAverage, bool silent) override {
        return Output("PostToGoogleDocs", when, useAverage, silent);
    }
    bool PostToPowerMeter(double when, bool useAverage, bool silent) override {
        return Output("PostToPowerMeter", when, useAverage, silent);
    }
    // Recorded by hand rather than through Output(), since it takes a meter and a message in place
    // of the useAverage mark.
    bool PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& m, const QString& message,
                       bool silent) override {
        lastWhen = when;
        Record("PostToTwitter(" + m->Name().toStdString() + ", " + message.toStdString() +
               (silent ? ", silent)" : ", box)"));
        return false;
    }
    // The page comes in by reference; this records the number received and leaves the caller's
    // variable unchanged.
    void ShowPage(int16_t& page) override { Record("ShowPage(" + std::to_string(page) + ")"); }
    bool AlwaysOnTop() const override { return onTop; }
    void SetAlwaysOnTop(bool value) override {
        onTop = value;
        Record(value ? "SetAlwaysOnTop(true)" : "SetAlwaysOnTop(false)");
    }
    void AddKillAWatt() override {
        // std::exchange empties failure before the old function runs, so it throws once and the
        // next AddKillAWatt is recorded as usual. The throw also skips Record(), which is why a
        // failed call leaves no trace in calls.
        if (failure) std::exchange(failure, {})();
        Record("AddKillAWatt");
    }
    void EditKillAWatt(const std::shared_ptr<clsKillAWatt>& m) override { On("EditKillAWatt", m); }
    void RemoveKillAWatt(const std::shared_ptr<clsKillAWatt>& m) override {
        On("RemoveKillAWatt", m);
    }
    void ResetKillAWattData(const std::shared_ptr<clsKillAWatt>& m) override {
        On("ResetKillAWattData", m);
    }
    void CalibrateKillAWatt(const std::shared_ptr<clsKillAWatt>& m) override {
        On("CalibrateKillAWatt", m);
    }
    void ResetKillAWattCalibration(const std::shared_ptr<clsKillAWatt>& m) override {
        On("ResetKillAWattCalibration", m);
    }
    void ShowOptions() override { Record("ShowOptions"); }
    void HideMainWindow() override { Record("HideMainWindow"); }
    void RestoreFromTray() override { Record("RestoreFromTray"); }
    void BringToForeground() override { Record("BringToForeground"); }
    void ExitProgram() override { Record("ExitProgram"); }
    void ExitForUpdate() override { Record("ExitForUpdate"); }

    // Handed out by copy each time Conditions() is called, so a test can change it between two
    // menu openings or triggers.
    MenuConditions conditions;
    // What the next AddKillAWatt throws before it is recorded.
    std::function<void()> failure;
    std::shared_ptr<clsKillAWatt> total = std::make_shared<clsKillAWatt>();
    std::shared_ptr<clsKillAWatt> meter = std::make_shared<clsKillAWatt>();
    bool onTop = false;
    // The time given to the latest output. Zero stands for "no output ran", which works because
    // the test clock stands in 2024 and its date-times are far from zero.
    double lastWhen = 0;
    std::vector<std::string> calls;

private:
    void Record(const std::string& call) { calls.push_back(call); }
    // Turns the two flags into words: useAverage false and silent true give "WriteCSVLog(latest,
    // silent)". The time is kept in lastWhen and not in the text, so the expected strings do not
    // depend on the clock.
    bool Output(const char* name, double when, bool useAverage, bool silent) {
        lastWhen = when;
        Record(std::string(name) + (useAverage ? "(average" : "(latest") +
               (silent ? ", silent)" : ", box)"));
        return false;
    }
    // Needs a meter that is not null, as its name goes into the text.
    void On(const char* name, const std::shared_ptr<clsKillAWatt>& m) {
        Record(std::string(name) + "(" + m->Name().toStdString() + ")");
    }
};

// Two meters, port open, no demo mode, a meter's own tab selected. The open port is enough, so
// demo mode can stay off.
const MenuConditions kAllEnabled{2, true, false, true};

// Builds the menus on a bare window with recording targets. The member order matters: menus_ is
// initialized from window_, targets_ and icons_, so it must stay declared after them.
class MenusTest : public testing::Test {
protected:
    // Finds an action by its object name, so "mnuFile" and 0 look up "mnuFileSub_0". A missing
    // item throws, which ends the test as failed instead of letting it use a null pointer.
    QAction& Item(const char* menu, int index) {
        auto* action = window_.findChild<QAction*>(QStringLiteral("%1Sub_%2").arg(menu).arg(index));
        if (!action) throw std::runtime_error(std::string("no item ") + menu);
        return *action;
    }
    QMenu& Menu(const char* name) {
        auto* menu = window_.findChild<QMenu*>(QString::fromLatin1(name));
        if (!menu) throw std::runtime_error(std::string("no menu ") + name);
        return *menu;
    }
    // The items' enabled marks as the menu shows them when it opens: "+" or "-" each.
    std::string Opened(const char* name) {
        // Emitting the signal runs the connected handlers at once, as an opening menu would,
        // without putting a popup on the screen. Separators get a mark too, so a mark's place in
        // the string equals the item's index.
        emit Menu(name).aboutToShow();
        std::string marks;
        for (QAction* action : Menu(name).actions()) marks += action->isEnabled() ? '+' : '-';
        return marks;
    }

    ScopedClock clock_{platform::DateSerial(2024, 3, 5), 1000};
    ScriptedMessageBoxes boxes_;
    OpenedUrls urls_;
    QMainWindow window_;
    RecordingTargets targets_;
    // The list is filled by a lambda called on the spot, so it is complete before menus_ is built
    // from it.
    platform::ImageList icons_ = [] {
        platform::ImageList icons;
        MainWindowImages::FillImlIcons(icons);
        return icons;
    }();
    MainMenus* menus_ = new MainMenus(window_, targets_, icons_);
};

}  // namespace

// Outputs and pages need at least one meter and either an open port or demo mode. Adding a meter
// needs only the port or demo mode, while the items that act on a meter also need a meter's own
// tab.
TEST_F(MenusTest, ItemsAreEnabledAsTheWindowStandsWhenAMenuOpens) {
    struct Case {
        MenuConditions conditions;
        const char* file;
        const char* view;
        const char* tools;
        const char* tray;
    };
    // Read "+--+-+--++" for Tools, with two meters, the port open and no meter tab, like this: Add
    // is on, Edit and Remove are off, 3 is a separator, 4 is off, 5 is a separator, 6 and 7 are
    // off, 8 is a separator and Options is on.
    const Case cases[] = {
        // meters, port open, demo, a meter's own tab
        {{0, false, false, false}, "-----+++", "----++", "---+-+--++", "+++-----+++++"},
        {{0, true, false, false}, "-----+++", "----++", "+--+-+--++", "+++-----+++++"},
        {{0, false, true, false}, "-----+++", "----++", "+--+-+--++", "+++-----+++++"},
        {{1, false, false, true}, "-----+++", "----++", "---+-+--++", "+++-----+++++"},
        {{1, true, false, true}, "++++++++", "++++++", "++++++++++", "+++++++++++++"},
        {{1, false, true, true}, "++++++++", "++++++", "++++++++++", "+++++++++++++"},
        {{2, true, false, false}, "++++++++", "++++++", "+--+-+--++", "+++++++++++++"},
        {{2, false, true, false}, "++++++++", "++++++", "+--+-+--++", "+++++++++++++"},
        {{2, false, false, false}, "-----+++", "----++", "---+-+--++", "+++-----+++++"},
        {{2, true, true, true}, "++++++++", "++++++", "++++++++++", "+++++++++++++"},
    };
    for (const Case& c : cases) {
        const MenuConditions& m = c.conditions;
        SCOPED_TRACE(testing::Message() << m.Meters << " meters, port " << m.PortOpen << ", demo "
                                        << m.DemoMode << ", meter tab " << m.RealMeterSelected);
        // Must be set before Opened(), because the handlers of aboutToShow ask for the conditions
        // at that moment.
        targets_.conditions = m;
        EXPECT_EQ(Opened("mnuFile"), c.file);
        EXPECT_EQ(Opened("mnuEdit"), "---");
        EXPECT_EQ(Opened("mnuView"), c.view);
        EXPECT_EQ(Opened("mnuTools"), c.tools);
        EXPECT_EQ(Opened("mnuHelp"), "++++++");
        EXPECT_EQ(Opened("mnuSysTray"), c.tray);
    }
}

TEST_F(MenusTest, EachItemDoesItsPart) {
    struct Case {
        const char* menu;
        int index;
        std::vector<std::string> calls;
    };
    // The last word of an output tells whether it may show a box. The posts from the File menu say
    // "box" and the same posts from the tray "silent"; the CSV line is silent from both.
    const Case cases[] = {
        {"mnuFile", 0, {"WriteCSVLog(latest, silent)"}},
        {"mnuFile", 1, {"PostToPachube(latest, box)"}},
        {"mnuFile", 2, {"PostToGoogleDocs(latest, box)"}},
        {"mnuFile", 3, {"PostToPowerMeter(latest, box)"}},
        {"mnuFile",
         4,
         {"PostToTwitter(Total, Currently using %W, %D so far today, %Y yesterday., box)"}},
        {"mnuFile", 6, {"HideMainWindow"}},
        {"mnuFile", 7, {"ExitProgram"}},
        {"mnuEdit", 0, {}},
        {"mnuView", 0, {"ShowPage(1)"}},
        {"mnuView", 3, {"ShowPage(4)"}},
        {"mnuView", 5, {"SetAlwaysOnTop(true)"}},
        {"mnuTools", 0, {"AddKillAWatt"}},
        {"mnuTools", 1, {"EditKillAWatt(Fridge)"}},
        {"mnuTools", 2, {"RemoveKillAWatt(Fridge)"}},
        {"mnuTools", 4, {"ResetKillAWattData(Fridge)"}},
        {"mnuTools", 6, {"CalibrateKillAWatt(Fridge)"}},
        {"mnuTools", 7, {"ResetKillAWattCalibration(Fridge)"}},
        {"mnuTools", 9, {"ShowOptions"}},
        {"mnuSysTray", 0, {"RestoreFromTray"}},
        {"mnuSysTray", 1, {"ShowOptions"}},
        {"mnuSysTray", 3, {"WriteCSVLog(latest, silent)"}},
        {"mnuSysTray", 4, {"PostToPachube(latest, silent)"}},
        {"mnuSysTray", 5, {"PostToGoogleDocs(latest, silent)"}},
        {"mnuSysTray", 6, {"PostToPowerMeter(latest, silent)"}},
        {"mnuSysTray",
         7,
         {"PostToTwitter(Total, Currently using %W, %D so far today, %Y yesterday., silent)"}},
        {"mnuSysTray", 12, {"ExitProgram"}},
    };
    // Settings is a global that other tests in this program change too. Starting from defaults
    // keeps what they left behind out of the expected calls.
    Settings = ProgramSettings{};
    targets_.conditions = kAllEnabled;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << " " << c.index);
        targets_.calls.clear();
        targets_.lastWhen = 0;
        // The clock moves on before each trigger, so a time kept from an earlier item would not
        // match now() below.
        clock_.Advance(1000);
        Item(c.menu, c.index).trigger();
        EXPECT_EQ(targets_.calls, c.calls);
        // Still zero for items that produce no output, such as Exit or Options; there is no time
        // to compare for them.
        if (targets_.lastWhen != 0) {
            EXPECT_EQ(targets_.lastWhen, clock_.now());
        }
    }
    // None of the items in the table may open a web page; those that do are tested with the Help
    // menu.
    EXPECT_TRUE(urls_.Urls.isEmpty());

    // A shortcut that comes when the item's condition no longer holds does nothing.
    targets_.conditions = {0, false, false, false};
    // Opened() is not called after the change, so no aboutToShow has marked the items anew. The
    // trigger itself has to find that the conditions fail.
    targets_.calls.clear();
    for (int i = 0; i < 5; ++i) Item("mnuFile", i).trigger();
    Item("mnuTools", 1).trigger();
    EXPECT_TRUE(targets_.calls.empty());
}

// Each failure is thrown from inside the Add item, whose handler must catch it: an exception that
// escaped into Qt's signal delivery would not come back as a message box.
TEST_F(MenusTest, AFailingItemIsShownInABoxAndTheMenusGoOn) {
    targets_.conditions = kAllEnabled;
    for (const HandlerFailure& c : kHandlerFailures) {
        SCOPED_TRACE(c.name);
        ScriptedMessageBoxes boxes;
        // The answer has to be queued before the trigger, since the box is shown and answered
        // while the trigger runs. A new script for each round keeps Shown() down to this failure's
        // box.
        boxes.Answer(platform::vbOK);
        targets_.calls.clear();
        targets_.failure = c.raise;
        Item("mnuTools", 0).trigger();
        // An ASSERT and not an EXPECT, because the next lines read the first element.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].title, "Error!");
        // The standard exception carries the text "map::at", but the user must read "Subscript out
        // of range": the report goes by the kind of failure and not by what().
        EXPECT_EQ(boxes.Shown()[0].text, c.reported);
        EXPECT_EQ(boxes.Shown()[0].icon, platform::vbExclamation);
        EXPECT_TRUE(targets_.calls.empty());
        // The same item, and the others, work as before.
        Item("mnuTools", 0).trigger();
        Item("mnuView", 0).trigger();
        EXPECT_THAT(targets_.calls, ElementsAre("AddKillAWatt", "ShowPage(1)"));
    }
}

TEST_F(MenusTest, HelpAndAbout) {
    // Read from the current host table, so the expected addresses follow whatever server is set
    // there.
    const QString site = ServiceHosts::Current().UpdateServer;
    Item("mnuHelp", 0).trigger();
    Item("mnuHelp", 1).trigger();
    Item("mnuSysTray", 9).trigger();
    // The list keeps the order of the triggers: help from the Help menu, the site itself, then
    // help again from the tray.
    EXPECT_EQ(urls_.Urls,
              QStringList({site + "/Pellucor_Help/", site + "/", site + "/Pellucor_Help/"}));

    // One answer for each of the two boxes; the Help menu and the tray must show the same text.
    boxes_.Answer(platform::vbOK).Answer(platform::vbOK);
    Item("mnuHelp", 5).trigger();
    Item("mnuSysTray", 10).trigger();
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    for (const platform::MessageBoxRequest& about : boxes_.Shown()) {
        EXPECT_EQ(about.title, "About Pellucor...");
        EXPECT_EQ(about.text, "Pellucor version 2.0\r\n" + platform::App::LegalCopyright());
        EXPECT_EQ(about.icon, platform::vbInformation);
        EXPECT_EQ(about.buttons, platform::vbOKOnly);
    }

    // Only web addresses reach the desktop.
    urls_.Urls.clear();
    // The last entry, "www", has no scheme at all. It must be refused too, not completed into a
    // web address.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "www"})
        menus_->OpenURL(QString::fromLatin1(url));
    EXPECT_TRUE(urls_.Urls.isEmpty());
}

// Pins texts and keys that users know by heart. The table is a selection: items with an empty
// shortcut must have none.
TEST_F(MenusTest, CaptionsAndShortcuts) {
    const QStringList titles = {"&File", "&Edit", "&View", "&Tools", "&Help"};
    QStringList shown;
    for (QAction* menu : window_.menuBar()->actions()) shown << menu->text();
    EXPECT_EQ(shown, titles);
    // The tray's menu is not in the menu bar, so the loop above does not meet it and its title is
    // checked apart.
    EXPECT_EQ(Menu("mnuSysTray").title(), "SysTray");
    const struct {
        const char* menu;
        int index;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {"mnuFile", 0, "Write Current Loads to the CSV Log File", "Ctrl+L"},
        {"mnuFile", 1, "Post Current Loads to Pachube", "Ctrl+P"},
        {"mnuFile", 2, "Post Current Loads to GoogleDoc Spreadsheet", "Ctrl+D"},
        {"mnuFile", 3, "Post Total Load to Google PowerMeter", "Ctrl+G"},
        {"mnuFile", 4, "Tweet My Current Stats", "Ctrl+T"},
        {"mnuFile", 6, "&Close", "Ctrl+W"},
        {"mnuFile", 7, "E&xit", "Ctrl+Q"},
        {"mnuEdit", 0, "Cu&t", "Ctrl+X"},
        {"mnuEdit", 1, "&Copy", "Ctrl+C"},
        {"mnuEdit", 2, "&Paste", "Ctrl+V"},
        {"mnuView", 5, "&Always on Top", ""},
        {"mnuTools", 7, "Reset Kill-A-Watt Calibration to De&fault...", ""},
        {"mnuHelp", 3, "Check for Pellucor Updates...", ""},
        {"mnuSysTray", 0, "&Show Main Window...", ""},
        {"mnuSysTray", 7, "Tweet My Current Stats", ""},
    };
    for (const auto& item : items) {
        EXPECT_EQ(Item(item.menu, item.index).text(), item.caption);
        // toString() gives the portable form by default, so "Ctrl+L" does not change with the
        // language. The tray's tweet item has no key though it shares its caption with File's: Qt
        // triggers neither of two active actions that hold the same sequence.
        EXPECT_EQ(Item(item.menu, item.index).shortcut().toString(), item.shortcut);
    }
    for (int separator : {5}) EXPECT_TRUE(Item("mnuFile", separator).isSeparator());
    for (int separator : {3, 5, 8}) EXPECT_TRUE(Item("mnuTools", separator).isSeparator());
    for (int separator : {2, 8, 11}) EXPECT_TRUE(Item("mnuSysTray", separator).isSeparator());
}

// A press of the left button cannot yet be told from the start of a double click, so it only
// starts a timer. The menu opens when the timer runs out, unless a double click arrives first and
// stops it.
TEST_F(MenusTest, TrayClicks) {
    auto* timer = window_.findChild<QTimer*>("tmrLeftButtonClick");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 500);
    timer->setInterval(20);  // the test need not wait half a second
    QMenu& tray = Menu("mnuSysTray");

    // A single left click: the menu a moment later, the program in front first.
    menus_->TrayMessage(modSysTray::WM_LBUTTONDOWN);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(tray.isVisible());
    // qWaitFor keeps the event loop running, without which the timer could not fire. The two
    // seconds are only an upper limit; the wait ends as soon as the menu shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.isVisible(); }, 2000));
    EXPECT_FALSE(timer->isActive());
    EXPECT_THAT(targets_.calls, ElementsAre("BringToForeground"));
    // Hidden again so that the next check of isVisible() does not see this menu.
    tray.hide();

    // A double click restores the window, and no menu comes.
    targets_.calls.clear();
    menus_->TrayMessage(modSysTray::WM_LBUTTONDOWN);
    menus_->TrayMessage(modSysTray::WM_LBUTTONDBLCLK);
    // The stopped timer is the real proof that no menu comes later, as the menu's absence right
    // after the messages would not show it. No events are processed between the two messages, so
    // even the short interval cannot run out there.
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(tray.isVisible());
    // BringToForeground is recorded although the timer never ran out, so it does not hang on the
    // menu being shown.
    EXPECT_THAT(targets_.calls, ElementsAre("BringToForeground", "RestoreFromTray"));

    // A right click: the menu at once.
    targets_.calls.clear();
    menus_->TrayMessage(modSysTray::WM_RBUTTONUP);
    // Checked without waiting: a right click has no second meaning to wait for, so the timer takes
    // no part.
    EXPECT_TRUE(tray.isVisible());
    EXPECT_THAT(targets_.calls, ElementsAre("BringToForeground"));
    tray.hide();

    // Anything else, nothing.
    targets_.calls.clear();
    menus_->TrayMessage(modSysTray::WM_MOUSEMOVE);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(targets_.calls.empty());
}

// The same menus on the real main window.

TEST_F(MainWindowTest, AlwaysOnTopFromTheSettingAndTheViewMenu) {
    // Has to be stored before Start(), which loads the window.
    StoreSetting("AlwaysOnTop", "True");
    frmMain& w = Start();
    QAction& item = Action(w, "mnuViewSub_", 5);
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // Each trigger must flip three things together: the item's check mark, the window's own answer
    // and the flag that the window system acts on.
    item.trigger();
    EXPECT_FALSE(item.isChecked());
    EXPECT_FALSE(w.AlwaysOnTop());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    item.trigger();
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindowTest, TrayDoubleClickBringsTheWindowBack) {
    frmMain& w = StartWith(1, true);
    w.hide();
    for (int message : {modSysTray::WM_LBUTTONDOWN, modSysTray::WM_LBUTTONDBLCLK}) {
        // sendEvent() delivers at once and does not take ownership, so the event may live on the
        // stack. Both messages arrive before the click timer gets a chance to fire.
        modSysTray::TrayMessageEvent event(message);
        QCoreApplication::sendEvent(&w, &event);
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(Timer(w, "tmrLeftButtonClick").isActive());
}

TEST_F(MainWindowTest, MenuOutputsUseTheLatestReadings) {
    frmMain& w = StartWith(1, true);
    // Noted before the menu is used, to show at the end that a line written by hand does not move
    // the schedule.
    const double next = w.Outputs().scheduler.NextCSVTime;
    // Runs one update tick directly instead of waiting for the timer.
    w.tmrUpdate_Timer();
    Action(w, "mnuFileSub_", 0).trigger();
    QFile log(Settings.CSVFilename);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // StartWith(1) made the one meter "A", hence the header. The clock still stands at the start
    // time, 10:00 on 5 March 2024, written in the en_US form that the fixture sets.
    EXPECT_THAT(log.readAll().toStdString(), StartsWith("Timestamp, A\r\n3/5/2024 10:00:00 AM, "));
    // The scheduled line keeps its time.
    EXPECT_EQ(w.Outputs().scheduler.NextCSVTime, next);
}

TEST_F(MainWindowTest, ToolsCalibrateOpensTheWizardForTheSelectedMeter) {
    frmMain& w = StartWith(1, true);
    bool opened = false;
    // The handler must be in place before the trigger, which does not return while the wizard is
    // open. Rejecting the wizard ends that wait.
    OnNextModal<frmCalibrateKillAWatt>([&](frmCalibrateKillAWatt* wizard) {
        opened = true;
        wizard->reject();
    });
    Action(w, "mnuToolsSub_", 6).trigger();
    // Without this flag the test would also pass when no wizard came up, since the handler would
    // just never run.
    EXPECT_TRUE(opened);
}

TEST_F(MainWindowTest, ExitFromTheMenuAsksWhileInUse) {
    frmMain& w = StartWith(1, true);
    boxes_.Answer(platform::vbNo);
    Action(w, "mnuFileSub_", 7).trigger();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Are you sure you want to exit Pellucor?");
    // After the answer No, the running update timer shows that the program goes on as before.
    EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());

    // Close hides the window without a question.
    Action(w, "mnuFileSub_", 6).trigger();
    EXPECT_FALSE(w.isVisible());
    // Still the one box from Exit: Close added no question of its own.
    EXPECT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());
}
