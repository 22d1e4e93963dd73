/*
 * Checks that TabStrip keeps its own list of tabs and its own current index, and that the QTabBar
 * inside it follows. Program changes are written as Step functions, run one by one on a strip,
 * with ExpectMirrored comparing strip and bar after each. The later tests send real mouse and key
 * events to the bar and look at the strip's state and signals, so they need a shown, exposed
 * window. The last two look at layout: the room kept for a hidden bar, and the width of a strip
 * filled before it is shown.
 */
#include "platform/ProgramError.h"
#include "platform/TabStrip.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace platform;

namespace {

// Finds the bar by its type among the strip's descendants, so the tests can compare it with the
// strip and send events to it. The strip keeps ownership.
QTabBar& Bar(const TabStrip& strip) {
    return *strip.findChild<QTabBar*>();
}

// The bar on the screen shows exactly the tabs, visibility and current tab kept by the strip.
void ExpectMirrored(const TabStrip& strip, const std::string& when) {
    const QTabBar& bar = Bar(strip);
    // A fatal check, because the loop below uses the strip's indexes on the bar. It leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(bar.count(), strip.NumTabs()) << when;
    for (int i = 0; i < strip.NumTabs(); ++i) {
        // QTabBar takes a single & as the mark of a shortcut letter, so the strip has to hand it a
        // doubled one: "Tom & Jerry" becomes "Tom && Jerry".
        EXPECT_EQ(bar.tabText(i), QString(strip.Caption(i)).replace("&", "&&")) << when;
        EXPECT_EQ(bar.isTabVisible(i), strip.TabVisible(i)) << when << ", tab " << i;
    }
    EXPECT_EQ(bar.currentIndex(), strip.CurrentTab()) << when;
}

// A copy of a strip's state in plain values, used both for the expected result of a case and for
// what Read finds. The two lists run in parallel by tab index, and current is -1 when there are no
// tabs.
struct Tabs {
    QStringList captions;
    std::vector<bool> visible;
    int current;
};

Tabs Read(const TabStrip& strip) {
    Tabs tabs{{}, {}, strip.CurrentTab()};
    for (int i = 0; i < strip.NumTabs(); ++i) {
        tabs.captions << strip.Caption(i);
        tabs.visible.push_back(strip.TabVisible(i));
    }
    return tabs;
}

using Step = std::function<void(TabStrip&)>;
// The step makers only record a call; it runs later, on the strip passed in. The lambda copies the
// pointer and not the text, so the caption must outlive the step, as a string literal does.
Step Add(const char* caption) {
    return [=](TabStrip& s) { s.AddTab(caption); };
}
Step Remove(int i) {
    return [=](TabStrip& s) { s.RemoveTab(i); };
}
Step Current(int i) {
    return [=](TabStrip& s) { s.SetCurrentTab(i); };
}
Step Visible(int i, bool v) {
    return [=](TabStrip& s) { s.SetTabVisible(i, v); };
}
Step Caption(int i, const char* c) {
    return [=](TabStrip& s) { s.SetCaption(i, c); };
}

}  // namespace

TEST(TabStrip, KeepsItsOwnCurrentTabAndTheBarFollows) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Tabs expected;
    };
    // Each row gives a name, the steps from an empty strip, and the state at the end. Removal
    // shows the index rule best. With Total, A, B and current 2, removing 1 moves B down, so
    // current becomes 1 and is still B. With Total, A, B, C, removing current 2 moves C into its
    // place and current stays 2. If the removed current tab was the last, current drops by one.
    // Hiding a tab never moves current.
    const Case cases[] = {
        {"no tab", {}, {{}, {}, -1}},
        {"the first tab becomes current",
         {Add("Total"), Add("Fridge")},
         {{"Total", "Fridge"}, {true, true}, 0}},
        {"a hidden current tab stays current",
         {Add("Total"), Visible(0, false), Add("Fridge")},
         {{"Total", "Fridge"}, {false, true}, 0}},
        {"first meter: hidden total, meter current",
         {Add("Total"), Visible(0, false), Add("Fridge"), Current(1)},
         {{"Total", "Fridge"}, {false, true}, 1}},
        {"showing the total keeps the meter current",
         {Add("Total"), Visible(0, false), Add("Fridge"), Current(1), Add("Lamp"),
          Visible(0, true)},
         {{"Total", "Fridge", "Lamp"}, {true, true, true}, 1}},
        {"a tab hidden and shown again is current again",
         {Add("Total"), Add("Fridge"), Visible(0, false), Visible(0, true)},
         {{"Total", "Fridge"}, {true, true}, 0}},
        {"removing a tab before the current one keeps the same tab current",
         {Add("Total"), Add("A"), Add("B"), Current(2), Remove(1)},
         {{"Total", "B"}, {true, true}, 1}},
        {"removing a tab after the current one changes nothing",
         {Add("Total"), Add("A"), Add("B"), Current(1), Remove(2)},
         {{"Total", "A"}, {true, true}, 1}},
        {"removing the current tab makes its successor current",
         {Add("Total"), Add("A"), Add("B"), Add("C"), Current(2), Remove(2)},
         {{"Total", "A", "C"}, {true, true, true}, 2}},
        {"removing the current last tab makes the new last current",
         {Add("Total"), Add("A"), Add("B"), Current(2), Remove(2)},
         {{"Total", "A"}, {true, true}, 1}},
        {"removing meter 1 of 2 leaves the other meter current",
         {Add("Total"), Add("A"), Add("B"), Current(1), Remove(1), Visible(0, false)},
         {{"Total", "B"}, {false, true}, 1}},
        {"removing the only meter leaves the hidden total current",
         {Add("Total"), Visible(0, false), Add("A"), Current(1), Remove(1)},
         {{"Total"}, {false}, 0}},
        {"removing every tab leaves none current", {Add("Total"), Remove(0)}, {{}, {}, -1}},
        {"captions change in place",
         {Add("Total"), Add("A"), Current(1), Caption(1, "Tom & Jerry")},
         {{"Total", "Tom & Jerry"}, {true, true}, 1}},
    };
    for (const Case& c : cases) {
        TabStrip strip;
        // Watches from before the first step, so a Click raised by any program change in the case
        // is counted.
        QSignalSpy clicks(&strip, &TabStrip::Click);
        ExpectMirrored(strip, c.name);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i](strip);
            // Checked after each step and not just at the end, so a failure names the step,
            // counted from 1, at which bar and strip parted.
            ExpectMirrored(strip, std::string(c.name) + ", step " + std::to_string(i + 1));
        }
        const Tabs tabs = Read(strip);
        EXPECT_EQ(tabs.captions, c.expected.captions) << c.name;
        EXPECT_EQ(tabs.visible, c.expected.visible) << c.name;
        EXPECT_EQ(tabs.current, c.expected.current) << c.name;
        EXPECT_EQ(clicks.count(), 0) << c.name << ": the program's changes raise no Click";
    }
}

TEST(TabStrip, AmpersandInACaptionIsShownLiterally) {
    TabStrip strip;
    strip.AddTab("Total");
    strip.AddTab("R&D && Lab");
    EXPECT_EQ(strip.Caption(1), "R&D && Lab");
    // Each & is doubled on its own: one becomes two, and the pair becomes four. The strip's own
    // caption stays as it was given.
    EXPECT_EQ(Bar(strip).tabText(1), "R&&D &&&& Lab");
}

TEST(TabStrip, IndexOutsideTheTabsIsAnInvalidArgumentAndChangesNothing) {
    TabStrip strip;
    strip.AddTab("Total");
    strip.AddTab("A");
    // With two tabs the valid indexes are 0 and 1, so 2 is the first one past the end. The two
    // getters are held to the same rule as the setters.
    const std::vector<Step> steps = {Current(-1),
                                     Current(2),
                                     Remove(2),
                                     Remove(-1),
                                     Visible(5, true),
                                     Caption(2, "x"),
                                     [](TabStrip& s) { s.Caption(2); },
                                     [](TabStrip& s) { s.TabVisible(-1); }};
    // One strip serves all the steps, so a change made by a refused call would also show up in the
    // checks after it.
    for (const Step& step : steps) {
        try {
            step(strip);
            ADD_FAILURE() << "no error";
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.Number(), ErrorNumber::InvalidProcedureCall);
        }
        EXPECT_EQ(strip.NumTabs(), 2);
        EXPECT_EQ(strip.CurrentTab(), 0);
        ExpectMirrored(strip, "after a refused index");
    }
}

TEST(TabStrip, UserChoosesATabByMouseOrKeyboard) {
    TabStrip strip;
    strip.resize(300, 200);
    for (const char* caption : {"Total", "Fridge", "Lamp"}) strip.AddTab(caption);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    QSignalSpy clicks(&strip, &TabStrip::Click);
    QSignalSpy doubleClicks(&strip, &TabStrip::DblClick);
    QTabBar& bar = Bar(strip);

    // tabRect is in the bar's own coordinates, which is why the events go to the bar and not to
    // the strip.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(2).center());
    EXPECT_EQ(strip.CurrentTab(), 2);
    EXPECT_EQ(clicks.count(), 1);
    ExpectMirrored(strip, "after a click");

    // A click on the tab already current is a click too.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(2).center());
    EXPECT_EQ(clicks.count(), 2);

    bar.setFocus();
    // Left moves from tab 2 to tab 1, and a choice by keyboard raises Click just as the mouse
    // does.
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(strip.CurrentTab(), 1);
    EXPECT_EQ(clicks.count(), 3);

    // A simulated double click includes an ordinary press and release, so Click may be raised too;
    // only DblClick is counted here.
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, bar.tabRect(1).center());
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(strip.CurrentTab(), 1);
}

// More tabs than the strip is wide: after the arrows have scrolled the tabs, a click chooses
// the tab under the pointer, and the tabs stay where they were scrolled to.
TEST(TabStrip, AClickAfterScrollingChoosesTheTabUnderThePointer) {
    TabStrip strip;
    strip.resize(220, 120);
    for (const char* caption : {"Total", "Fridge", "Heater", "Lamp", "Never", "Oven", "Washer"})
        strip.AddTab(caption);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    QTabBar& bar = Bar(strip);
    QToolButton* right = nullptr;
    // Starts at the bar's right edge and moves left to the nearest visible arrow. Points from here
    // on belong to the arrows, so a click there would not reach a tab.
    int arrows = bar.width();  // where the arrows begin
    for (QToolButton* arrow : bar.findChildren<QToolButton*>()) {
        if (arrow->arrowType() == Qt::RightArrow) right = arrow;
        if (arrow->isVisible()) arrows = std::min(arrows, arrow->x());
    }
    // The scrolling below clicks this arrow, so the strip must be too narrow for its tabs.
    ASSERT_TRUE(right && right->isVisible()) << "all the tabs fit: no arrows";
    // Puts the bar into a known scroll position. It runs once to see which tabs are in sight and
    // again before each click, because the click before it changed the current tab and may have
    // scrolled the bar.
    const auto scrolled = [&](int scrolls) {
        strip.SetCurrentTab(0);  // back at the start
        for (int i = 0; i < scrolls; ++i) QTest::mouseClick(right, Qt::LeftButton);
    };

    int chosen = 0;
    for (int scrolls = 1; scrolls <= 3; ++scrolls) {
        scrolled(scrolls);
        std::vector<int> inSight;  // the tabs whose middle shows beside the arrows
        // Tab 0 is left out: it is already current after scrolled, so choosing it would not show
        // as a change. If the arrows began at 180, a tab with its middle at 170 would count and
        // one at 190 would not.
        for (int i = 1; i < bar.count(); ++i)
            if (const int middle = bar.tabRect(i).center().x(); middle > 0 && middle < arrows)
                inSight.push_back(i);
        for (const int tab : inSight) {
            SCOPED_TRACE(testing::Message()
                         << scrolls << " scrolls, " << strip.Caption(tab).toStdString());
            scrolled(scrolls);
            // Taken before the click, since the click itself may move the tabs.
            const QRect place = bar.tabRect(tab);
            // Made after the scrolling, so it counts the click on the tab and nothing earlier.
            QSignalSpy clicks(&strip, &TabStrip::Click);
            QTest::mouseClick(&bar, Qt::LeftButton, {}, place.center());
            EXPECT_EQ(strip.CurrentTab(), tab);
            EXPECT_EQ(clicks.count(), 1);
            // A tab partly hidden comes wholly into sight; one in sight stays where it was.
            if (place.left() >= 0 && place.right() < arrows) {
                EXPECT_EQ(bar.tabRect(tab), place) << "the tabs scrolled back";
            }
            ExpectMirrored(strip, "after a click on the scrolled tabs");
            ++chosen;
        }
    }
    // Keeps the loops from passing without testing anything: the three rounds together must have
    // clicked at least six tabs.
    EXPECT_GE(chosen, 6);
}

TEST(TabStrip, UserMayLeaveAHiddenCurrentTab) {
    TabStrip strip;
    strip.resize(300, 200);
    for (const char* caption : {"Total", "Fridge"}) strip.AddTab(caption);
    strip.SetTabVisible(0, false);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    QTabBar& bar = Bar(strip);
    // Total is hidden but still current, so the strip starts from a tab the user can't see.
    EXPECT_EQ(strip.CurrentTab(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(1).center());
    EXPECT_EQ(strip.CurrentTab(), 1);
    ExpectMirrored(strip, "after a click beside the hidden tab");
}

TEST(TabStrip, WithoutAVisibleTabTheBarIsHiddenAndKeepsItsRoom) {
    TabStrip strip;
    strip.AddTab(QStringLiteral("Total"));
    strip.SetTabVisible(0, false);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    EXPECT_FALSE(Bar(strip).isVisible());  // nothing of the hidden current tab is drawn
    const int top = strip.ClientArea()->y();
    // The client area begins below the top edge although no bar is drawn, so its room is being
    // kept.
    EXPECT_GT(top, 0);
    strip.AddTab(QStringLiteral("Fridge"));
    strip.SetCurrentTab(1);
    EXPECT_TRUE(Bar(strip).isVisible());
    // Layout changes are carried out through posted events; without this the position could be
    // read before the newly shown bar has had its effect.
    QApplication::processEvents();
    EXPECT_EQ(strip.ClientArea()->y(), top);  // the pages stay where they were
}

TEST(TabStrip, AStripFilledWhileHiddenMakesRoomForItsTabsWhenShown) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Ties the window to the size its content asks for, so the strip gets the width it needs only
    // if its own size hint counts the tabs added while it was hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* strip = new TabStrip;
    // The window becomes the strip's parent through the layout and deletes it, so the test
    // doesn't.
    layout->addWidget(strip);
    for (const char* caption :
         {"General", "CSV Log File", "Pachube", "Google Doc", "Google PowerMeter", "Twitter"})
        strip->AddTab(caption);
    window.show();
    QApplication::processEvents();
    // The bar's size hint is the width that all six captions need; a narrower bar would have to
    // scroll or shorten them.
    EXPECT_GE(Bar(*strip).width(), Bar(*strip).sizeHint().width());
}
