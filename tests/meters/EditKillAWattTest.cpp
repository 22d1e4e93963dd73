/*
 * Drives the Kill-A-Watt edit dialog as a user would, by typing, choosing and clicking, then
 * checks what reached the meter and which message boxes came up. OpenDialog shows the dialog
 * without a modal loop, so the test keeps control; the tests that call exec() act from a
 * zero-delay timer instead. State turns a meter into one string, which lets a refusal or a Cancel
 * be checked as no change at all, and TrippedMeter supplies a meter whose alarm counters would
 * betray a rewrite of equal values. Where number formats matter, the locale is pinned before the
 * dialog is filled, because both the filling and the reading on OK depend on it.
 */
#include "meters/clsKillAWatt.h"
#include "meters/frmEditKillAWatt.h"
#include "platform/OleDate.h"
#include "support/RegionalSettings.h"
#include "support/modControl.h"
#include "tests/fixtures/ScopedLocale.h"
#include "tests/fixtures/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every value the dialog shows or writes, and the alarm counters that its setters restart, so
// that a comparison catches any write at all.
std::string State(const clsKillAWatt& m) {
    // Seventeen significant digits tell any two doubles apart. The default of six would print
    // 500.0001 as 500 and hide a small change in a limit or in the scaler.
    return QStringList{m.Name(),
                       QString::number(m.XBeeAddress()),
                       QString::number(m.NominalVoltage()),
                       QString::number(m.NominalFrequency()),
                       QString::number(m.ChannelType()),
                       QString::number(m.VoltageScaler(), 'g', 17),
                       QString::number(m.AlarmActive()),
                       QString::number(m.AlarmUpperLimit(), 'g', 17),
                       QString::number(m.AlarmLowerLimit(), 'g', 17),
                       QString::number(m.AlarmDuration()),
                       QString::number(m.AlarmInterval()),
                       QString::number(m.AlarmTripped()),
                       QString::number(m.AlarmNotifyDue())}
        .join(u'|')
        .toStdString();
}

// A meter with its alarm tripped and a notice due, so that restarted counters show.
std::shared_ptr<clsKillAWatt> TrippedMeter() {
    auto meter = std::make_shared<clsKillAWatt>();
    meter->SetName(QStringLiteral("Fridge"));
    meter->SetXBeeAddress(7);
    // The settings come before the samples, because the alarm setters restart the counters that
    // the samples are meant to run up.
    meter->SetAlarmActive(true);
    const double start = platform::DateSerial(2024, 3, 5);
    meter->AddSample(120, 8, 1000, start, 1000);
    // The second sample is 12 minutes later by both measures: the date, and the millisecond count,
    // 1000 + 12 * 60 * 1000 = 721000. 1000 watts is above a new meter's limit of 500, and 12
    // minutes outlast both its duration of 1 minute and its interval of 10, so the alarm trips and
    // a notice falls due.
    meter->AddSample(120, 8, 1000, start + platform::TimeSerial(0, 12, 0), 721000);
    return meter;
}

// The dialog shown (not modally, so a test can drive it) with a meter.
struct OpenDialog {
    // Without an argument the dialog gets a new meter with its default values. The meter is set
    // before the dialog is shown, so the fields are already filled when it appears.
    explicit OpenDialog(std::shared_ptr<clsKillAWatt> m = std::make_shared<clsKillAWatt>())
        : meter(std::move(m)) {
        dialog.SetKillAWatt(meter);
        dialog.show();
    }
    // Index 0 is the upper limit and index 1 the lower.
    QLineEdit& Limit(int i) { return *dialog.txtAlarmLimit[i]; }

    // Declared before the dialog, so it is built first and destroyed last. Tests read the outcome
    // of OK or Cancel from it after the dialog has closed.
    std::shared_ptr<clsKillAWatt> meter;
    frmEditKillAWatt dialog;
};

// Joins each caption to the number behind it, as in "1 hour=3600", so that one comparison covers
// the texts, the numbers and their order.
QStringList Captions(const QComboBox& list) {
    QStringList captions;
    for (int i = 0; i < list.count(); ++i)
        captions << list.itemText(i) + u'=' + list.itemData(i).toString();
    return captions;
}

}  // namespace

TEST(EditKillAWatt, NewMeterFill) {
    ScopedLocale pin("en_US");
    OpenDialog d;
    frmEditKillAWatt& f = d.dialog;
    EXPECT_EQ(f.windowTitle(), "Edit Kill-A-Watt");
    EXPECT_EQ(f.txtName->text(), "New Appliance");
    EXPECT_EQ(f.txtXBeeAddress->text(), "0");
    EXPECT_EQ(f.cboVoltage->currentText(), "120 Vrms");
    EXPECT_EQ(f.cboFrequency->currentText(), "60 Hz");
    EXPECT_EQ(f.cboKillAWattType->currentText(), "Load (lamp, appliance, etc.)");
    EXPECT_FALSE(f.chkAlarmActive->isChecked());
    // The number of decimals depends on the value: 500 is shown with one and 0 with two.
    EXPECT_EQ(d.Limit(0).text(), "500.0");
    EXPECT_EQ(d.Limit(1).text(), "0.00");
    EXPECT_EQ(f.cboAlarmDuration->currentText(), "1 minute");
    EXPECT_EQ(f.cboAlarmInterval->currentText(), "10 minutes");
    // A new meter's alarm is off, so the four fields that belong to it start disabled. The labels
    // beside them stay enabled, which the loop after this one checks.
    for (QWidget* field :
         {static_cast<QWidget*>(&d.Limit(0)), static_cast<QWidget*>(&d.Limit(1)),
          static_cast<QWidget*>(f.cboAlarmDuration), static_cast<QWidget*>(f.cboAlarmInterval)})
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    for (const QLabel* label : f.findChildren<QLabel*>())
        EXPECT_TRUE(label->isEnabled()) << label->text().toStdString();

    // Controls are found by their names.
    for (const char* name :
         {"txtName", "txtXBeeAddress", "cboVoltage", "cboFrequency", "cboKillAWattType",
          "chkAlarmActive", "txtAlarmLimit_0", "txtAlarmLimit_1", "cboAlarmDuration",
          "cboAlarmInterval", "cmdOK", "cmdCancel"})
        EXPECT_NE(f.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(EditKillAWatt, ListsCarryTheirNumbers) {
    frmEditKillAWatt f;
    EXPECT_EQ(Captions(*f.cboVoltage), QStringList({"120 Vrms=120", "240 Vrms=240"}));
    EXPECT_EQ(Captions(*f.cboFrequency), QStringList({"50 Hz=50", "60 Hz=60"}));
    EXPECT_EQ(Captions(*f.cboKillAWattType),
              QStringList({"Load (lamp, appliance, etc.)=0", "Generator (solar, wind, etc.)=1"}));
    // Other tests choose items by position: 10 is 1 hour here, and 5 is 1 hour in the interval
    // list. A new or moved item changes what those tests select. Each interval of the second list
    // also occurs here as a duration.
    EXPECT_EQ(Captions(*f.cboAlarmDuration),
              QStringList({"1 second=1", "5 seconds=5", "10 seconds=10", "15 seconds=15",
                           "30 seconds=30", "1 minute=60", "5 minutes=300", "10 minutes=600",
                           "15 minutes=900", "30 minutes=1800", "1 hour=3600"}));
    EXPECT_EQ(Captions(*f.cboAlarmInterval),
              QStringList({"1 minute=60", "5 minutes=300", "10 minutes=600", "15 minutes=900",
                           "30 minutes=1800", "1 hour=3600"}));
    // With no free text allowed, a value comes from a listed item or, when nothing is selected,
    // from none.
    for (const QComboBox* list : f.findChildren<QComboBox*>()) EXPECT_FALSE(list->isEditable());
}

TEST(EditKillAWatt, WindowIsAFixedCentredDialog) {
    OpenDialog d;
    const Qt::WindowFlags flags = d.dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(d.dialog.minimumSize(), d.dialog.maximumSize());
    EXPECT_TRUE(d.dialog.cmdOK->isDefault());
    const QPoint offCentre =
        d.dialog.frameGeometry().center() - d.dialog.screen()->availableGeometry().center();
    // The distance is the sum of the horizontal and vertical offsets, so one pixel of rounding in
    // each direction is accepted.
    EXPECT_LE(offCentre.manhattanLength(), 2);

    // The expected Tab order, from the name down to Cancel. The alarm fields are listed although
    // they are disabled for this new meter.
    QWidget* expected[] = {d.dialog.txtName,
                           d.dialog.txtXBeeAddress,
                           d.dialog.cboVoltage,
                           d.dialog.cboFrequency,
                           d.dialog.cboKillAWattType,
                           d.dialog.chkAlarmActive,
                           &d.Limit(0),
                           &d.Limit(1),
                           d.dialog.cboAlarmDuration,
                           d.dialog.cboAlarmInterval,
                           d.dialog.cmdOK,
                           d.dialog.cmdCancel};
    QWidget* next = expected[0];
    for (size_t i = 1; i < std::size(expected); ++i) {
        // The focus chain is a ring that also holds widgets Tab does not stop at, such as labels,
        // so those are stepped over. The test reads the focus policy and not the enabled state,
        // which is why the disabled alarm fields still count.
        do next = next->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus));
        EXPECT_EQ(next, expected[i]) << expected[i]->objectName().toStdString();
    }
}

TEST(EditKillAWatt, FillsAStoredMeterUnderGermanRules) {
    ScopedLocale pin("de_DE");
    auto meter = std::make_shared<clsKillAWatt>();
    meter->SetNominalVoltage(239.5);  // rounds half to even: 240
    meter->SetNominalFrequency(50);
    meter->SetChannelType(1);
    meter->SetAlarmActive(true);
    meter->SetAlarmUpperLimit(1500);
    meter->SetAlarmLowerLimit(-2.5);
    // With no item for 45 seconds the list shows no selection, index -1, instead of picking the
    // nearest duration.
    meter->SetAlarmDuration(45);  // no item carries it
    OpenDialog d(meter);
    frmEditKillAWatt& f = d.dialog;
    EXPECT_EQ(f.cboVoltage->currentText(), "240 Vrms");
    EXPECT_EQ(f.cboFrequency->currentText(), "50 Hz");
    EXPECT_EQ(f.cboKillAWattType->currentText(), "Generator (solar, wind, etc.)");
    EXPECT_TRUE(f.chkAlarmActive->isChecked());
    // The stored alarm is on, so filling the dialog enables its fields without a click on the box.
    EXPECT_TRUE(d.Limit(0).isEnabled());
    EXPECT_TRUE(f.cboAlarmInterval->isEnabled());
    // Under German rules the dot groups thousands and the comma marks the decimals. The next line
    // shows that a small value gets more decimals, four for -2.5.
    EXPECT_EQ(d.Limit(0).text(), "1.500,0");
    EXPECT_EQ(d.Limit(1).text(), "-2,5000");
    EXPECT_EQ(f.cboAlarmDuration->currentIndex(), -1);

    // OK reads back what it showed; the duration without a selection is stored as 0.
    f.cmdOK->click();
    EXPECT_FALSE(f.isVisible());
    // The box held "1.500,0", so the text has to be read under the same rules it was written with;
    // taking the dot for a decimal point would not give back 1500.
    EXPECT_EQ(meter->AlarmUpperLimit(), 1500);
    EXPECT_EQ(meter->AlarmLowerLimit(), -2.5);
    EXPECT_EQ(meter->AlarmDuration(), 0);
    EXPECT_EQ(meter->ChannelType(), 1);
    // OK writes the number of the selected item, so the stored 239.5 becomes 240 although the user
    // never touched the list.
    EXPECT_EQ(meter->NominalVoltage(), 240);
}

TEST(EditKillAWatt, AlarmBoxEnablesTheAlarmFields) {
    OpenDialog d;
    frmEditKillAWatt& f = d.dialog;
    const QWidget* fields[] = {&d.Limit(0), &d.Limit(1), f.cboAlarmDuration, f.cboAlarmInterval};
    // The box starts unchecked, so the first click turns the alarm on and the second turns it off
    // again. Fields outside the alarm group must not follow it.
    f.chkAlarmActive->click();
    for (const QWidget* field : fields) EXPECT_TRUE(field->isEnabled());
    f.chkAlarmActive->click();
    for (const QWidget* field : fields) EXPECT_FALSE(field->isEnabled());
    EXPECT_TRUE(f.txtName->isEnabled());
    EXPECT_TRUE(f.cboKillAWattType->isEnabled());
}

// An interval shorter than the duration is raised to the duration, with one message box. For a
// duration of 300 and an interval of 60, OK stores 300 for both; equal values, 60 and 60, pass
// without a box.
TEST(EditKillAWatt, RepeatShorterThanDurationIsRaisedOnce) {
    const struct {
        bool active;
        int duration, interval;
        bool adjusted;
    } cases[] = {
        {true, 300, 60, true},
        {true, 60, 60, false},
        {false, 300, 60, true},  // checked even with the alarm off
        {true, 3600, 1800, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.active << " " << c.duration << " " << c.interval);
        ScriptedMessageBoxes boxes;
        OpenDialog d;
        // Told before the meter changes.
        const std::string before = State(*d.meter);
        // The callback runs while the box is up, so the comparison shows that nothing has been
        // written by the time the user is told. No answer is scripted for the case that expects no
        // box.
        if (c.adjusted) boxes.Answer(platform::vbOK, [&] { EXPECT_EQ(State(*d.meter), before); });
        frmEditKillAWatt& f = d.dialog;
        f.chkAlarmActive->setChecked(c.active);
        // Items are chosen by the number they carry, not by position, so these cases do not depend
        // on the order of the lists.
        f.cboAlarmDuration->setCurrentIndex(
            modControl::FindItemData(*f.cboAlarmDuration, c.duration));
        f.cboAlarmInterval->setCurrentIndex(
            modControl::FindItemData(*f.cboAlarmInterval, c.interval));
        f.cmdOK->click();
        EXPECT_EQ(d.meter->AlarmDuration(), c.duration);
        EXPECT_EQ(d.meter->AlarmInterval(), c.adjusted ? c.duration : c.interval);
        // Stops the test here if the count is wrong, because front() below needs a box to exist.
        ASSERT_EQ(boxes.Shown().size(), c.adjusted ? 1u : 0u);
        if (c.adjusted) {
            const platform::MessageBoxRequest& box = boxes.Shown().front();
            EXPECT_EQ(box.text,
                      "The alarm interval was adjusted upward so that it was at least equal to "
                      "the duration above or below the limits.");
            EXPECT_EQ(box.buttons, platform::vbOKOnly);
            EXPECT_EQ(box.icon, platform::vbInformation);
            EXPECT_EQ(box.title, "Pellucor");
        }
        // The adjustment is only a notice: after the box the dialog stores the values and closes
        // as for any other OK.
        EXPECT_FALSE(f.Cancelled());
        EXPECT_FALSE(f.isVisible());
    }
}

TEST(EditKillAWatt, AnAddressInUseIsRefusedBeforeAnythingIsWritten) {
    ScopedLocale pin("en_US");
    ScriptedMessageBoxes boxes;
    OpenDialog d(TrippedMeter());
    const std::string before = State(*d.meter);
    // The dialog learns which addresses are taken only through this function. Here 4 is taken,
    // while the meter itself has 7.
    d.dialog.SetAddressInUse([](int16_t address) { return address == 4; });
    // The name is changed too, so writing it ahead of the address check would show up in State.
    d.dialog.txtName->setText("Freezer");
    d.dialog.txtXBeeAddress->setText("4");
    boxes.Answer(platform::vbOK, [&] { EXPECT_EQ(State(*d.meter), before); });
    d.dialog.cmdOK->click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "A Kill-A-Watt with that XBee address is already defined");
    EXPECT_EQ(boxes.Shown()[0].title, "Duplicate ID");
    EXPECT_EQ(State(*d.meter), before);
    EXPECT_TRUE(d.dialog.isVisible());  // open for another entry

    // The second try needs only a new address; the name typed before the refusal is still in its
    // box and is stored with it.
    d.dialog.txtXBeeAddress->setText("5");
    d.dialog.cmdOK->click();
    EXPECT_FALSE(d.dialog.isVisible());
    EXPECT_EQ(d.meter->XBeeAddress(), 5);
    EXPECT_EQ(d.meter->Name(), "Freezer");
}

TEST(EditKillAWatt, LimitBoxesTakeOnlyNumericKeys) {
    {
        // The inner block ends this pin and its dialog before the German rules are set.
        ScopedLocale pin("en_US");
        OpenDialog d;
        // The limit boxes are disabled until the alarm is on, and a disabled box ignores typed
        // keys.
        d.dialog.chkAlarmActive->click();
        // The comma is refused as well as the letter, although it groups thousands under these
        // rules. Pasted or preset text may still contain it.
        QTest::keyClicks(&d.Limit(0), "a,");
        EXPECT_EQ(d.Limit(0).text(), "500.0");
        d.Limit(1).clear();
        QTest::keyClicks(&d.Limit(1), "-1.x5");
        EXPECT_EQ(d.Limit(1).text(), "-1.5");
        QTest::keyClick(&d.Limit(1), Qt::Key_Backspace);
        EXPECT_EQ(d.Limit(1).text(), "-1.");
        // Keys are judged one at a time, not by whether the text is a number so far: a plus sign
        // is accepted even after "-1.", while E is dropped.
        QTest::keyClicks(&d.Limit(1), "+E");
        EXPECT_EQ(d.Limit(1).text(), "-1.+");
    }
    ScopedLocale pin("de_DE");
    OpenDialog d;
    d.dialog.chkAlarmActive->click();
    d.Limit(0).clear();
    // In German the comma is the decimal sign and the dot is dropped, so the digits close up to
    // "25,5".
    QTest::keyClicks(&d.Limit(0), "2.5,5");
    EXPECT_EQ(d.Limit(0).text(), "25,5");
}

TEST(EditKillAWatt, EnterChoosesOkAndEscDoesNothing) {
    ScopedLocale pin("en_US");
    OpenDialog d;
    frmEditKillAWatt& f = d.dialog;
    f.chkAlarmActive->click();
    d.Limit(0).clear();
    QTest::keyClicks(&d.Limit(0), "750");

    // QDialog closes on Esc by default, so the key is sent both to a field and to the dialog
    // itself to show that neither path closes it.
    QTest::keyClick(&d.Limit(0), Qt::Key_Escape);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    // The typed 750 is still only in the box; the meter keeps 500 until OK.
    EXPECT_EQ(d.meter->AlarmUpperLimit(), 500);

    // Return pressed inside a field reaches the default button, OK, and so stores the limit and
    // closes the dialog.
    QTest::keyClick(&d.Limit(0), Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Cancelled());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(d.meter->AlarmUpperLimit(), 750);
    EXPECT_TRUE(d.meter->AlarmActive());
}

// Cancel and the title bar's close box leave the meter exactly as it was, counters included;
// OK with nothing changed writes the same values and restarts the alarm time count.
TEST(EditKillAWatt, CancelAndCloseBoxLeaveTheMeter) {
    ScopedLocale pin("en_US");
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        OpenDialog d(TrippedMeter());
        frmEditKillAWatt& f = d.dialog;
        const std::string before = State(*d.meter);
        // The counters must be running for the comparison to mean anything: on a meter that had
        // not tripped, a write that restarts them could go unnoticed.
        ASSERT_TRUE(d.meter->AlarmTripped());
        f.txtName->setText(QStringLiteral("Other"));
        f.txtXBeeAddress->setText(QStringLiteral("99"));
        f.cboVoltage->setCurrentIndex(1);
        f.cboFrequency->setCurrentIndex(0);
        f.cboKillAWattType->setCurrentIndex(1);
        f.chkAlarmActive->click();
        d.Limit(0).setText(QStringLiteral("1"));
        d.Limit(1).setText(QStringLiteral("2"));
        // One hour with an interval of one minute would call for the adjustment box on OK. Leaving
        // by either way here must not get that far, and no answer to a box is scripted.
        f.cboAlarmDuration->setCurrentIndex(10);
        f.cboAlarmInterval->setCurrentIndex(0);
        if (closeBox) {
            f.close();
        } else {
            f.cmdCancel->click();
        }
        EXPECT_TRUE(f.Cancelled());
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(State(*d.meter), before);
    }

    OpenDialog d(TrippedMeter());
    std::string before = State(*d.meter);
    d.dialog.cmdOK->click();
    EXPECT_FALSE(d.dialog.Cancelled());
    EXPECT_FALSE(d.meter->AlarmTripped());
    // OK has already restarted the counters, so comparing with an untouched tripped meter would
    // fail. Restarting them on both sides with the same setter leaves the values themselves to
    // compare.
    d.meter->SetAlarmActive(true);  // restarts the count as OK did
    auto reference = TrippedMeter();
    reference->SetAlarmActive(true);
    EXPECT_EQ(State(*d.meter), State(*reference));
}

// Shown modally as the meter commands do: the close box ends the modal display as Cancel,
// even after an earlier OK of the same dialog.
TEST(EditKillAWatt, CloseBoxEndsTheModalDisplayAsCancel) {
    OpenDialog d;
    // Leaves Cancelled at false, so the last check proves that the close box sets it again and
    // does not just find a starting value.
    d.dialog.cmdOK->click();
    ASSERT_FALSE(d.dialog.Cancelled());
    // exec() blocks until the dialog ends, so the steps are queued first and run once its event
    // loop starts. Esc must leave that loop running, and only close() ends it.
    QTimer::singleShot(0, &d.dialog, [&] {
        QTest::keyClick(d.dialog.txtName, Qt::Key_Escape);
        EXPECT_TRUE(d.dialog.isVisible());
        d.dialog.close();
    });
    EXPECT_EQ(d.dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(d.dialog.Cancelled());
}

// The dialog opens in the name with the whole name selected, so the user's typing replaces it.
TEST(EditKillAWatt, TypingAtOpeningReplacesTheName) {
    for (const char* stored : {"", "Fridge"}) {
        SCOPED_TRACE(stored);
        auto meter = std::make_shared<clsKillAWatt>();  // "New Appliance"
        // An empty entry in the list means that the meter keeps its default name, so both a
        // default and a stored name are tried.
        if (*stored) meter->SetName(QString::fromLatin1(stored));
        frmEditKillAWatt dialog;
        dialog.SetKillAWatt(meter);
        dialog.setWindowTitle(QStringLiteral("Add Kill-A-Watt"));
        QTimer::singleShot(0, &dialog, [&dialog] {
            // The application has a focus widget only while one of its windows is active, and the
            // lines below send their keys to that widget.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            EXPECT_EQ(QApplication::focusWidget(), dialog.txtName);
            // The keys go to whichever widget has the focus, not to the name box directly, so the
            // test covers both the focus and the selection. Without the selection the typing would
            // be added to the old name.
            QTest::keyClicks(QApplication::focusWidget(), "Heater");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(meter->Name().toStdString(), "Heater");
    }
}

// A bad entry is refused before anything is written: the dialog names it and stays open.
TEST(EditKillAWatt, BadEntriesAreRefusedBeforeAnyWrite) {
    const QString addressRefused = QStringLiteral(
        "The entry for \"XBee Address:\" must be a whole number from -32768 to 32767.");
    const QString upperRefused =
        QStringLiteral("The entry for \"Upper Limit:\" must be a number of watts.");
    const QString lowerRefused =
        QStringLiteral("The entry for \"Lower Limit:\" must be a number of watts.");
    // The limits of the address are those of a 16-bit signed integer, and rounding comes before
    // the range check: 32767.5 becomes 32768 and is refused. Separators must fit the locale, so
    // "1,5" fails in English and "500.0" in German. The last row has three bad entries, and only
    // the address is reported, because it is checked first.
    const struct {
        const char* locale;
        const char* address;
        const char* upper;
        const char* lower;
        QString message;
        // The control that must have the focus after the refusal, so the user can correct the
        // entry at once.
        const char* field;
    } cases[] = {
        {"en_US", "", "500", "0", addressRefused, "txtXBeeAddress"},
        {"en_US", "12a", "500", "0", addressRefused, "txtXBeeAddress"},
        {"en_US", "32768", "500", "0", addressRefused, "txtXBeeAddress"},
        {"en_US", "32767.5", "500", "0", addressRefused, "txtXBeeAddress"},  // 32768 when even
        {"en_US", "-32769", "500", "0", addressRefused, "txtXBeeAddress"},
        {"de_DE", "1,5,0", "500", "0", addressRefused, "txtXBeeAddress"},
        {"en_US", "5", "", "0", upperRefused, "txtAlarmLimit_0"},
        {"en_US", "5", "1,5", "0", upperRefused, "txtAlarmLimit_0"},
        {"en_US", "5", "-", "0", upperRefused, "txtAlarmLimit_0"},
        {"en_US", "5", "inf", "0", upperRefused, "txtAlarmLimit_0"},
        {"de_DE", "5", "500.0", "0", upperRefused, "txtAlarmLimit_0"},
        {"en_US", "5", "500", "x", lowerRefused, "txtAlarmLimit_1"},
        {"en_US", "x", "y", "z", addressRefused, "txtXBeeAddress"},  // the first one only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " [" << c.address << "] [" << c.upper
                                        << "] [" << c.lower << "]");
        // Pinned before the dialog exists, since filling it already formats the limits.
        ScopedLocale pin(c.locale);
        ScriptedMessageBoxes boxes;
        boxes.Answer(platform::vbOK);
        // This meter's alarm is on, so the limit boxes are enabled and can take the focus that the
        // last check looks for. Its running counters also reveal a write of unchanged values.
        OpenDialog d(TrippedMeter());
        frmEditKillAWatt& f = d.dialog;
        const std::string before = State(*d.meter);
        f.txtName->setText(QStringLiteral("Renamed"));
        // One hour is longer than the stored interval of 10 minutes, so an accepted OK would show
        // the adjustment box. The single box expected below shows that the bad entry is caught
        // first.
        f.cboAlarmDuration->setCurrentIndex(10);  // would raise the repeat
        f.txtXBeeAddress->setText(QString::fromUtf8(c.address));
        d.Limit(0).setText(QString::fromUtf8(c.upper));
        d.Limit(1).setText(QString::fromUtf8(c.lower));
        f.cmdOK->click();

        EXPECT_EQ(State(*d.meter), before);
        EXPECT_TRUE(f.isVisible());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown().front().text, c.message);
        EXPECT_EQ(boxes.Shown().front().icon, platform::vbExclamation);
        EXPECT_EQ(boxes.Shown().front().buttons, platform::vbOKOnly);
        EXPECT_EQ(boxes.Shown().front().title, "Pellucor");
        // Asks the dialog for its own focus child, which does not depend on the window being
        // active.
        EXPECT_EQ(f.focusWidget()->objectName(), QString::fromLatin1(c.field));
    }
}

TEST(EditKillAWatt, EntriesReadUnderTheLocaleRules) {
    // Halves go to the even neighbour: 2.5 is stored as 2, 3.5 as 4, and -32768.5 as -32768, which
    // is still in range. Surrounding spaces, a leading plus and a missing digit on one side of the
    // decimal sign are accepted. The dot in the German "1.000" groups thousands, giving 1000.
    const struct {
        const char* locale;
        const char* address;
        const char* upper;
        int16_t storedAddress;
        double storedUpper;
    } cases[] = {
        {"en_US", "2.5", "1,500.5", 2, 1500.5},  // a half rounds to the even integer
        {"en_US", "3.5", "-1.", 4, -1},         {"en_US", " -32768.5 ", "+7", -32768, 7},
        {"en_US", "32767", ".5", 32767, 0.5},   {"de_DE", "1.000", "1.500,5", 1000, 1500.5},
        {"de_DE", "-2,5", "0,25", -2, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.address << " " << c.upper);
        ScopedLocale pin(c.locale);
        OpenDialog d;
        d.dialog.txtXBeeAddress->setText(QString::fromUtf8(c.address));
        // The alarm is off in this new meter, so the box is disabled, yet OK still reads and
        // stores what it holds.
        d.Limit(0).setText(QString::fromUtf8(c.upper));
        d.dialog.cmdOK->click();
        EXPECT_FALSE(d.dialog.isVisible());
        EXPECT_EQ(d.meter->XBeeAddress(), c.storedAddress);
        EXPECT_DOUBLE_EQ(d.meter->AlarmUpperLimit(), c.storedUpper);
    }
}

TEST(EditKillAWatt, WritesEveryEntry) {
    ScopedLocale pin("en_US");
    OpenDialog d;
    frmEditKillAWatt& f = d.dialog;
    // The spaces at both ends and the ampersand must come back unchanged; the name is stored as
    // typed.
    f.txtName->setText(QStringLiteral("  Solar & roof  "));
    f.txtXBeeAddress->setText(QStringLiteral("-12"));
    f.cboFrequency->setCurrentIndex(0);
    f.cboKillAWattType->setCurrentIndex(1);
    f.chkAlarmActive->click();
    d.Limit(0).setText(QStringLiteral("10"));
    d.Limit(1).setText(QStringLiteral("20"));  // above the upper limit: accepted
    // Positions 0 and 5 stand for 1 second and 1 hour. The interval is longer than the duration,
    // so no adjustment box interrupts OK.
    f.cboAlarmDuration->setCurrentIndex(0);
    f.cboAlarmInterval->setCurrentIndex(5);
    f.cmdOK->click();
    const clsKillAWatt& m = *d.meter;
    EXPECT_EQ(m.Name(), "  Solar & roof  ");
    EXPECT_EQ(m.XBeeAddress(), -12);
    EXPECT_EQ(m.NominalFrequency(), 50);
    EXPECT_EQ(m.ChannelType(), 1);
    EXPECT_TRUE(m.AlarmActive());
    EXPECT_EQ(m.AlarmUpperLimit(), 10);
    EXPECT_EQ(m.AlarmLowerLimit(), 20);
    EXPECT_EQ(m.AlarmDuration(), 1);
    EXPECT_EQ(m.AlarmInterval(), 3600);
    EXPECT_EQ(m.NominalVoltage(), 120);
    EXPECT_DOUBLE_EQ(m.VoltageScaler(), 0.6);  // the voltage did not change
}

// The scaler's limits follow the nominal voltage, so a new voltage re-applies it.
TEST(EditKillAWatt, NewVoltageKeepsTheScalerInsideItsLimits) {
    // The limits lie 25 % either side of 0.6 at 120 V and of 1.2 at 240 V. So 0.6 is raised to 0.9
    // when the voltage becomes 240, and 1.4 is lowered to 0.75 when it becomes 120. The last row
    // keeps the voltage, and its scaler stays as it was.
    const struct {
        double voltage, scaler;
        int newIndex;
        double newVoltage, storedScaler;
    } cases[] = {
        {120, 0.6, 1, 240, 0.9},   // 0.9 .. 1.5 at 240 V
        {240, 1.4, 0, 120, 0.75},  // 0.45 .. 0.75 at 120 V
        {240, 1.2, 1, 240, 1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newVoltage);
        auto meter = std::make_shared<clsKillAWatt>();
        // The voltage has to be set before the scaler: at a new meter's 120 V, a scaler of 1.4
        // would be cut to 0.75. The assertion below confirms that the starting value was taken
        // whole.
        meter->SetNominalVoltage(c.voltage);
        meter->SetVoltageScaler(c.scaler);
        ASSERT_DOUBLE_EQ(meter->VoltageScaler(), c.scaler);
        OpenDialog d(meter);
        d.dialog.cboVoltage->setCurrentIndex(c.newIndex);
        d.dialog.cmdOK->click();
        EXPECT_EQ(meter->NominalVoltage(), c.newVoltage);
        EXPECT_DOUBLE_EQ(meter->VoltageScaler(), c.storedScaler);
    }
}
