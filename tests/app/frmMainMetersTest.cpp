// The main window's meter commands and tabs: adding, editing and removing meters keeps one tab
// per meter, the Total's tab shown exactly while two or more meters exist, and a current tab
// that stands for a meter.

#include "MainWindowFixture.h"

#include "meters/clsKillAWatt.h"
#include "meters/frmEditKillAWatt.h"
#include "platform/ElasticPanel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

using Meter = std::shared_ptr<clsKillAWatt>;

// Add and EditRenamesAndReKeys compare against the same text, so a new meter and an edited one
// must be refused in the same words.
const QString kDuplicate =
    QStringLiteral("A Kill-A-Watt with that XBee address is already defined");

// How the test leaves the edit dialog.
enum class Leave { OK, Cancel, CloseBox };

// Called from inside the handler of an open dialog. click() and close() act before they return, so
// the caller can check the dialog's state straight after. OK does not guarantee a closed dialog:
// with an address in use it stays open, and the caller has to cancel it.
void Finish(frmEditKillAWatt* dialog, Leave leave) {
    switch (leave) {
        case Leave::OK:
            dialog->cmdOK->click();
            break;
        case Leave::Cancel:
            dialog->cmdCancel->click();
            break;
        case Leave::CloseBox:
            dialog->close();
            break;
    }
}

}  // namespace

// The tables below call StartStill once per row with that row's meter count, so a row does not
// build on what the previous one added or removed.
class MeterCommandsTest : public MainWindowTest {
protected:
    // Demo mode with meters A, B, C ..., the tick off: nothing but the commands changes them.
    frmMain& StartStill(int meters) {
        frmMain& w = StartWith(meters);
        Timer(w, "tmrUpdate").stop();
        // The tests read this flag as the trace of a changed meter list. Cleared here, a true
        // found later comes from the command under test and not from the start.
        w.SetWriteCSVHeader(false);
        return w;
    }
};

// Captions lists the tabs from left to right, hidden ones included, and visibility has one sign
// per tab: "+" shown, "-" hidden. So "Total|Lamp" with "-+" is a hidden Total beside a shown Lamp.
// Tab 0 is the Total, and meter n stands at tab n.
TEST_F(MeterCommandsTest, Add) {
    struct Case {
        const char* name;
        int meters;
        int address;
        Leave leave;
        const char* captions;
        const char* visibility;
        int current;
        bool duplicate;
    };
    // StartStill(2) gives A address 1 and B address 2, so 7 and -2 are free while 1 and 2 collide.
    // An added meter becomes current; a refused or cancelled one leaves the tab as it was, which
    // is 1 with a single meter and 0, the Total, with two. Closing from the title bar counts as a
    // cancel.
    const Case cases[] = {
        {"first meter", 0, 7, Leave::OK, "Total|Lamp", "-+", 1, false},
        {"second meter", 1, 7, Leave::OK, "Total|A|Lamp", "+++", 2, false},
        {"third meter", 2, -2, Leave::OK, "Total|A|B|Lamp", "++++", 3, false},
        {"address taken", 1, 1, Leave::OK, "Total|A", "-+", 1, true},
        {"address taken among two", 2, 2, Leave::OK, "Total|A|B", "+++", 0, true},
        {"cancelled", 1, 7, Leave::Cancel, "Total|A", "-+", 1, false},
        {"closed from the title bar", 0, 7, Leave::CloseBox, "Total", "-", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmMain& w = StartStill(c.meters);
        // Declared inside the loop, so Shown() counts the boxes of this row alone.
        ScriptedMessageBoxes boxes;
        if (c.duplicate) boxes.Answer(platform::vbOK);
        QString title;
        // The handler has to be registered before the command runs, because AddKillAWatt does not
        // return until the dialog is closed. The title is carried out to a variable checked
        // afterwards: it would still be empty if no dialog had opened.
        OnNextModal<frmEditKillAWatt>([&](frmEditKillAWatt* dialog) {
            title = dialog->windowTitle();
            EXPECT_EQ(dialog->txtName->text(), "New Appliance");
            dialog->txtName->setText("Lamp");
            dialog->txtXBeeAddress->setText(QString::number(c.address));
            Finish(dialog, c.leave);
            // An address in use is refused with the dialog left open; the user gives up.
            EXPECT_EQ(dialog->isVisible(), c.duplicate);
            // Without this the refused dialog would stay open and AddKillAWatt would not return.
            if (c.duplicate) dialog->cmdCancel->click();
        });
        w.Commands().AddKillAWatt();
        EXPECT_EQ(title, "Add Kill-A-Watt");
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(Visibility(), c.visibility);
        EXPECT_EQ(Tabs(w).CurrentTab(), c.current);
        // The count, the header flag and the selection below all follow from this one condition.
        const bool added = !c.duplicate && c.leave == Leave::OK;
        EXPECT_EQ(w.colKillAWatts().Count(), c.meters + (added ? 1 : 0));
        EXPECT_EQ(w.WriteCSVHeader(), added);
        // Item() counts from 1 and a new meter goes to the end, so Item(Count()) is the one just
        // added.
        if (added) {
            EXPECT_EQ(w.colKillAWatts().Item(w.colKillAWatts().Count())->XBeeAddress(), c.address);
            EXPECT_EQ(w.GetSelectedKillAWatt(false),
                      w.colKillAWatts().Item(w.colKillAWatts().Count()));
        }
        if (c.duplicate) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, kDuplicate);
            EXPECT_EQ(boxes.Shown()[0].title, "Duplicate ID");
            EXPECT_EQ(boxes.Shown()[0].icon, platform::vbExclamation);
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
        }
        // The window was redrawn: the pages show once a meter exists.
        EXPECT_EQ(Panel(w, "elaScroller").isHidden(), w.colKillAWatts().Count() == 0);
    }
}

TEST_F(MeterCommandsTest, Remove) {
    struct Case {
        const char* name;
        int meters;
        int current;
        int answer;
        const char* captions;
        const char* visibility;
        int wantCurrent;
    };
    // The tab left of the removed one becomes current: removing tab 3 of three gives 2, tab 2
    // gives 1, and tab 1 gives 0, the Total. With two meters, removing tab 1 would give 0 as well,
    // but one meter is left and the Total hides, so it is 1. With no meter left, 0 remains
    // although that tab is hidden.
    const Case cases[] = {
        {"cancelled", 2, 1, platform::vbCancel, "Total|A|B", "+++", 1},
        {"the only meter", 1, 1, platform::vbOK, "Total", "-", 0},
        // The one meter left is current, not the Total's tab that is now hidden.
        {"the first of two", 2, 1, platform::vbOK, "Total|B", "-+", 1},
        {"the second of two", 2, 2, platform::vbOK, "Total|A", "-+", 1},
        {"the middle of three", 3, 2, platform::vbOK, "Total|A|C", "+++", 1},
        {"the first of three", 3, 1, platform::vbOK, "Total|B|C", "+++", 0},
        {"the last of three", 3, 3, platform::vbOK, "Total|A|B", "+++", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmMain& w = StartStill(c.meters);
        Tabs(w).SetCurrentTab(c.current);
        // A weak pointer, because a shared one held here would keep the meter alive and expired()
        // could not turn true. For the same reason the command below is given a temporary, which
        // is gone once the statement ends.
        const std::weak_ptr<clsKillAWatt> removed = w.GetSelectedKillAWatt(false);
        ScriptedMessageBoxes boxes;
        boxes.Answer(c.answer);
        w.Commands().RemoveKillAWatt(w.GetSelectedKillAWatt(false));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text,
                  "Are you sure you want to remove this Kill-A-Watt? This can not be undone.");
        EXPECT_EQ(boxes.Shown()[0].title, "Pellucor");
        EXPECT_EQ(boxes.Shown()[0].buttons, platform::vbOKCancel);
        // The second button of an OK/Cancel box is Cancel, so Enter pressed without reading
        // removes nothing.
        EXPECT_EQ(boxes.Shown()[0].defaultButton, 2);
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(Visibility(), c.visibility);
        EXPECT_EQ(Tabs(w).CurrentTab(), c.wantCurrent);
        // In the cancelled row the count, the header flag and the meter itself must all be as
        // before.
        const bool done = c.answer == platform::vbOK;
        EXPECT_EQ(w.colKillAWatts().Count(), c.meters - (done ? 1 : 0));
        EXPECT_EQ(w.WriteCSVHeader(), done);
        EXPECT_EQ(removed.expired(), done);  // nobody else holds the removed meter
        if (w.colKillAWatts().Count() == 0) {
            EXPECT_EQ(Panel(w, "elaWindow").Caption(),
                      "No Kill-A-Watts have been added\r\nDouble click to add...");
        }
    }
}

// The command has to act on its argument and not on the selection, and the user's selection has to
// survive where it can.
TEST_F(MeterCommandsTest, RemoveTakesTheMeterItIsGivenWhicheverTabIsCurrent) {
    struct Case {
        const char* name;
        int meters;
        int current;
        int removed;  // the meter's position
        const char* captions;
        const char* visibility;
        const char* wantSelected;
    };
    // The selection is checked by name because positions shift. With C current at tab 3, removing
    // A moves C to tab 2, and C must still be the selected meter.
    const Case cases[] = {
        {"a meter right of the current one", 3, 1, 3, "Total|A|B", "+++", "A"},
        {"a meter left of the current one", 3, 3, 1, "Total|B|C", "+++", "C"},
        {"a meter while the Total is current", 3, 0, 2, "Total|A|C", "+++", "Total"},
        // One meter left: the Total's tab hides, and that meter's tab is current.
        {"the other of two", 2, 2, 1, "Total|B", "-+", "B"},
        {"one of two while the Total is current", 2, 0, 1, "Total|B", "-+", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmMain& w = StartStill(c.meters);
        // The rows look for the Total by name, so the test sets the name itself.
        w.TotalKillAWatt()->SetName("Total");
        Tabs(w).SetCurrentTab(c.current);
        ScriptedMessageBoxes boxes;
        boxes.Answer(platform::vbOK);
        w.Commands().RemoveKillAWatt(w.colKillAWatts().Item(c.removed));
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(Visibility(), c.visibility);
        EXPECT_EQ(w.GetSelectedKillAWatt(false)->Name(), c.wantSelected);
        EXPECT_TRUE(w.WriteCSVHeader());
    }

    // A meter that is no longer there is refused as no meter is: nothing is asked or removed.
    frmMain& w = StartStill(2);
    ScriptedMessageBoxes boxes;
    boxes.Answer(platform::vbOK);
    // This shared pointer keeps the removed meter alive, so the second call passes a valid object
    // that is merely absent from the collection, which is a different case from a null pointer.
    const Meter gone = w.colKillAWatts().Item(1);
    w.Commands().RemoveKillAWatt(gone);
    ASSERT_EQ(Captions(), "Total|B");
    w.Commands().RemoveKillAWatt(gone);
    // One box for two calls: the second was turned down before the question.
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Captions(), "Total|B");
}

TEST_F(MeterCommandsTest, EditRenamesAndReKeys) {
    frmMain& w = StartStill(2);
    Tabs(w).SetCurrentTab(2);
    // The steps below build on each other and all watch this same meter: address 2 at first, 9
    // after the first edit.
    const Meter b = w.colKillAWatts().Item(2);

    // A new name and a free address.
    OnNextModal<frmEditKillAWatt>([](frmEditKillAWatt* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Edit Kill-A-Watt");
        EXPECT_EQ(dialog->txtName->text(), "B");
        dialog->txtName->setText("Heater & Fan");
        dialog->txtXBeeAddress->setText("9");
        dialog->cmdOK->click();
    });
    w.Commands().EditKillAWatt(b);
    // Qt reads "&" in a tab's text as the mark of a shortcut letter, so a name that contains one
    // shows whether the caption still displays it.
    EXPECT_EQ(Captions(), "Total|A|Heater & Fan");
    EXPECT_EQ(b->XBeeAddress(), 9);
    EXPECT_TRUE(w.WriteCSVHeader());
    // The meter is known by its new address only: its old one is free for a new meter.
    boxes_.Answer(platform::vbOK);
    AddThroughDialog("Dup", 9);
    EXPECT_EQ(boxes_.Shown().back().text, kDuplicate);
    AddThroughDialog("Old", 2);
    // "Dup" is missing from the captions, so the refused meter left no tab behind, while "Old" got
    // address 2, which B had given up.
    EXPECT_EQ(Captions(), "Total|A|Heater & Fan|Old");

    // Another meter's address is refused before anything is written: while the box is open
    // the meter keeps its own, and the dialog stays open for another entry.
    Tabs(w).SetCurrentTab(2);
    boxes_.Answer(platform::vbOK, [&] { EXPECT_EQ(b->XBeeAddress(), 9); });
    OnNextModal<frmEditKillAWatt>([](frmEditKillAWatt* dialog) {
        dialog->txtXBeeAddress->setText("1");
        dialog->cmdOK->click();
        EXPECT_TRUE(dialog->isVisible());
        dialog->cmdCancel->click();
    });
    w.Commands().EditKillAWatt(b);
    EXPECT_EQ(boxes_.Shown().back().text, kDuplicate);
    EXPECT_EQ(boxes_.Shown().back().title, "Duplicate ID");
    EXPECT_EQ(b->XBeeAddress(), 9);
    EXPECT_EQ(w.colKillAWatts().Item(1)->XBeeAddress(), 1);

    // Cancel changes nothing.
    w.SetWriteCSVHeader(false);
    OnNextModal<frmEditKillAWatt>([](frmEditKillAWatt* dialog) {
        dialog->txtName->setText("Ignored");
        dialog->cmdCancel->click();
    });
    w.Commands().EditKillAWatt(b);
    EXPECT_EQ(b->Name(), "Heater & Fan");
    EXPECT_EQ(Captions(), "Total|A|Heater & Fan|Old");
    // The rename had set the flag, so it was cleared before this edit; otherwise the check would
    // see the earlier change.
    EXPECT_FALSE(w.WriteCSVHeader());
}

TEST_F(MeterCommandsTest, TabDoubleClickEditsTheSelectedMeter) {
    frmMain& w = StartStill(2);
    // On the Total's tab nothing opens.
    {
        // Confined to its block, so that the ban on dialogs has ended before the edit dialog
        // expected below.
        NoModalExpected none;
        w.tabKillAWatt_DblClick();
    }
    Tabs(w).SetCurrentTab(1);
    OnNextModal<frmEditKillAWatt>([](frmEditKillAWatt* dialog) {
        EXPECT_EQ(dialog->txtName->text(), "A");
        dialog->txtName->setText("Fridge");
        dialog->cmdOK->click();
    });
    w.tabKillAWatt_DblClick();
    EXPECT_EQ(Captions(), "Total|Fridge|B");

    // The port closed outside demo mode: nothing opens.
    StoreSetting("DemoMode", "False");
    frmMain& closed = Start();
    // A real meter is made current, so that the Total being selected cannot be the reason why
    // nothing opens.
    Tabs(closed).SetCurrentTab(1);
    NoModalExpected none;
    closed.tabKillAWatt_DblClick();
}

// Six meters take more room than the window has: the tabs scroll with the arrows, and a click
// then chooses the meter under the pointer, whose values the pages show.
TEST_F(MeterCommandsTest, AClickOnAScrolledTabChoosesTheMeterUnderThePointer) {
    StoreSetting("DemoMode", "True");
    const QStringList names = {"Fridge", "Heater", "Lamp", "Never", "Oven", "Washer"};
    for (int i = 0; i < names.size(); ++i) StoreMeter(names[i], static_cast<int16_t>(i + 1));
    frmMain& w = Start();
    // Tab places and arrows depend on the laid-out size, so the window has to be on screen before
    // they are measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto& bar = *Tabs(w).findChild<QTabBar*>();
    QToolButton* right = nullptr;
    // QTabBar keeps its scroll arrows as child tool buttons without a public accessor, so the
    // right one is found by its arrow type.
    for (QToolButton* arrow : bar.findChildren<QToolButton*>())
        if (arrow->arrowType() == Qt::RightArrow) right = arrow;
    ASSERT_TRUE(right && right->isVisible()) << "all the tabs fit: no arrows";

    // Later rounds begin from a bar that was already scrolled and clicked, and going back to tab 0
    // first gives each round a selection that the click has to change.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Tabs(w).SetCurrentTab(0);
        for (int i = 0; i < 3; ++i) QTest::mouseClick(right, Qt::LeftButton);
        w.tmrUpdate_Timer();  // a tick between the scroll and the click
        // The list counts from 0 and tab 0 is the Total, so "Never", at index 3, has tab 4.
        const int never = names.indexOf("Never") + 1;
        // Measured after the scroll and the tick, because tabRect moves with the scroll position.
        // The two checks below make sure that the click lands on a tab in view.
        const QRect place = bar.tabRect(never);
        ASSERT_TRUE(bar.rect().contains(place.center()));
        ASSERT_NE(bar.tabAt(place.center()), -1);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, place.center());
        EXPECT_EQ(Tabs(w).CurrentTab(), never);
        EXPECT_EQ(w.GetSelectedKillAWatt(false)->Name(), "Never");
        // Selecting a tab can make the bar scroll, so an unchanged rectangle shows that it stayed
        // where the user had put it.
        EXPECT_EQ(bar.tabRect(never), place) << "the tabs scrolled back";
    }
}

TEST_F(MeterCommandsTest, SelectedMeterAndAllMeters) {
    struct Case {
        int meters;
        int current;
        int selected;       // -1 none, 0 the Total, else the meter's position
        int selectedTotal;  // the same with PreferTotal
    };
    // PreferTotal changes the answer with two or more meters: at tab 1 of two, the plain call
    // gives meter 1 and the other the Total. With one meter at tab 1 both give that meter. With
    // none both give null, although the Total object exists.
    const Case cases[] = {
        {0, 0, -1, -1}, {1, 1, 1, 1}, {1, 0, 0, 0}, {2, 0, 0, 0},
        {2, 1, 1, 0},   {2, 2, 2, 0}, {3, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.meters << " meters, tab " << c.current);
        frmMain& w = StartStill(c.meters);
        Tabs(w).SetCurrentTab(c.current);
        const auto expected = [&](int which) -> Meter {
            if (which < 0) return nullptr;
            return which == 0 ? w.TotalKillAWatt() : w.colKillAWatts().Item(which);
        };
        EXPECT_EQ(w.GetSelectedKillAWatt(false), expected(c.selected));
        EXPECT_EQ(w.GetSelectedKillAWatt(true), expected(c.selectedTotal));
        // The expected order is the Total first, then the meters by position. The Total is
        // included even with one meter, when its tab is hidden, but the list is empty when there
        // is no meter.
        std::vector<Meter> all;
        if (c.meters > 0) all.push_back(w.TotalKillAWatt());
        for (int i = 1; i <= c.meters; ++i) all.push_back(w.colKillAWatts().Item(i));
        EXPECT_EQ(w.GetAllKillAWatts(), all);
    }
}

TEST_F(MeterCommandsTest, TheTotalAndNoMeterAreRefusedSilently) {
    frmMain& w = StartStill(2);
    const Meter total = w.TotalKillAWatt();
    total->SetCurrentScaler(0.07);
    NoModalExpected none;
    // ResetKillAWattData is left out for the Total because the Total's data may be reset, as
    // ResetDataAndCalibration checks. Its calibration may not, and the 0.07 set above would show a
    // change.
    w.Commands().EditKillAWatt(total);
    w.Commands().RemoveKillAWatt(total);
    w.Commands().ResetKillAWattCalibration(total);
    // Meter() is a null pointer, the value GetSelectedKillAWatt returns when there are no meters.
    for (const Meter& nothing : {Meter()}) {
        w.Commands().EditKillAWatt(nothing);
        w.Commands().RemoveKillAWatt(nothing);
        w.Commands().ResetKillAWattData(nothing);
        w.Commands().ResetKillAWattCalibration(nothing);
    }
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(Captions(), "Total|A|B");
    EXPECT_EQ(total->CurrentScaler(), 0.07);
    EXPECT_FALSE(w.WriteCSVHeader());
}

TEST_F(MeterCommandsTest, ResetDataAndCalibration) {
    frmMain& w = StartStill(1);
    const Meter a = w.colKillAWatts().Item(1);
    const auto fill = [](clsKillAWatt& m) {
        m.SetUsage(Today, 10);
        m.SetUsage(SinceReset, 20);
        m.SetPeak(ThisYear, 900);
    };
    // The same reset works on a single meter and on the Total.
    for (const Meter& m : {a, w.TotalKillAWatt()}) {
        SCOPED_TRACE(m->Name().toStdString());
        fill(*m);
        ScriptedMessageBoxes boxes;
        // The answers are used in order: the first call is cancelled and must leave 10, the second
        // is confirmed and must zero the values.
        boxes.Answer(platform::vbCancel).Answer(platform::vbOK);
        w.Commands().ResetKillAWattData(m);
        EXPECT_EQ(m->Usage(Today), 10);
        w.Commands().ResetKillAWattData(m);
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[1].text,
                  "Are you sure you want to reset all the accumulated data for this Kill-A-Watt? "
                  "This can not be undone.");
        EXPECT_EQ(boxes.Shown()[1].defaultButton, 2);
        EXPECT_EQ(m->Usage(Today), 0);
        EXPECT_EQ(m->Usage(SinceReset), 0);
        EXPECT_EQ(m->Peak(ThisYear), 0);
    }

    // The values checked after the reset start away from their defaults: 0.1 against 1/15.5 (about
    // 0.065), 400 against 498 and 1.0 against 1.2. A reset that skipped one of them would show.
    a->SetNominalVoltage(240);
    a->SetCurrentScaler(0.1);
    a->SetCurrentOffset(400);
    a->SetVoltageScaler(1.0);
    boxes_.Answer(platform::vbCancel).Answer(platform::vbOK);
    w.Commands().ResetKillAWattCalibration(a);
    EXPECT_EQ(a->CurrentOffset(), 400);
    w.Commands().ResetKillAWattCalibration(a);
    // The loop above collected its boxes in its own object, so index 1 here is the second
    // calibration question.
    EXPECT_EQ(boxes_.Shown()[1].text,
              "Are you sure you want to reset the calibration on this Kill-A-Watt? This can not be "
              "undone.");
    EXPECT_EQ(a->CurrentScaler(), 1.0 / 15.5);
    EXPECT_EQ(a->CurrentOffset(), 498);
    EXPECT_EQ(a->VoltageScaler(), 1.2);
}

TEST_F(MeterCommandsTest, LoadFactorBarDoubleClickClearsThePeak) {
    struct Case {
        int meters;
        int current;
        bool meterCleared;  // the meter of tab 1
        bool totalCleared;
    };
    // With one meter the hidden Total keeps matching it.
    const Case cases[] = {{1, 1, true, true}, {2, 1, true, false}, {2, 0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.meters << " meters, tab " << c.current);
        frmMain& w = StartStill(c.meters);
        Tabs(w).SetCurrentTab(c.current);
        // Both peaks are set on the Total and on the meters, so the checks can tell which meter
        // was cleared and that Today's peak of 600 was left alone.
        for (const Meter& m : w.GetAllKillAWatts()) {
            m->SetPeak(SinceReset, 700);
            m->SetPeak(Today, 600);
        }
        w.Commands().picMeter_DblClick();
        EXPECT_EQ(w.colKillAWatts().Item(1)->Peak(SinceReset), c.meterCleared ? 0 : 700);
        EXPECT_EQ(w.TotalKillAWatt()->Peak(SinceReset), c.totalCleared ? 0 : 700);
        // Meter 2 is not current in either of the two-meter rows, so its peak has to stay.
        if (c.meters > 1) {
            EXPECT_EQ(w.colKillAWatts().Item(2)->Peak(SinceReset), 700);
        }
        EXPECT_EQ(w.colKillAWatts().Item(1)->Peak(Today), 600);
    }
    // No meter: nothing to clear.
    frmMain& w = StartStill(0);
    // The Total object exists without meters, but nothing is selected then, so its peak must
    // survive the double click.
    w.TotalKillAWatt()->SetPeak(SinceReset, 700);
    w.Commands().picMeter_DblClick();
    EXPECT_EQ(w.TotalKillAWatt()->Peak(SinceReset), 700);
}

TEST_F(MeterCommandsTest, AMeterRemovedDuringItsEditStaysWithTheEditor) {
    frmMain& w = StartStill(2);
    Tabs(w).SetCurrentTab(2);
    std::weak_ptr<clsKillAWatt> watched;
    {
        // This block sets the lifetime: b owns the meter during the edit, and the weak pointer
        // outside shows whether anyone still owns it afterwards.
        const Meter b = w.GetSelectedKillAWatt(false);
        watched = b;
        boxes_.Answer(platform::vbOK);
        // The handler runs while EditKillAWatt waits for its dialog, so the removal happens in the
        // middle of that call. The single prepared answer confirms it.
        OnNextModal<frmEditKillAWatt>([&](frmEditKillAWatt* dialog) {
            // While the dialog waits, the meter goes.
            w.Commands().RemoveKillAWatt(w.GetSelectedKillAWatt(false));
            EXPECT_FALSE(watched.expired());
            dialog->txtName->setText("Renamed");
            dialog->txtXBeeAddress->setText("5");
            dialog->cmdOK->click();
        });
        w.Commands().EditKillAWatt(b);
        EXPECT_EQ(b->Name(), "Renamed");
    }
    // With b gone, neither the closed dialog nor the window may still hold the meter.
    EXPECT_TRUE(watched.expired());
    // The meter left keeps its tab's caption and its address.
    EXPECT_EQ(Captions(), "Total|A");
    // OK was pressed with "Renamed" and address 5 after the tab had gone. Were they written by
    // position or selection, they would have landed on A.
    EXPECT_EQ(w.colKillAWatts().Item(1)->XBeeAddress(), 1);
    // The one box is the removal's question; saving the removed meter asked nothing more.
    EXPECT_EQ(boxes_.Shown().size(), 1u);
}
