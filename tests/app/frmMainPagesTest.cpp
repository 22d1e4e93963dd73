// The main window's sliding pages, their selectors, the reset button, the page window's double
// click, and an exit asked for while a dialog waits.

#include "MainWindowFixture.h"

#include "meters/clsKillAWatt.h"
#include "meters/frmEditKillAWatt.h"
#include "options/frmOptions.h"
#include "platform/ElasticPanel.h"
#include "support/modSysTray.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using enum UnloadMode;

namespace {

// The position in each list is the button's index, so the order has to match the buttons: index 2
// of the units is COST, index 3 of the intervals is WEEK. The words are also the first half of the
// image keys.
const QStringList kUnits = {"POWER", "ENERGY", "COST", "CO2"};
const QStringList kIntervals = {"MIN", "HOUR", "DAY", "WEEK", "MON", "YEAR"};

// Finds a selector's button by object name, so ("elaTotalUnit", 2) looks up "elaTotalUnit_2". The
// button has to exist: findChild gives null for an unknown name, and the callers use the result at
// once.
platform::ElasticPanel* Button(frmMain& w, const QString& selector, int index) {
    return w.findChild<platform::ElasticPanel*>(selector + u'_' + QString::number(index));
}

// What a selector's buttons show, as "POWER_UNSELECTED|ENERGY_SELECTED|...".
QString Pictures(frmMain& w, const QString& selector, const QStringList& keys,
                 const platform::ImageList& images) {
    QStringList shown;
    for (int i = 0; i < keys.size(); ++i) {
        const auto& picture = Button(w, selector, i)->Picture();
        // Stays in the result when the button's picture equals neither image of its key, so the
        // string comparison in the test then fails and shows which button was wrong.
        QString key = "<other>";
        for (const QString& suffix : {QStringLiteral("_SELECTED"), QStringLiteral("_UNSELECTED")})
            if (picture == images.ListImages(keys[i] + suffix)) key = keys[i] + suffix;
        shown << key;
    }
    return shown.join(u'|');
}

// Builds the text Pictures should return with one button selected. Index 1 of the units gives
// "POWER_UNSELECTED|ENERGY_SELECTED|COST_UNSELECTED|CO2_UNSELECTED"; an index outside the list
// would leave each of them unselected.
QString Selected(const QStringList& keys, int index) {
    QStringList shown;
    for (int i = 0; i < keys.size(); ++i)
        shown << keys[i] + (i == index ? "_SELECTED" : "_UNSELECTED");
    return shown.join(u'|');
}

// The page marks: "+" for a checked View item / filled dot, "-" otherwise.
QString ViewChecks(const frmMain& w) {
    QString marks;
    for (int i = 0; i < 4; ++i) marks += Action(w, "mnuViewSub_", i).isChecked() ? u'+' : u'-';
    return marks;
}

// Reads the dots by their pictures, in the same notation as ViewChecks, so one expected string
// serves both. A dot with neither picture gives "?", which matches no expected string.
QString Dots(const MainWindowUnderTest& w) {
    QString marks;
    for (int i = 0; i < 4; ++i) {
        platform::ElasticPanel* dot = &Panel(w, "shpPage_", i);
        if (dot->Picture() == w.imlIcons().ListImages("PAGEDOT_SELECTED"))
            marks += u'+';
        else if (dot->Picture() == w.imlIcons().ListImages("PAGEDOT_UNSELECTED"))
            marks += u'-';
        else
            marks += u'?';
    }
    return marks;
}

}  // namespace

TEST_F(MainWindowTest, ShowPage) {
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    auto& w = Start();
    EXPECT_EQ(w.GetCurrentPage(), 1);
    EXPECT_EQ(ViewChecks(w), "+---");
    EXPECT_EQ(Dots(w), "+---");
    struct Case {
        int16_t asked;
        int16_t shown;
        const char* marks;
    };
    // The cases run on one window, each starting from the page the last one left. The second 3
    // asks for the page already shown; 7 is held to the last page, 4, and 0 and -5 to the first.
    const Case cases[] = {{3, 3, "--+-"}, {3, 3, "--+-"}, {7, 4, "---+"},
                          {0, 1, "+---"}, {2, 2, "-+--"}, {-5, 1, "+---"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // ShowPage writes the page it really showed back into its argument, so it needs a
        // variable: asked for 7, it leaves 4 here.
        int16_t page = c.asked;
        w.ShowPage(page);
        EXPECT_EQ(page, c.shown);
        EXPECT_EQ(w.GetCurrentPage(), c.shown);
        // The pages lie side by side, 4500 units apart, and the scroller moves left to bring one
        // into view: page 1 is at 0, page 3 at (1 - 3) * 4500 = -9000.
        EXPECT_EQ(Panel(w, "elaScroller").Left(), (1 - c.shown) * 4500);
        EXPECT_EQ(ViewChecks(w), c.marks);
        EXPECT_EQ(Dots(w), c.marks);
    }
    // The View menu's items show their pages.
    Action(w, "mnuViewSub_", 3).trigger();
    // Menu items count from 0 and pages from 1, so item 3 shows page 4. The last case left page 1,
    // so the change can only come from the menu item.
    EXPECT_EQ(w.GetCurrentPage(), 4);
    EXPECT_EQ(Action(w, "mnuViewSub_", 1).text(), "&Graph of Recent Values");
}

TEST_F(MainWindowTest, BackAndForward) {
    auto& w = Start();
    struct Case {
        int button;  // 0 back, 1 forward
        int16_t from;
        int16_t to;
    };
    // Besides the plain steps, both ends are tried: forward from page 4 and back from page 1 stay
    // where they are.
    const Case cases[] = {{1, 1, 2}, {1, 3, 4}, {1, 4, 4}, {0, 4, 3}, {0, 2, 1}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " from " << c.from);
        int16_t page = c.from;
        w.ShowPage(page);
        const QString pressed = c.button == 0 ? "BACK" : "FORWARD";
        // The handlers are called one by one so that the pressed picture can be checked between
        // them; a whole click would already have put the "BW" picture back.
        w.elaNavigation_MouseDown(c.button);
        EXPECT_EQ(Panel(w, "elaNavigation_", c.button).Picture(), w.imlIcons().ListImages(pressed));
        w.elaNavigation_MouseUp(c.button);
        EXPECT_EQ(Panel(w, "elaNavigation_", c.button).Picture(),
                  w.imlIcons().ListImages(pressed + "BW"));
        EXPECT_EQ(w.GetCurrentPage(), c.to);
        // The marks count from 0, so page 4 has its dot at position 3.
        EXPECT_EQ(Dots(w)[c.to - 1], u'+');
    }
    // The buttons answer the mouse.
    int16_t first = 1;
    w.ShowPage(first);
    // A simulated click sends press and release through Qt's events, which shows that the panel is
    // really connected to the two handlers called directly above.
    QTest::mouseClick(&Panel(w, "elaNavigation_", 1), Qt::LeftButton);
    EXPECT_EQ(w.GetCurrentPage(), 2);
    EXPECT_EQ(Panel(w, "elaNavigation_", 1).Picture(), w.imlIcons().ListImages("FORWARDBW"));
}

TEST_F(MainWindowTest, Selectors) {
    auto& w = Start();
    // Nothing stored: every selector on its first button.
    EXPECT_EQ(Pictures(w, "elaCurrentUnit", kUnits, w.imlUnits()), Selected(kUnits, 0));
    EXPECT_EQ(Pictures(w, "elaRecentInterval", kIntervals, w.imlIntervals()),
              Selected(kIntervals, 0));

    // A click on WEEK.
    QTest::mouseClick(Button(w, "elaCurrentInterval", 3), Qt::LeftButton);
    EXPECT_EQ(w.GetCurrentInterval(), 3);
    EXPECT_EQ(Pictures(w, "elaCurrentInterval", kIntervals, w.imlIntervals()),
              "MIN_UNSELECTED|HOUR_UNSELECTED|DAY_UNSELECTED|WEEK_SELECTED|MON_UNSELECTED|YEAR_"
              "UNSELECTED");
    EXPECT_EQ(w.GetRecentInterval(), 0);  // the other selectors keep theirs

    // Setters: a valid value selects, anything else changes nothing.
    w.SetTotalUnit(DisplayUnit::Energy);
    // These are the values just outside the valid range 0 to 3. Energy was chosen beforehand
    // because it isn't the first button: a setter that fell back to 0 would be noticed.
    for (const int32_t outside : {4, -1}) {
        w.SetTotalUnit(static_cast<DisplayUnit>(outside));
        EXPECT_EQ(w.GetTotalUnit(), DisplayUnit::Energy) << outside;
    }
    w.SetTotalUnit(DisplayUnit::Cost);
    EXPECT_EQ(w.GetTotalUnit(), DisplayUnit::Cost);
    EXPECT_EQ(Pictures(w, "elaTotalUnit", kUnits, w.imlUnits()),
              "POWER_UNSELECTED|ENERGY_UNSELECTED|COST_SELECTED|CO2_UNSELECTED");
    // Each selector gets a value that differs from its neighbours', so a setter that changed the
    // wrong selector would show in the getters below. The current interval must still be 3 from
    // the click.
    w.SetRecentUnit(DisplayUnit::CO2);
    w.SetRecentInterval(5);
    w.SetCurrentUnit(DisplayUnit::Energy);
    EXPECT_EQ(w.GetRecentUnit(), DisplayUnit::CO2);
    EXPECT_EQ(w.GetRecentInterval(), 5);
    EXPECT_EQ(w.GetCurrentUnit(), DisplayUnit::Energy);
    EXPECT_EQ(w.GetCurrentInterval(), 3);
}

TEST_F(MainWindowTest, StoredSelections) {
    StoreSetting("CurrentUnit", "9");  // no such unit: nothing is selected, the getter says power
    StoreSetting("CurrentInterval", "5");
    StoreSetting("RecentUnit", "-1");
    StoreSetting("RecentInterval", "2");
    StoreSetting("TotalUnit", "3");
    auto& w = Start();
    // Stored values out of range are passed over without a message box.
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(w.GetCurrentUnit(), DisplayUnit::Power);
    EXPECT_EQ(Pictures(w, "elaCurrentUnit", kUnits, w.imlUnits()),
              "POWER_UNSELECTED|ENERGY_UNSELECTED|COST_UNSELECTED|CO2_UNSELECTED");
    EXPECT_EQ(w.GetCurrentInterval(), 5);
    EXPECT_EQ(w.GetRecentUnit(), DisplayUnit::Power);
    EXPECT_EQ(w.GetRecentInterval(), 2);
    EXPECT_EQ(w.GetTotalUnit(), DisplayUnit::CO2);
    // The exit stores what the selectors answer.
    ASSERT_TRUE(w.Unload(vbAppWindows));
    // The stored 9 is replaced: with no button selected the getter answers Power, and that is what
    // the exit writes.
    EXPECT_EQ(StoredSetting("CurrentUnit"), "0");
    EXPECT_EQ(StoredSetting("CurrentInterval"), "5");
    EXPECT_EQ(StoredSetting("TotalUnit"), "3");
}

TEST_F(MainWindowTest, ResetButton) {
    struct Case {
        const char* name;
        DisplayUnit unit;
        int answer;
        const char* question;
        bool peakReset;
        bool usageReset;
    };
    // The selected total unit decides what is reset. Power asks about the peak demand, the three
    // others about the usage, and a Yes clears only the value that was asked about.
    const Case cases[] = {
        {"power, Yes", DisplayUnit::Power, platform::vbYes,
         "Are you sure you want to reset the peak demand?", true, false},
        {"power, No", DisplayUnit::Power, platform::vbNo,
         "Are you sure you want to reset the peak demand?", false, false},
        {"cost, Yes", DisplayUnit::Cost, platform::vbYes,
         "Are you sure you want to reset the usage?", false, true},
        {"energy, No", DisplayUnit::Energy, platform::vbNo,
         "Are you sure you want to reset the usage?", false, false},
        {"CO2, Yes", DisplayUnit::CO2, platform::vbYes, "Are you sure you want to reset the usage?",
         false, true},
    };
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& w = Start();
        const auto meter = w.colKillAWatts().Item(1);
        // The list includes the Total, so it too starts with 500 and 1000. The last checks of the
        // loop rely on this to show that the reset left it alone.
        for (const auto& m : w.GetAllKillAWatts()) {
            m->SetPeak(SinceReset, 500);
            m->SetUsage(SinceReset, 1000);
        }
        w.SetTotalUnit(c.unit);
        ScriptedMessageBoxes boxes;
        // The answer has to be queued before the button is pressed, because the question is
        // answered while the handlers run.
        boxes.Answer(c.answer);
        w.elaReset_MouseDown();
        EXPECT_EQ(Panel(w, "elaReset").Picture(), w.imlIcons().ListImages("RESET"));
        w.elaReset_MouseUp();
        EXPECT_EQ(Panel(w, "elaReset").Picture(), w.imlIcons().ListImages("RESETBW"));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, c.question);
        EXPECT_EQ(boxes.Shown()[0].title, "Pellucor");
        EXPECT_EQ(boxes.Shown()[0].buttons, platform::vbYesNo);
        EXPECT_EQ(boxes.Shown()[0].icon, platform::vbExclamation);
        // The second button of a Yes/No box is No, so pressing Enter without reading doesn't reset
        // anything.
        EXPECT_EQ(boxes.Shown()[0].defaultButton, 2);
        EXPECT_EQ(meter->Peak(SinceReset), c.peakReset ? 0 : 500);
        EXPECT_EQ(meter->Usage(SinceReset), c.usageReset ? 0 : 1000);
        // Only the selected meter: the hidden Total keeps its own.
        EXPECT_EQ(w.TotalKillAWatt()->Peak(SinceReset), 500);
        EXPECT_EQ(w.TotalKillAWatt()->Usage(SinceReset), 1000);
    }

    // No meter: the picture only, no question.
    DeleteStoredSection("KillAWatts");
    auto& w = Start();
    w.elaReset_MouseDown();
    w.elaReset_MouseUp();
    EXPECT_EQ(Panel(w, "elaReset").Picture(), w.imlIcons().ListImages("RESETBW"));
}

TEST_F(MainWindowTest, PageWindowDoubleClick) {
    struct Case {
        const char* name;
        bool demo;
        bool meter;
        bool adds;
    };
    const Case cases[] = {
        {"no meter", true, false, true},
        {"a meter", true, true, false},
        {"port closed", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& w = StartWith(c.meter ? 1 : 0, c.demo);
        if (c.adds) {
            QString title;
            // The handler is set up before the double click, since the modal dialog holds up that
            // call until it is closed. The title is copied inside the handler, while the dialog is
            // certain to exist.
            OnNextModal<frmEditKillAWatt>([&](frmEditKillAWatt* dialog) {
                title = dialog->windowTitle();
                dialog->txtName->setText("Kettle");
                dialog->cmdOK->click();
            });
            QTest::mouseDClick(&Panel(w, "elaWindow"), Qt::LeftButton);
            EXPECT_EQ(title, "Add Kill-A-Watt");
            EXPECT_EQ(Captions(), "Total|Kettle");
            EXPECT_FALSE(Panel(w, "elaScroller").isHidden());
        } else if (!c.demo) {
            // The settings are what the user must change: the options open, even without meters.
            QString title;
            OnNextModal<frmOptions>([&](frmOptions* dialog) {
                title = dialog->windowTitle();
                dialog->reject();
            });
            QTest::mouseDClick(&Panel(w, "elaWindow"), Qt::LeftButton);
            EXPECT_EQ(title, "Options");
            EXPECT_EQ(w.colKillAWatts().Count(), 0);
        } else {
            // With a meter present and demo mode on, the double click has nothing to offer: no
            // dialog may open, and the meter count stays at 1.
            NoModalExpected none;
            QTest::mouseDClick(&Panel(w, "elaWindow"), Qt::LeftButton);
            EXPECT_EQ(w.colKillAWatts().Count(), 1);
        }
    }
}

// A shutdown request that arrives while a dialog or a message box waits runs once the wait has
// ended: the waits are closed first, and the unload does not run inside them.
TEST_F(MainWindowTest, SessionEndInsideAWaitRunsAfterIt) {
    struct Case {
        const char* name;
        std::function<void(frmMain&)> wait;
    };
    const Case cases[] = {
        {"message box",
         [](frmMain& w) { w.Commands().ResetKillAWattData(w.GetSelectedKillAWatt(false)); }},
        {"edit dialog",
         [](frmMain& w) { w.Commands().EditKillAWatt(w.GetSelectedKillAWatt(false)); }},
    };
    StoreSetting("DemoMode", "True");
    StoreMeter("Fridge", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored section is the sign that the unload has saved. What the previous case's exit
        // stored must go first, or this case would see a save that isn't its own.
        DeleteStoredSection("TotalKillAWatt");
        auto& w = Start();
        const auto meter = w.colKillAWatts().Item(1);
        meter->SetUsage(Today, 42);
        // Real boxes here: the scripted ones do not wait.
        const platform::MessageBoxResponder scripted = platform::SetMessageBoxResponder({});
        // Both flags start at the value that fails the test, so a handler or a wait that didn't
        // run at all can't pass unnoticed.
        bool savedInside = true;
        bool waitEnded = false;
        // QWidget matches the message box as well as the edit dialog, so one handler serves both
        // cases. It checks for the save right after the request, while the wait is still open.
        OnNextModal<QWidget>([&](QWidget*) {
            w.RequestUnload(vbAppWindows);
            savedInside = SectionStored("TotalKillAWatt");
        });
        // The program's own event loop, in which the wait nests.
        QEventLoop program;
        QTimer::singleShot(0, &program, [&] {
            c.wait(w);
            waitEnded = true;
            // Even with the wait over, the save must not have happened yet: control is still
            // inside the call that opened the box or dialog.
            EXPECT_FALSE(SectionStored("TotalKillAWatt"));
            program.quit();
        });
        program.exec();
        platform::SetMessageBoxResponder(scripted);
        EXPECT_TRUE(waitEnded);
        EXPECT_FALSE(savedInside);
        // Runs the event loop for up to two seconds so that the postponed unload gets its turn,
        // and goes on as soon as the section is stored.
        ASSERT_TRUE(QTest::qWaitFor([] { return SectionStored("TotalKillAWatt"); }, 2000));
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(Timer(w, "tmrUpdate").isActive());
        EXPECT_TRUE(modSysTray::TrayIcon().hIcon.isNull());
        // The wait was left as with Cancel.
        EXPECT_EQ(meter->Usage(Today), 42);
        EXPECT_EQ(meter->Name(), "Fridge");
        // The exit saved the meter as it was, so the 42 is found in the settings too.
        EXPECT_EQ(LoadStoredMeter("Fridge")->Usage(Today), 42);
    }
}
