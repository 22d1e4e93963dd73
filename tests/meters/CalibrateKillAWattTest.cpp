// The calibration wizard: what each bar does to the meter, the steps and their captions,
// Cancel, the readout of a meter that stops receiving or goes, and a live run over a
// pseudo-terminal.

#include "FrameBuilder.h"
#include "meters/SerialInput.h"
#include "meters/clsKillAWatt.h"
#include "meters/frmCalibrateKillAWatt.h"
#include "platform/Clock.h"
#include "platform/ElasticPanel.h"
#include "platform/OleDate.h"
#include "support/RegionalSettings.h"
#include "tests/fixtures/Child.h"
#include "tests/fixtures/PtyPair.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedLocale.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// The wizard's controls, found by name.
QLabel& Label(const frmCalibrateKillAWatt& wizard, const char* name) {
    return Child<QLabel>(wizard, name);
}
QScrollBar& Bar(const frmCalibrateKillAWatt& wizard, const char* name) {
    return Child<QScrollBar>(wizard, name);
}
QPushButton& Button(const frmCalibrateKillAWatt& wizard, const char* name) {
    return Child<QPushButton>(wizard, name);
}

// The OLE date of 5 March 2024 at 10:00:00, whole days plus a fraction of a day: 45356 + 10/24.
double Start() {
    return platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 0, 0);
}

// Each test starts with a new meter already handed to the wizard. A test that needs other starting
// values sets them on the meter and opens a second wizard, because the bars work from what the
// meter held when KillAWatt was called.
class Calibrate : public testing::Test {
protected:
    Calibrate() { wizard_.KillAWatt(meter_); }

    // The meter's latest sample is now.
    void Receive() { meter_->AddSample(121.3, 0.52, 62.9, platform::Now(), 1000); }

    // The locale and the clock are declared first, so the meter and the wizard are built after
    // them and destroyed before them. The captions then keep their decimal point whatever the
    // machine's own settings are.
    ScopedLocale locale_{"en_US"};
    // The 1000 is the same millisecond count that Receive stamps on its sample, so the sample's
    // age is just what the clock has been advanced by.
    ScopedClock clock_{Start(), 1000};
    std::shared_ptr<clsKillAWatt> meter_ = std::make_shared<clsKillAWatt>();
    frmCalibrateKillAWatt wizard_;
};

// A scaler bar changes the starting value by 1 % a unit, and a negative position raises it: -1
// gives 0.6 * 1.01 = 0.606 and 25 gives 0.6 * 0.75 = 0.45. The offset bar simply adds its position
// in counts.
TEST_F(Calibrate, BarsWorkFromTheValuesTheMeterHadAt120Volts) {
    EXPECT_EQ(Label(wizard_, "lblVoltageScaler").text(), "0.6 volts/bit");
    EXPECT_EQ(Label(wizard_, "lblCurrentOffset").text(), "498 counts");
    struct Case {
        QScrollBar* bar;
        int value;
        const char* label;
    };
    // The cases run in order on one wizard. 398 after 503 shows that a move counts from the first
    // value, 498 - 100, and not from the previous result. The current scaler starts at about
    // 0.0645, so 25 gives 0.0484, and -40 stops at 25 % above the start, 0.0806.
    const Case cases[] = {
        {&Bar(wizard_, "scrVoltageScaler"), -1, "0.606 volts/bit"},
        {&Bar(wizard_, "scrVoltageScaler"), -25, "0.75 volts/bit"},
        {&Bar(wizard_, "scrVoltageScaler"), -30, "0.75 volts/bit"},  // held at the limit
        {&Bar(wizard_, "scrVoltageScaler"), 25, "0.45 volts/bit"},
        {&Bar(wizard_, "scrCurrentOffset"), 5, "503 counts"},
        {&Bar(wizard_, "scrCurrentOffset"), -100, "398 counts"},
        {&Bar(wizard_, "scrCurrentScaler"), 25, "0.0483870967741935 amps/bit"},
        {&Bar(wizard_, "scrCurrentScaler"), -40, "0.0806451612903226 amps/bit"},
    };
    const std::map<QScrollBar*, QLabel*> labels = {
        {&Bar(wizard_, "scrVoltageScaler"), &Label(wizard_, "lblVoltageScaler")},
        {&Bar(wizard_, "scrCurrentOffset"), &Label(wizard_, "lblCurrentOffset")},
        {&Bar(wizard_, "scrCurrentScaler"), &Label(wizard_, "lblCurrentScaler")}};
    for (const Case& c : cases) {
        c.bar->setValue(c.value);
        EXPECT_EQ(labels.at(c.bar)->text().toStdString(), c.label);
    }
    // The bars write to the meter as they move, before any Save. These are the results of the last
    // voltage case and the last offset case.
    EXPECT_DOUBLE_EQ(meter_->VoltageScaler(), 0.45);
    EXPECT_EQ(meter_->CurrentOffset(), 398);

    // A second wizard is needed to start from 1020, since the first still works from 498. 1020 +
    // 10 would be 1030, but the offset is held at 1023.
    meter_->SetCurrentOffset(1020);
    frmCalibrateKillAWatt high;
    high.KillAWatt(meter_);
    Bar(high, "scrCurrentOffset").setValue(10);
    EXPECT_EQ(Label(high, "lblCurrentOffset").text(), "1023 counts");
}

TEST_F(Calibrate, StepsSlideWithTheirCaptions) {
    EXPECT_EQ(wizard_.windowTitle(), "Calibrate Kill-A-Watt - Step 1 of 3");
    EXPECT_FALSE(Button(wizard_, "cmdBack").isEnabled());
    EXPECT_EQ(Button(wizard_, "cmdNext").text(), "Next >");
    EXPECT_TRUE(Button(wizard_, "cmdNext").isDefault());
    struct Step {
        QPushButton* press;
        const char* title;
        bool back;
        const char* next;
        int left;
    };
    // Each row starts where the one before it ended. A step forward moves the strip by -4440 and a
    // step back undoes that. The caption "Next >" is seen only at the opening: a return to step 1
    // shows "Next".
    const Step steps[] = {
        {&Button(wizard_, "cmdNext"), "Calibrate Kill-A-Watt - Step 2 of 3", true, "Next", -4440},
        {&Button(wizard_, "cmdNext"), "Calibrate Kill-A-Watt - Step 3 of 3", true, "Save", -8880},
        {&Button(wizard_, "cmdBack"), "Calibrate Kill-A-Watt - Step 2 of 3", true, "Next", -4440},
        {&Button(wizard_, "cmdBack"), "Calibrate Kill-A-Watt - Step 1 of 3", false, "Next", 0},
    };
    auto* strip = wizard_.findChild<platform::ElasticPanel*>("elaScroller");
    for (const Step& s : steps) {
        s.press->click();
        EXPECT_EQ(wizard_.windowTitle().toStdString(), s.title);
        EXPECT_EQ(Button(wizard_, "cmdBack").isEnabled(), s.back) << s.title;
        EXPECT_EQ(Button(wizard_, "cmdNext").text().toStdString(), s.next);
        EXPECT_EQ(strip->Left(), s.left);
    }
    // The table ended on step 1, so two presses lead to step 3, where the same button saves. The
    // wizard is shown before that press, because a window that was never shown would pass the
    // visibility check whatever Save did.
    Button(wizard_, "cmdNext").click();
    Button(wizard_, "cmdNext").click();
    wizard_.show();
    Button(wizard_, "cmdNext").click();  // Save
    EXPECT_FALSE(wizard_.isVisible());
    EXPECT_FALSE(wizard_.Cancelled());
}

TEST_F(Calibrate, CancelPutsBackTheThreeValuesExactly) {
    meter_->SetVoltageScaler(0.61234567891);
    meter_->SetCurrentOffset(501);
    meter_->SetCurrentScaler(0.0651234567);
    frmCalibrateKillAWatt wizard;
    wizard.KillAWatt(meter_);
    Bar(wizard, "scrVoltageScaler").setValue(-17);
    Bar(wizard, "scrCurrentOffset").setValue(33);
    Bar(wizard, "scrCurrentScaler").setValue(9);
    // Proves that the bar did change the meter, to about 0.61234567891 * 1.17 = 0.716. Without
    // this the checks after Cancel could pass with nothing to undo.
    EXPECT_NE(meter_->VoltageScaler(), 0.61234567891);
    wizard.show();
    Button(wizard, "cmdCancel").click();
    EXPECT_TRUE(wizard.Cancelled());
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(meter_->VoltageScaler(), 0.61234567891);
    EXPECT_EQ(meter_->CurrentOffset(), 501);
    EXPECT_EQ(meter_->CurrentScaler(), 0.0651234567);
}

TEST_F(Calibrate, ReadoutFollowsReceptionWithinASecond) {
    EXPECT_EQ(Label(wizard_, "lblVolts").text(), "--- Volts");
    Receive();
    // The waiting macro runs the event loop, so the wizard's own timer gets to update the labels;
    // nothing here calls the update directly.
    QTRY_COMPARE_WITH_TIMEOUT(Label(wizard_, "lblVolts").text(), QString("121.3 Volts"), 2500);
    EXPECT_EQ(Label(wizard_, "lblAmps").text(), "0.5 Amps");
    EXPECT_EQ(Label(wizard_, "lblWatts").text(), "62.9 Watts");
    EXPECT_TRUE(Bar(wizard_, "scrCurrentOffset").isEnabled());
    EXPECT_TRUE(Button(wizard_, "cmdNext").isEnabled());
    // Back is disabled on step 1 anyway. Only from step 2 can the check further down show that
    // lost reception disables it.
    Button(wizard_, "cmdNext").click();
    EXPECT_TRUE(Button(wizard_, "cmdBack").isEnabled());

    clock_.Advance(5000);  // no sample for 5 seconds
    QTRY_COMPARE_WITH_TIMEOUT(Label(wizard_, "lblVolts").text(), QString("--- Volts"), 2500);
    EXPECT_EQ(Label(wizard_, "lblAmps").text(), "--- Amps");
    EXPECT_EQ(Label(wizard_, "lblWatts").text(), "--- Watts");
    for (QWidget* control : std::initializer_list<QWidget*>{
             &Bar(wizard_, "scrVoltageScaler"), &Bar(wizard_, "scrCurrentOffset"),
             &Bar(wizard_, "scrCurrentScaler"), &Button(wizard_, "cmdBack"),
             &Button(wizard_, "cmdNext")})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(Button(wizard_, "cmdCancel").isEnabled());
}

TEST_F(Calibrate, AMeterThatGoesIsLeftAlone) {
    Receive();
    const std::weak_ptr<clsKillAWatt> watched = meter_;
    // Drops the last owning pointer, so the meter is destroyed while the wizard is still open on
    // it.
    meter_.reset();
    EXPECT_TRUE(watched.expired());  // the wizard keeps no meter alive
    // Runs the update at once instead of waiting for the timer. The bar move and the Cancel that
    // follow must also work with no meter left to write to or restore.
    wizard_.tmrUpdate_Timer();
    EXPECT_EQ(Label(wizard_, "lblVolts").text(), "--- Volts");
    EXPECT_FALSE(Button(wizard_, "cmdNext").isEnabled());
    Bar(wizard_, "scrVoltageScaler").setValue(-5);
    Button(wizard_, "cmdCancel").click();
    EXPECT_TRUE(wizard_.Cancelled());
}

// What the serial input needs of its window: the one meter on the line.
class OneMeterHost : public SerialInputHost {
public:
    explicit OneMeterHost(std::shared_ptr<clsKillAWatt> meter) : meter_(std::move(meter)) {}
    bool Busy() const override { return busy_; }
    void SetBusy(bool busy) override { busy_ = busy; }
    void SetCommPicture(const QString&) override {}
    // The live run expects no errors, so one logged by the serial input fails the test.
    void LogError(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
    void RefreshDisplay() override {}
    std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const override { return {meter_}; }

private:
    std::shared_ptr<clsKillAWatt> meter_;
    bool busy_ = false;
};

TEST_F(Calibrate, LiveFramesOverAPseudoTerminalFollowTheBars) {
    meter_->SetXBeeAddress(1);
    PtyPair pty;
    ScopedDosDevices devices;
    // Port number 7 now leads to the slave end, which OpenPort opens, while pty.Write feeds the
    // other end.
    devices.Link(7, pty.SlavePath());
    OneMeterHost host(meter_);
    SerialInput input(host);
    input.OpenPort({false, 7, "9600", "N", "8", "1"});
    ASSERT_TRUE(input.commXBee.PortOpen());
    // The radio sends a frame every 200 ms while the wizard is open.
    const QByteArray frame = IOSampleFrame(1, {800, 200, 800, 200}, {560, 440, 560, 440});
    // Declared after the terminal and the frame, which its lambda captures by reference, so the
    // timer is gone before they are.
    QTimer radio;
    QObject::connect(&radio, &QTimer::timeout, [&] { pty.Write(frame); });
    radio.start(200);

    QTRY_VERIFY_WITH_TIMEOUT(Label(wizard_, "lblVolts").text() != "--- Volts", 5000);
    const double before = meter_->Volts();
    Bar(wizard_, "scrVoltageScaler").setValue(-10);  // 10 % more volts per count
    // The frames are all alike, so only the scaler can change the volts, and they follow it in
    // proportion. The tolerance covers floating-point rounding.
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(meter_->Volts() - before * 1.1) < 1e-9, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(Label(wizard_, "lblVolts").text(),
                              QString::number(before * 1.1, 'f', 1) + " Volts", 2500);
    input.ClosePort();
}

}  // namespace
