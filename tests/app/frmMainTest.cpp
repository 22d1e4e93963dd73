// The main window's start-up and shutdown: what the load makes of the stored meters and
// settings, and what every way of closing it asks and saves.

#include "MainWindowFixture.h"

#include "app/MainMenus.h"
#include "meters/clsKillAWatt.h"
#include "meters/frmEditKillAWatt.h"
#include "platform/ElasticPanel.h"
#include "support/NoValue.h"
#include "support/modSysTray.h"
#include "tests/fixtures/PtyPair.h"

#include <QPushButton>
#include <QTest>

#include <vector>

using platform::MessageBoxRequest;

using enum UnloadMode;

namespace {

// Joins the whole request into one string, so that a single comparison covers title, text and the
// three numbers. "4|48|2" at the end means buttons 4, icon 48 and the second button as default. As
// a std::string it is printed readably when a test fails.
std::string Describe(const MessageBoxRequest& box) {
    return (box.title + u'|' + box.text + u'|' + QString::number(box.buttons) + u'|' +
            QString::number(box.icon) + u'|' + QString::number(box.defaultButton))
        .toStdString();
}

// QIcon has no equality operator. Copies of one icon share a cache key, while two icons built
// separately from the same image do not, so this tells whether it is the very icon of the picture,
// not one that looks like it. The picture must not be null.
bool SameIcon(const QIcon& a, const std::shared_ptr<const platform::Picture>& picture) {
    return a.cacheKey() == picture->Icon().cacheKey();
}

}  // namespace

TEST_F(MainWindowTest, FirstStartOnAnEmptyRegistry) {
    auto& w = Start();
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(w.colKillAWatts().Count(), 0);
    EXPECT_EQ(Captions(), "Total");
    // One sign for each tab, in the order of the captions: the Total is the only tab here and is
    // hidden, yet it stays the current one.
    EXPECT_EQ(Visibility(), "-");
    EXPECT_EQ(Tabs(w).CurrentTab(), 0);
    EXPECT_EQ(w.GetSelectedKillAWatt(false), nullptr);
    // The Total is seeded, and its accounts start now.
    ASSERT_NE(w.TotalKillAWatt(), nullptr);
    EXPECT_EQ(w.TotalKillAWatt()->Name(), "Total");
    EXPECT_EQ(w.TotalKillAWatt()->Timestamp(), StartTime());
    EXPECT_EQ(w.TotalKillAWatt()->Usage(SinceReset), 0);
    // Shown at launch, telling that port 3 does not open; the tray shows the plain icon.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(Panel(w, "elaHeader").isHidden());
    EXPECT_TRUE(Panel(w, "elaScroller").isHidden());
    // The message takes the place of the header and the scroller, both hidden above. Nothing is
    // stored, so port 3 is the default, and the fixture links it to a device that does not exist.
    EXPECT_EQ(Panel(w, "elaWindow").Caption(),
              "Unable to communicate on COM3: /nonexistent/ttyUSB9\r\n"
              "Double click to modify settings...");
    EXPECT_EQ(modSysTray::ShownTip(modSysTray::TrayIcon()), "Pellucor");
    EXPECT_EQ(modSysTray::TrayIcon().hWnd, &w);
    EXPECT_TRUE(SameIcon(modSysTray::TrayIcon().hIcon, w.imlIcons().ListImages("KILLAWATT")));
    EXPECT_FALSE(Port(w).PortOpen());
    EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());
    EXPECT_EQ(Timer(w, "tmrUpdate").interval(), 1000);
    EXPECT_EQ(w.GetCurrentPage(), 1);
}

TEST_F(MainWindowTest, StoredMetersGiveTheirTabs) {
    struct Case {
        QStringList names;
        const char* captions;
        const char* visibility;
        int current;
    };
    // The Total tab is worth showing only from two meters on. With one, it is hidden and the start
    // goes to tab 1, that meter; with more, the start goes to tab 0, the Total.
    const Case cases[] = {
        {{"Fridge"}, "Total|Fridge", "-+", 1},
        {{"Fridge", "Lamp"}, "Total|Fridge|Lamp", "+++", 0},
        {{"Fridge", "Lamp", "TV"}, "Total|Fridge|Lamp|TV", "++++", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions);
        // Each round must begin with its own meters only, whatever the round before left in the
        // store.
        DeleteStoredSection("KillAWatts");
        // Addresses count up from 1 in the order of the names, so the last check of the round,
        // that item i has address i, shows that the meters were loaded in that order. Items are
        // counted from 1.
        int16_t address = 1;
        for (const QString& name : c.names) StoreMeter(name, address++);
        auto& w = Start();
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(Visibility(), c.visibility);
        EXPECT_EQ(Tabs(w).CurrentTab(), c.current);
        ASSERT_EQ(w.colKillAWatts().Count(), c.names.size());
        for (int i = 1; i <= w.colKillAWatts().Count(); ++i)
            EXPECT_EQ(w.colKillAWatts().Item(i)->XBeeAddress(), i);
    }
}

// With no stored Total, the load adds up the usage of the meters, period by period. The two meters
// are given different figures, so that a sum can't be mistaken for the value of one of them.
TEST_F(MainWindowTest, TotalSeededFromTheMetersSkipsPeriodsWithoutData) {
    auto fridge = std::make_shared<clsKillAWatt>();
    fridge->SetName("Fridge");
    fridge->SetXBeeAddress(1);
    auto lamp = std::make_shared<clsKillAWatt>();
    lamp->SetName("Lamp");
    lamp->SetXBeeAddress(2);
    // The index is the period, so both arrays need a value for each of the kUsagePeriods. Today is
    // the second: 10 + 5 gives 15. The last two are ToDate, 1000 + 250 = 1250, and SinceReset, 500
    // + 50 = 550.
    const double fridgeUsage[] = {100, 10, 0, 0, 0, 1000, 500};  // by period, Yesterday first
    // The lamp has no figure for Yesterday. It must count as nothing in the sum, which leaves the
    // fridge's 100, and must not turn the Total's Yesterday into NoValue as well.
    const double lampUsage[] = {NoValue, 5, 0, 0, 0, 250, 50};
    for (int32_t p = 0; p < kUsagePeriods; ++p) {
        fridge->SetUsage(p, fridgeUsage[p]);
        lamp->SetUsage(p, lampUsage[p]);
    }
    lamp->SetUsage(ThisWeek, 77);  // not a seeded period
    StoreMeter(*fridge);
    StoreMeter(*lamp);
    auto& w = Start();
    const clsKillAWatt& total = *w.TotalKillAWatt();
    EXPECT_EQ(total.Usage(Yesterday), 100);
    EXPECT_EQ(total.Usage(Today), 15);
    EXPECT_EQ(total.Usage(ToDate), 1250);
    EXPECT_EQ(total.Usage(SinceReset), 550);
    // The lamp's 77 would show up here if this period were summed too.
    EXPECT_EQ(total.Usage(ThisWeek), 0);

    // A stored Total is taken as it is.
    clsKillAWatt stored;
    stored.SetName("Everything");
    stored.SetUsage(Today, 3);
    stored.SaveSettings("TotalKillAWatt");
    Start();
    // Asked of Window() again, since w and total refer to the window of the first start. Seeding
    // anew would give 15 for Today, not the stored 3.
    EXPECT_EQ(Window().TotalKillAWatt()->Name(), "Everything");
    EXPECT_EQ(Window().TotalKillAWatt()->Usage(Today), 3);
}

TEST_F(MainWindowTest, DuplicateAddressesLoadTheFirstAndTellOnce) {
    StoreMeter("A", 5);
    StoreMeter("B", 5);
    StoreMeter("C", 6);
    StoreMeter("D", 5);
    StoreMeter("E", 5);
    // The answer has to be scripted before the start, because the box comes up while Start() is
    // still running.
    boxes_.Answer(platform::vbOK);
    auto& w = Start();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    // One box names all three skipped meters, with an OK button only (0) and the exclamation icon
    // (48). A is not among them: it came first and holds address 5.
    EXPECT_EQ(Describe(boxes_.Shown()[0]),
              "Duplicate ID|Not all the Kill-A-Watts were loaded\r\n"
              "Not loaded, their XBee address is in use: \"B\" (5), \"D\" (5), \"E\" (5)|0|48|1");
    EXPECT_EQ(Captions(), "Total|A|C");
    EXPECT_EQ(Visibility(), "+++");
    EXPECT_EQ(w.colKillAWatts().Count(), 2);

    // The skipped meters stay stored as they were, and a meter renamed meanwhile to one of
    // their names takes a subkey of its own.
    w.colKillAWatts().Item(2)->SetName("B");
    ASSERT_TRUE(w.Unload(vbAppWindows));
    // C was renamed to B, but the subkey "B" still belongs to the skipped meter with address 5. So
    // the save writes it as "B (2)" and drops the old subkey "C". The addresses read back below
    // tell the two apart.
    EXPECT_EQ(StoredMeterKeys(), QStringList({"A", "B", "B (2)", "D", "E"}));
    EXPECT_EQ(LoadStoredMeter("B")->XBeeAddress(), 5);
    EXPECT_EQ(LoadStoredMeter("B (2)")->XBeeAddress(), 6);

    // The next start tells about them again.
    boxes_.Answer(platform::vbOK);
    Start();
    // The list of shown boxes runs on across both starts, hence two by now.
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(boxes_.Shown()[1].text, boxes_.Shown()[0].text);
}

TEST_F(MainWindowTest, BadStoredValuesAreReportedOnceAndTheRestLoads) {
    StoreMeter("Fridge", 1);
    StoreMeter("Lamp", 2);
    // Written after StoreMeter, straight into the Lamp's subkey, to put text where a number
    // belongs. The bad values are thus spread over a meter and the program's own settings, and one
    // box must still name them all.
    ASSERT_TRUE(modRegistry::SaveSetting("Pellucor", "KillAWatts\\Lamp", "NominalVoltage",
                                         QStringLiteral("lots")));
    StoreSetting("PortNum", "three");
    StoreSetting("TotalUnit", "x");
    StoreSetting("CurrentUnit", "2");
    boxes_.Answer(platform::vbOK);
    auto& w = Start();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    const MessageBoxRequest& box = boxes_.Shown()[0];
    EXPECT_EQ(box.title, "Error!");
    EXPECT_EQ(box.icon, platform::vbExclamation);
    EXPECT_EQ(box.buttons, platform::vbOKOnly);
    for (const char* name : {"PortNum", "NominalVoltage", "TotalUnit"})
        EXPECT_TRUE(box.text.contains(name)) << name << " in " << box.text.toStdString();
    // Everything else is there.
    EXPECT_EQ(Captions(), "Total|Fridge|Lamp");
    // A value that can't be read leaves its default: port 3 for "three", Power for "x". The valid
    // "2" between them is still taken, as Cost, so one bad setting does not stop the reading of
    // the others.
    EXPECT_EQ(Settings.PortNum, 3);
    EXPECT_EQ(w.GetCurrentUnit(), DisplayUnit::Cost);
    EXPECT_EQ(w.GetTotalUnit(), DisplayUnit::Power);
    EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());
    EXPECT_EQ(modSysTray::ShownTip(modSysTray::TrayIcon()), "Pellucor");
}

TEST_F(MainWindowTest, ShowAtLaunchOffStillShowsTheWindowWithoutATray) {
    // Hidden in a notification area that is not there, the program could not be reached.
    ASSERT_FALSE(modSysTray::IsTrayAvailable());
    StoreSetting("ShowAtLaunch", "False");
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    auto& w = Start();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());
    EXPECT_EQ(modSysTray::TrayIcon().hWnd, &w);
    // The tick is called directly, without waiting for the timer. Demo mode supplies the readings,
    // so the meter receives although no port is open.
    w.tmrUpdate_Timer();
    EXPECT_TRUE(w.colKillAWatts().Item(1)->IsReceiving());
}

// ---------------------------------------------------------------------------------------------
// Closing

TEST_F(MainWindowTest, CloseBoxWithoutATrayHostUnloadsTheProgram) {
    // The offscreen desktop has no notification area: the close box must not hide the window
    // where nothing could bring it back.
    ASSERT_FALSE(modSysTray::IsTrayAvailable());
    for (const bool inUse : {true, false}) {
        SCOPED_TRACE(inUse ? "in use" : "not in use");
        auto& w = StartWith(1, inUse);
        // Removed after the start, so that finding the section again later proves a save by the
        // close. The check after minimising shows that this alone saves nothing.
        DeleteStoredSection("TotalKillAWatt");
        // Minimised, it stays a window of the task bar.
        w.setWindowState(Qt::WindowMinimized);
        // Lets the event loop deliver the change of window state before the checks.
        QTest::qWait(20);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(SectionStored("TotalKillAWatt"));
        // Goes through the window's close event, as a click on the close box does. Unlike Exit, it
        // asks nothing here, even while the program is in use.
        w.close();
        EXPECT_TRUE(boxes_.Shown().empty());
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());
        EXPECT_TRUE(SectionStored("TotalKillAWatt"));
        EXPECT_TRUE(modSysTray::TrayIcon().hIcon.isNull());
    }
}

TEST_F(MainWindowTest, ExitAsksOnlyWhileInUse) {
    struct Case {
        const char* name;
        bool demo;
        bool meter;
        int answer;  // 0: no question
        bool unloaded;
    };
    // In use takes both a source of readings (demo mode or an open port) and at least one meter.
    // The last two cases each lack one of these, and so end without a question.
    const Case cases[] = {
        {"in use, No", true, true, platform::vbNo, false},
        {"in use, Yes", true, true, platform::vbYes, true},
        {"no meter", true, false, 0, true},
        {"port closed", false, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A script of its own for each case, so that the count of shown boxes starts at zero every
        // time.
        ScriptedMessageBoxes boxes;
        if (c.answer) boxes.Answer(c.answer);
        auto& w = StartWith(c.meter ? 1 : 0, c.demo);
        // StartWith has stored the meter already. With both sections gone, whatever is found after
        // the unload was written by it, and after No they must still be missing.
        DeleteStoredSection("KillAWatts");
        DeleteStoredSection("TotalKillAWatt");
        EXPECT_EQ(w.Unload(vbFormCode), c.unloaded);
        if (c.answer) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            // Yes and No (4), with the second button as default: pressing Enter by habit keeps the
            // program running.
            EXPECT_EQ(Describe(boxes.Shown()[0]),
                      "Pellucor|Are you sure you want to exit Pellucor?|4|48|2");
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
        }
        EXPECT_EQ(SectionStored("TotalKillAWatt"), c.unloaded);
        EXPECT_EQ(StoredMeterKeys().size(), c.unloaded && c.meter ? 1 : 0);
        EXPECT_EQ(Timer(w, "tmrUpdate").isActive(), !c.unloaded);
        EXPECT_EQ(w.isVisible(), !c.unloaded);
        // After No the program runs on, and a later Yes ends it.
        if (!c.unloaded) {
            boxes.Answer(platform::vbYes);
            EXPECT_TRUE(w.Unload(vbFormCode));
        }
    }
}

TEST_F(MainWindowTest, OfTheUnloadsAskedForDuringADialogTheStrongestRunsWhenItCloses) {
    // A stop of the program outranks an Exit, and an Exit the close box, whichever came first.
    struct Case {
        const char* name;
        std::vector<UnloadMode> asked;
        bool exitQuestion;
    };
    // The question belongs to Exit alone. It is asked once when an Exit is the strongest request,
    // and not at all when a stop is among them, even if the Exit came later.
    const Case cases[] = {
        {"the close box, then Exit", {vbFormControlMenu, vbFormCode}, true},
        {"Exit, then the close box", {vbFormCode, vbFormControlMenu}, true},
        {"Exit, then a stop", {vbFormCode, vbAppWindows}, false},
        {"a stop, then Exit", {vbAppWindows, vbFormCode}, false},
        {"a stop, then the close box", {vbAppWindows, vbFormControlMenu}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& w = StartWith(1);
        ScriptedMessageBoxes boxes;
        if (c.exitQuestion) boxes.Answer(platform::vbYes);
        // Must be set up before the dialog opens, since EditKillAWatt doesn't return until it
        // closes. The requests are thus made while the dialog is up, when the unload can't run
        // yet.
        OnNextModal<frmEditKillAWatt>([&](frmEditKillAWatt* dialog) {
            for (const UnloadMode mode : c.asked) w.RequestUnload(mode);
            if (dialog->isVisible()) dialog->cmdCancel->click();  // a stop closed it already
        });
        w.Commands().EditKillAWatt(w.GetSelectedKillAWatt(false));
        // The unload that was put off may run only after the dialog has returned to the event
        // loop, so the test waits for the window to go, for three seconds at most.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 3000));
        EXPECT_TRUE(SectionStored("TotalKillAWatt"));
        ASSERT_EQ(boxes.Shown().size(), c.exitQuestion ? 1u : 0u);
        if (c.exitQuestion) {
            EXPECT_EQ(boxes.Shown()[0].text, "Are you sure you want to exit Pellucor?");
        }
        // Otherwise the next case would find the section of this one and pass without having
        // saved.
        DeleteStoredSection("TotalKillAWatt");
    }
}

TEST_F(MainWindowTest, ExitForUpdate) {
    // The user has chosen the download: in demo mode as with a real port, the program ends
    // without a question, everything saved.
    StoreMeter("Fridge", 1);
    // Lives outside the loop, so that the device stays there for as long as a window may hold its
    // port open.
    PtyPair pty;
    for (const bool demo : {true, false}) {
        SCOPED_TRACE(demo ? "demo mode" : "port open");
        StoreSetting("DemoMode", demo ? "True" : "False");
        LinkPort(3, demo ? kNoDevice : pty.SlavePath());
        DeleteStoredSection("TotalKillAWatt");
        auto& w = Start();
        // Makes sure that the two rounds really differ: in demo mode the port stays closed,
        // otherwise it is open.
        ASSERT_EQ(Port(w).PortOpen(), !demo);
        w.ExitForUpdate();
        EXPECT_TRUE(boxes_.Shown().empty());
        EXPECT_FALSE(Port(w).PortOpen());
        EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(SectionStored("TotalKillAWatt"));
        EXPECT_EQ(StoredMeterKeys(), QStringList({"Fridge"}));
    }
}

TEST_F(MainWindowTest, SessionEndSavesEverythingWithoutAQuestion) {
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    StoreMeter("Lamp", 2);
    auto& w = Start();
    w.tmrUpdate_Timer();
    // The test clock moves a second between the two ticks, which gives the fridge some usage to
    // store. Were it zero, the tolerance of the later comparison would be zero too and the check
    // would prove little.
    clock_.Advance(1000);
    w.tmrUpdate_Timer();
    const double fridgeToday = w.colKillAWatts().Item(1)->Usage(Today);
    ASSERT_GT(fridgeToday, 0);
    w.SetTotalUnit(DisplayUnit::Cost);
    w.SetRecentInterval(4);
    w.SetAlwaysOnTop(true);

    w.RequestUnload(vbAppWindows);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());
    EXPECT_EQ(StoredMeterKeys(), QStringList({"Fridge", "Lamp"}));
    // Stored with 15 significant digits.
    EXPECT_NEAR(LoadStoredMeter("Fridge")->Usage(Today), fridgeToday, fridgeToday * 1e-14);
    EXPECT_EQ(LoadStoredMeter("Lamp")->XBeeAddress(), 2);
    clsKillAWatt total;
    ASSERT_TRUE(total.LoadSettings("TotalKillAWatt"));
    EXPECT_EQ(total.Watts(), 0);  // the live readings are not stored; the accounts are
    EXPECT_NEAR(total.Usage(Today), w.TotalKillAWatt()->Usage(Today),
                w.TotalKillAWatt()->Usage(Today) * 1e-14);
    EXPECT_EQ(StoredSetting("TotalUnit"), "2");
    EXPECT_EQ(StoredSetting("RecentInterval"), "4");
    EXPECT_EQ(StoredSetting("AlwaysOnTop"), "True");
    EXPECT_EQ(StoredSetting("DemoMode"), "True");
    EXPECT_TRUE(SectionStored("WindowSettings"));
    // A second request after the unload does nothing more.
    w.RequestUnload(vbAppWindows);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(MainWindowTest, ExitKeepsMetersWhoseNamesClash) {
    const struct {
        const char* subkey;
        // Registry keys ignore case, so "Lamp" and "lamp" can't both be subkeys, and a backslash
        // in a name would split it into two levels. The subkeys here are neutral, so that all
        // three load before the save has to find names for them.
        const char* name;
        int16_t address;
    } stored[] = {{"One", "Lamp", 1}, {"Two", "lamp", 2}, {"Three", "Hall\\Stairs", 3}};
    for (const auto& s : stored) {
        clsKillAWatt meter;
        meter.SetName(s.name);
        meter.SetXBeeAddress(s.address);
        StoreMeter(meter, s.subkey);
    }
    auto& w = Start();
    // The order is that of the subkeys, One, Three, Two, not of the names.
    ASSERT_EQ(Captions(), "Total|Lamp|Hall\\Stairs|lamp");
    ASSERT_TRUE(w.Unload(vbAppWindows));

    // Read back, every meter is there with its own name and address.
    auto& again = Start();
    ASSERT_EQ(again.colKillAWatts().Count(), 3);
    QStringList meters;
    for (const auto& m : again.colKillAWatts().Items())
        meters << m->Name() + u'=' + QString::number(m->XBeeAddress());
    // The save may have changed the subkeys and with them the order of loading, so the order is
    // taken out of the comparison.
    meters.sort();
    EXPECT_EQ(meters, QStringList({"Hall\\Stairs=3", "Lamp=1", "lamp=2"}));
}

TEST_F(MainWindowTest, AccountsAreSavedEveryFiveMinutes) {
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    auto& w = Start();
    EXPECT_EQ(Timer(w, "tmrSave").interval(), 5 * 60 * 1000);
    EXPECT_TRUE(Timer(w, "tmrSave").isActive());
    w.colKillAWatts().Item(1)->SetUsage(ToDate, 1234);
    w.TotalKillAWatt()->SetUsage(ToDate, 4321);
    // Fires at once instead of after five minutes, which also shows that the timer is connected to
    // the save. The interval had to be checked before this, as the call replaces it.
    Timer(w, "tmrSave").start(0);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return LoadStoredMeter("Fridge")->Usage(ToDate) == 1234; }, 2000));
    clsKillAWatt total;
    ASSERT_TRUE(total.LoadSettings("TotalKillAWatt"));
    EXPECT_EQ(total.Usage(ToDate), 4321);
    // Only the accounts: no settings were written, and the program runs on.
    EXPECT_EQ(StoredSetting("DemoMode"), "True");
    EXPECT_EQ(StoredSetting("TotalUnit"), "<missing>");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(Timer(w, "tmrUpdate").isActive());

    // A removed meter leaves the store at the next save.
    boxes_.Answer(platform::vbOK);
    // With a single meter its tab is the current one, so the selected meter is the Fridge. The box
    // scripted above is answered during this call.
    w.Commands().RemoveKillAWatt(w.GetSelectedKillAWatt(false));
    w.tmrSave_Timer();
    EXPECT_TRUE(StoredMeterKeys().isEmpty());
}

TEST_F(MainWindowTest, SaveInsideAnUnfinishedTransactionLeavesTheStoreAsItWas) {
    // The exit's save is one unit: joined to an outer unit that is given up, none of it stays,
    // the deletion of the old section included.
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    auto& w = Start();
    w.colKillAWatts().Item(1)->SetName("Renamed");
    {
        // Never committed, so the end of the block rolls it back, along with the save that joined
        // it. Inside the block the save's writes can already be read, which is why "Renamed" shows
        // up first and "Fridge" is back afterwards.
        platform::RegistryTransaction outer;
        w.tmrSave_Timer();
        EXPECT_EQ(StoredMeterKeys(), QStringList({"Renamed"}));
    }
    EXPECT_EQ(StoredMeterKeys(), QStringList({"Fridge"}));
    EXPECT_FALSE(SectionStored("TotalKillAWatt"));
}

TEST_F(MainWindowTest, OpenPortCountsAsInUse) {
    PtyPair pty;
    LinkPort(3, pty.SlavePath());
    StoreMeter("Fridge", 1);
    auto& w = Start();
    ASSERT_TRUE(Port(w).PortOpen());
    EXPECT_FALSE(Panel(w, "elaScroller").isHidden());
    Menus(w).UpdateTrayIcon();
    // The port is open but nothing has been written to the other end of the pair, so no meter has
    // sent a reading. That is enough to count as in use: the Exit below asks.
    EXPECT_EQ(modSysTray::ShownTip(modSysTray::TrayIcon()), "Pellucor: No data is being received");
    boxes_.Answer(platform::vbNo);
    EXPECT_FALSE(w.Unload(vbFormCode));
    // No must leave the port as it was, not close it and open it again later; only the Yes below
    // lets it go.
    EXPECT_TRUE(Port(w).PortOpen());
    boxes_.Answer(platform::vbYes);
    EXPECT_TRUE(w.Unload(vbFormCode));
    EXPECT_FALSE(Port(w).PortOpen());
}
