/*
 * Builds three calibration pages side by side on one wide strip and shows one at a time by sliding
 * the strip behind a panel one page wide. The strip's position is the sole record of the current
 * step: SetStep moves it and GetStep derives the number back from it. KillAWatt must run before
 * the bars have any effect, because it supplies the meter and the starting values from which the
 * bar handlers calculate and which Cancel restores. It also starts the one-second timer that
 * copies live readings to the labels and locks the bars, Back and Next while no samples arrive.
 */
#include "meters/frmCalibrateKillAWatt.h"

#include "meters/clsKillAWatt.h"
#include "platform/Controls.h"
#include "platform/ElasticPanel.h"
#include "support/NoValue.h"
#include "support/RegionalSettings.h"
#include "support/StoredText.h"
#include "support/StripSlide.h"
#include "support/modForm.h"
#include "support/modFormatting.h"
#include "support/modNumeric.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Layout lengths are in the units that Px converts to pixels. The page width also serves as the
// divisor in GetStep, so the page positions, the slide targets and the step number must all use
// this one constant.
constexpr int32_t kStepWidth = 4440;
constexpr int32_t kStepHeight = 2700;
constexpr int32_t kSlideStep = 15;
constexpr int16_t kSteps = 3;

// Index k belongs to step k + 1 and must stay in line with the readout, bar and value arrays in
// the constructor. The current's zero point comes before the power because the last page scales a
// current that is already centred.
const char* const kInstructions[kSteps] = {
    "Using the up/down arrows below, adjust the voltage measurement displayed here to best "
    "match the voltage reading displayed on the Kill-A-Watt meter's LCD panel...",
    "Unplug any devices from the Kill-A-Watt meter. Adjust the average current measurement "
    "displayed here to as close to \"zero\" as possible (it may jump slightly with each "
    "update from the meter, be patient).",
    "Plug the device to be monitored back into the Kill-A-Watt meter and adjust the power "
    "measurement displayed here to match, as closely as possible, the power displayed on the "
    "Kill-A-Watt's LCD panel."};

using platform::NewLabel;
using platform::Place;
using platform::Px;

// The general number text: up to 15 significant digits, the locale's decimal symbol.
QString GeneralNumber(double value) {
    return StoredText::FormatNumber(value).replace(u'.', RegionalSettings::DecimalSymbol());
}

QString Reading(double value, const char* unit) {
    return modFormatting::FormatNumberAuto(value, 1) + QLatin1Char(' ') + QString::fromLatin1(unit);
}

}  // namespace

// The widgets are created with Qt parents, which delete them, so the raw pointers need no cleanup.
// The timer is a member that also has the dialog as parent; it is destroyed before the QObject
// base and leaves the child list by then, so it is not deleted twice.
frmCalibrateKillAWatt::frmCalibrateKillAWatt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      tmrUpdate(this) {
    setObjectName(QStringLiteral("frmCalibrateKillAWatt"));
    setWindowTitle(QStringLiteral("Calibrate Kill-A-Watt - Step 1 of 3"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);
    modForm::SetStartUpPosition(this, modForm::vbStartUpScreen);

    lblName = NewLabel(this, QStringLiteral("lblName"), QStringLiteral("Kill-A-Watt Name"));
    QFont bold = font;
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    lblName->setFont(bold);
    Place(lblName, 120, 120, kStepWidth, 300);

    // Three nested panels make the sliding view: the frame draws the border, the window is exactly
    // one page wide and clips its children, and the scroller inside it is three pages wide. Only
    // the scroller moves.
    elaFrame = new platform::ElasticPanel(this);
    elaFrame->setObjectName(QStringLiteral("elaFrame"));
    elaFrame->setFrameShape(QFrame::StyledPanel);
    Place(elaFrame, 60, 480, kStepWidth + 120, kStepHeight + 120);
    elaWindow = new platform::ElasticPanel(elaFrame);
    elaWindow->setObjectName(QStringLiteral("elaWindow"));
    Place(elaWindow, 60, 60, kStepWidth, kStepHeight);
    elaScroller = new platform::ElasticPanel(elaWindow);
    elaScroller->setObjectName(QStringLiteral("elaScroller"));
    Place(elaScroller, 0, 0, kStepWidth * kSteps, kStepHeight);
    elaScroller->SetLeft(0);

    const std::array<QString, kSteps> readouts = {"--- Volts", "--- Amps", "--- Watts"};
    const std::array<QString, kSteps> readoutNames = {"lblVolts", "lblAmps", "lblWatts"};
    const std::array<QString, kSteps> barNames = {"scrVoltageScaler", "scrCurrentOffset",
                                                  "scrCurrentScaler"};
    const std::array<QString, kSteps> valueNames = {"lblVoltageScaler", "lblCurrentOffset",
                                                    "lblCurrentScaler"};
    std::array<QLabel*, kSteps> readout{}, value{};
    std::array<QScrollBar*, kSteps> bar{};
    QFont large = font;
    large.setPointSizeF(14);
    large.setBold(true);
    for (int k = 0; k < kSteps; ++k) {
        auto* step = new platform::ElasticPanel(elaScroller);
        step->setObjectName(QStringLiteral("elaStep_%1").arg(k));
        Place(step, k * kStepWidth, 0, kStepWidth, kStepHeight);
        lblInstructions[k] = NewLabel(step, QStringLiteral("lblInstructions_%1").arg(k),
                                      QString::fromLatin1(kInstructions[k]));
        lblInstructions[k]->setWordWrap(true);
        lblInstructions[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Place(lblInstructions[k], 120, 60, 3720, 1320);
        readout[k] = NewLabel(step, readoutNames[k], readouts[k]);
        readout[k]->setFont(large);
        readout[k]->setAlignment(Qt::AlignCenter);
        Place(readout[k], 120, 1440, 3720, 480);
        value[k] = NewLabel(step, valueNames[k], QString());
        value[k]->setAlignment(Qt::AlignCenter);
        value[k]->setForegroundRole(QPalette::PlaceholderText);
        Place(value[k], 120, 1980, 3720, 300);
        // -100 at the top end: the up arrow raises the reading.
        bar[k] = new QScrollBar(Qt::Vertical, step);
        bar[k]->setObjectName(barNames[k]);
        // The position is a percentage of the saved value for the two scalers, but a number of
        // counts for the current offset. Zero means the calibration the meter came with.
        bar[k]->setRange(-100, 100);
        bar[k]->setSingleStep(1);
        // Equal single and page steps make a click in the trough as fine as a click on an arrow.
        bar[k]->setPageStep(1);
        bar[k]->setValue(0);
        Place(bar[k], 3960, 60, 300, kStepHeight - 120);
    }
    // The handlers reach the widgets by name, so the arrays filled page by page are handed to the
    // named members here. Bar 1 is the offset and bar 2 the current scaler, following the order of
    // the steps.
    lblVolts = readout[0];
    lblAmps = readout[1];
    lblWatts = readout[2];
    scrVoltageScaler = bar[0];
    scrCurrentOffset = bar[1];
    scrCurrentScaler = bar[2];
    lblVoltageScaler = value[0];
    lblCurrentOffset = value[1];
    lblCurrentScaler = value[2];
    connect(scrVoltageScaler, &QScrollBar::valueChanged, this,
            &frmCalibrateKillAWatt::scrVoltageScaler_Change);
    connect(scrCurrentOffset, &QScrollBar::valueChanged, this,
            &frmCalibrateKillAWatt::scrCurrentOffset_Change);
    connect(scrCurrentScaler, &QScrollBar::valueChanged, this,
            &frmCalibrateKillAWatt::scrCurrentScaler_Change);

    const auto button = [this](const char* name, const char* caption, int32_t left) {
        QPushButton* b =
            platform::NewButton(this, QString::fromLatin1(name), QString::fromLatin1(caption));
        // A dialog's push buttons normally take Enter while focused. Switching that off leaves
        // Enter to the default button even when Cancel or Back has the focus.
        b->setAutoDefault(false);
        Place(b, left, kStepHeight + 720, 1215, 375);
        return b;
    };
    cmdCancel = button("cmdCancel", "Cancel", 60);
    cmdBack = button("cmdBack", "< Back", kStepWidth - 2430 + 180);
    cmdNext = button("cmdNext", "Next >", kStepWidth - 1215 + 180);
    cmdBack->setEnabled(false);
    cmdNext->setDefault(true);  // Enter presses Next
    connect(cmdCancel, &QPushButton::clicked, this, &frmCalibrateKillAWatt::cmdCancel_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmCalibrateKillAWatt::cmdBack_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmCalibrateKillAWatt::cmdNext_Click);
    // The right edges line up: Next starts at 4440 - 1215 + 180 = 3405 and ends at 4620, as does
    // the frame (60 + 4560), leaving a margin of 60 in a window 4680 wide.
    setFixedSize(Px(kStepWidth + 240), Px(kStepHeight + 1215));

    tmrUpdate.setObjectName(QStringLiteral("tmrUpdate"));
    tmrUpdate.setInterval(1000);
    connect(&tmrUpdate, &QTimer::timeout, this, &frmCalibrateKillAWatt::tmrUpdate_Timer);
}

// The meter must not be null, as it is read at once. The timer starts here and not in the
// constructor, since there is nothing to show before a meter is known.
void frmCalibrateKillAWatt::KillAWatt(const std::shared_ptr<clsKillAWatt>& meter) {
    meter_ = meter;
    lblName->setText(meter->Name());
    savedVoltageScaler_ = meter->VoltageScaler();
    savedCurrentOffset_ = meter->CurrentOffset();
    savedCurrentScaler_ = meter->CurrentScaler();
    lblVoltageScaler->setText(GeneralNumber(savedVoltageScaler_) + QStringLiteral(" volts/bit"));
    lblCurrentOffset->setText(QString::number(savedCurrentOffset_) + QStringLiteral(" counts"));
    lblCurrentScaler->setText(GeneralNumber(savedCurrentScaler_) + QStringLiteral(" amps/bit"));
    tmrUpdate.start();
}

// Left is 0, -4440 or -8880 for steps 1, 2 and 3. The fraction is cut off, so a strip at -4000
// still counts as step 1.
int16_t frmCalibrateKillAWatt::GetStep() const {
    return static_cast<int16_t>(1 - elaScroller->Left() / kStepWidth);
}

// Writes the clamped step back through the reference, which is why the callers pass a named
// variable. Step 3 slides to (1 - 3) * 4440 = -8880. The title and buttons are set after the slide
// because GetStep reads the strip's actual position.
void frmCalibrateKillAWatt::SetStep(int16_t& step) {
    step = modNumeric::ClampInteger(step, 1, kSteps);
    StripSlide::SlideTo(*elaScroller, (1 - step) * kStepWidth, kSlideStep);
    setWindowTitle(QStringLiteral("Calibrate Kill-A-Watt - Step ") + QString::number(GetStep()) +
                   QStringLiteral(" of ") + QStringLiteral("3"));
    cmdBack->setEnabled(GetStep() != 1);
    cmdNext->setText(GetStep() == kSteps ? QStringLiteral("Save") : QStringLiteral("Next"));
}

void frmCalibrateKillAWatt::cmdBack_Click() {
    int16_t step = static_cast<int16_t>(GetStep() - 1);
    SetStep(step);
}

void frmCalibrateKillAWatt::cmdNext_Click() {
    if (GetStep() != kSteps) {
        int16_t step = static_cast<int16_t>(GetStep() + 1);
        SetStep(step);
        return;
    }
    // Nothing is written to the meter on Save: the bar handlers have already applied each
    // adjustment.
    cancelled_ = false;
    tmrUpdate.stop();
    done(Accepted);
}

// Closes the dialog even when the meter no longer exists; only the restoring is skipped then.
void frmCalibrateKillAWatt::cmdCancel_Click() {
    if (const auto meter = meter_.lock()) {
        meter->SetVoltageScaler(savedVoltageScaler_);
        meter->SetCurrentOffset(savedCurrentOffset_);
        meter->SetCurrentScaler(savedCurrentScaler_);
    }
    cancelled_ = true;
    tmrUpdate.stop();
    done(Rejected);
}

// Leaves cancelled_ alone. Cancel and the close box both end with Rejected, so Cancelled() is what
// tells a caller whether the old values were put back.
void frmCalibrateKillAWatt::reject() {
    tmrUpdate.stop();
    QDialog::reject();
}

void frmCalibrateKillAWatt::keyPressEvent(QKeyEvent* event) {
    // QDialog would turn Esc into reject(), closing the dialog with the half-finished adjustments
    // still on the meter.
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // no button answers Esc
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmCalibrateKillAWatt::scrVoltageScaler_Change() {
    const auto meter = meter_.lock();
    if (!meter) return;
    const double v = scrVoltageScaler->value();
    // Works from the saved scaler, not the present one, so repeated moves do not compound and
    // position 0 gives the saved value back. With 0.6 saved, position -10 gives 0.6 + 0.06 = 0.66;
    // the range runs from double at -100 to 0 at 100.
    meter->SetVoltageScaler(savedVoltageScaler_ - (v / 100) * savedVoltageScaler_);
    lblVoltageScaler->setText(GeneralNumber(meter->VoltageScaler()) + QStringLiteral(" volts/bit"));
}

void frmCalibrateKillAWatt::scrCurrentScaler_Change() {
    const auto meter = meter_.lock();
    if (!meter) return;
    const double v = scrCurrentScaler->value();
    meter->SetCurrentScaler(savedCurrentScaler_ - (v / 100) * savedCurrentScaler_);
    lblCurrentScaler->setText(GeneralNumber(meter->CurrentScaler()) + QStringLiteral(" amps/bit"));
}

void frmCalibrateKillAWatt::scrCurrentOffset_Change() {
    const auto meter = meter_.lock();
    // Shifts by whole counts, not percent: with 498 saved, position -3 sets 495.
    if (!meter) return;
    // The sum of a 16-bit offset and a bar position of at most 100 fits 16 bits.
    meter->SetCurrentOffset(static_cast<int16_t>(savedCurrentOffset_ + scrCurrentOffset->value()));
    lblCurrentOffset->setText(QString::number(meter->CurrentOffset()) + QStringLiteral(" counts"));
}

void frmCalibrateKillAWatt::tmrUpdate_Timer() {
    const auto meter = meter_.lock();
    // A removed meter is treated like a silent one, so both end in the dashes and locked controls
    // below.
    const bool receiving = meter && meter->IsReceiving();
    if (receiving) {
        lblVolts->setText(Reading(meter->Volts(), "Volts"));
        lblAmps->setText(Reading(meter->Amps(), "Amps"));
        lblWatts->setText(Reading(meter->Watts(), "Watts"));
    } else {
        lblVolts->setText(QStringLiteral("--- Volts"));
        lblAmps->setText(QStringLiteral("--- Amps"));
        lblWatts->setText(QStringLiteral("--- Watts"));
    }
    // Without a live reading there is nothing to match, so adjusting, paging and saving wait for
    // the next sample. Cancel is not touched and remains available.
    for (QScrollBar* bar : {scrVoltageScaler, scrCurrentOffset, scrCurrentScaler})
        bar->setEnabled(receiving);
    // Repeats SetStep's first-page rule; enabling Back on reception alone would undo it at the
    // next tick.
    cmdBack->setEnabled(receiving && GetStep() != 1);
    cmdNext->setEnabled(receiving);
}
