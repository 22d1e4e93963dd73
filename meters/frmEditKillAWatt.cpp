/*
 * Fills a form from one meter and, on OK, carries the user's entries back into it in two stages.
 * SetKillAWatt must come first, since every later step works through the meter it stores.
 * cmdOK_Click then calls ReadEntries, which converts the typed numbers and checks the address
 * without touching the meter, and only when all of that succeeds calls WriteEntries. A refused
 * entry therefore leaves the meter unchanged and the dialog open. Cancel, the close box and OK all
 * record their outcome in cancelled_ before the dialog ends, which is what the caller reads
 * afterwards.
 */
#include "frmEditKillAWatt.h"

#include "meters/clsKillAWatt.h"
#include "support/RegionalSettings.h"
#include "support/modControl.h"
#include "support/modFormatting.h"
#include "support/modMsgBox.h"
#include "support/modTextBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

using modControl::FindItemData;
using modControl::GetSelectedItemData;

namespace {

// Shared by the form row and the refusal message, so that the message quotes the label exactly as
// the user sees it.
const QString kAddressLabel = QStringLiteral("XBee Address:");
// The order matches txtAlarmLimit: index 0 is the upper limit, index 1 the lower. The constructor
// and ReadEntries both pair the two arrays by index.
const std::array<QString, 2> kLimitLabels = {QStringLiteral("Upper Limit:"),
                                             QStringLiteral("Lower Limit:")};

using ListItems = std::initializer_list<std::pair<const char*, int32_t>>;

// The number beside each caption is the item's data. Selecting and saving go by that number, so a
// caption can be reworded without affecting any meter.
const ListItems kVoltages = {{"120 Vrms", 120}, {"240 Vrms", 240}};
const ListItems kFrequencies = {{"50 Hz", 50}, {"60 Hz", 60}};
// The Total subtracts every channel whose type is not 0.
const ListItems kChannelTypes = {{"Load (lamp, appliance, etc.)", 0},
                                 {"Generator (solar, wind, etc.)", 1}};
// Seconds, as in kIntervals. Every duration of 60 or more also occurs in kIntervals, and the
// shorter ones lie below its smallest entry. An interval that WriteEntries raises to the duration
// is thus still one that the interval list can select.
const ListItems kDurations = {{"1 second", 1},      {"5 seconds", 5},    {"10 seconds", 10},
                              {"15 seconds", 15},   {"30 seconds", 30},  {"1 minute", 60},
                              {"5 minutes", 300},   {"10 minutes", 600}, {"15 minutes", 900},
                              {"30 minutes", 1800}, {"1 hour", 3600}};
const ListItems kIntervals = {{"1 minute", 60},    {"5 minutes", 300},   {"10 minutes", 600},
                              {"15 minutes", 900}, {"30 minutes", 1800}, {"1 hour", 3600}};

// The list has no parent yet; the layout it is put into hands it to the dialog's widget tree,
// which then owns it. Qt selects the first item as soon as it is added, so item 0 stands selected
// until SetKillAWatt chooses.
QComboBox* NewList(const char* name, const ListItems& items) {
    auto* list = new QComboBox;
    list->setObjectName(QString::fromLatin1(name));
    for (const auto& [caption, data] : items)
        list->addItem(QString::fromLatin1(caption), QVariant(data));
    return list;
}

QLineEdit* NewTextBox(const QString& name) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    return box;
}

// Selects the item that carries Value rounded to a whole number (a half to the even one);
// a value that no item carries leaves the list without a selection.
void SelectItemData(QComboBox& list, double value) {
    const double rounded = std::nearbyint(value);
    // The range is tested before the cast because converting a double that does not fit is
    // undefined behaviour. NaN fails both comparisons and so also ends as no selection. With the
    // voltage list, 119.6 rounds to 120 and selects "120 Vrms", while 115 matches nothing and
    // gives -1.
    const bool isLong = rounded >= std::numeric_limits<int32_t>::min() &&
                        rounded <= std::numeric_limits<int32_t>::max();
    list.setCurrentIndex(isLong ? FindItemData(list, static_cast<int32_t>(rounded)) : -1);
}

// A number as the user's regional settings write it, group separators included, so that
// what the dialog itself filled in ("1,500.0") reads back.
std::optional<double> ReadLocaleNumber(const QString& text) {
    bool ok = false;
    const double value = RegionalSettings::Locale().toDouble(text.trimmed(), &ok);
    // A text can be read successfully and still give an infinity or NaN; neither is a usable limit
    // or address, so both count as unreadable.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A radio address: a number rounded to the nearest integer (a half to the even one) that
// fits 16 bits.
std::optional<int16_t> ReadAddress(const QString& text) {
    const std::optional<double> number = ReadLocaleNumber(text);
    if (!number) return std::nullopt;
    const double rounded = std::nearbyint(*number);
    // The test is on the rounded value, so 32767.4 is accepted as 32767 but 32767.5 becomes 32768
    // and is refused. Likewise 12.5 gives address 12 and 13.5 gives 14.
    if (rounded < std::numeric_limits<int16_t>::min() ||
        rounded > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(rounded);
}

}  // namespace

frmEditKillAWatt::frmEditKillAWatt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      txtName(NewTextBox(QStringLiteral("txtName"))),
      txtXBeeAddress(NewTextBox(QStringLiteral("txtXBeeAddress"))),
      cboVoltage(NewList("cboVoltage", kVoltages)),
      cboFrequency(NewList("cboFrequency", kFrequencies)),
      cboKillAWattType(NewList("cboKillAWattType", kChannelTypes)),
      chkAlarmActive(new QCheckBox(QStringLiteral("Raise an Alarm when power is outside:"))),
      txtAlarmLimit{NewTextBox(QStringLiteral("txtAlarmLimit_0")),
                    NewTextBox(QStringLiteral("txtAlarmLimit_1"))},
      cboAlarmDuration(NewList("cboAlarmDuration", kDurations)),
      cboAlarmInterval(NewList("cboAlarmInterval", kIntervals)),
      cmdOK(new QPushButton(QStringLiteral("OK"))),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"))) {
    setWindowTitle(QStringLiteral("Edit Kill-A-Watt"));
    chkAlarmActive->setObjectName(QStringLiteral("chkAlarmActive"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* properties = new QGroupBox(QStringLiteral("Kill-A-Watt Properties"));
    auto* propertyRows = new QFormLayout(properties);
    propertyRows->addRow(QStringLiteral("Name:"), txtName);
    propertyRows->addRow(kAddressLabel, txtXBeeAddress);
    propertyRows->addRow(QStringLiteral("Voltage (nominal):"), cboVoltage);
    propertyRows->addRow(QStringLiteral("Frequency (nominal):"), cboFrequency);
    propertyRows->addRow(QStringLiteral("Channel Type:"), cboKillAWattType);

    auto* alarm = new QGroupBox(QStringLiteral("Alarm Zone"));
    auto* alarmRows = new QFormLayout(alarm);
    alarmRows->addRow(chkAlarmActive);
    for (size_t i = 0; i < txtAlarmLimit.size(); ++i) {
        alarmRows->addRow(kLimitLabels[i], txtAlarmLimit[i]);
        // txtAlarmLimit_KeyPress: a sign, digits and the decimal symbol, no exponent.
        modTextBox::InstallNumericKeyFilter(txtAlarmLimit[i], true, false);
    }
    alarmRows->addRow(QStringLiteral("For:"), cboAlarmDuration);
    alarmRows->addRow(QStringLiteral("Repeat Every:"), cboAlarmInterval);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    // Enter in any field chooses OK.
    cmdOK->setDefault(true);

    auto* form = new QVBoxLayout(this);
    form->addWidget(properties);
    form->addWidget(alarm);
    form->addLayout(buttons);
    // The layout holds the window at its size hint, so the user cannot resize it and it follows
    // its contents.
    form->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* const tabOrder[] = {
        txtName,        txtXBeeAddress,   cboVoltage,       cboFrequency,     cboKillAWattType,
        chkAlarmActive, txtAlarmLimit[0], txtAlarmLimit[1], cboAlarmDuration, cboAlarmInterval,
        cmdOK,          cmdCancel};
    // Qt links two widgets in the tab order only when they are in the same window, so this has to
    // come after the layouts have placed every control in the dialog.
    for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The clicked signal comes from the user, not from setChecked. Code that ticks the box must
    // call chkAlarmActive_Click itself, as SetKillAWatt does.
    connect(chkAlarmActive, &QCheckBox::clicked, this, &frmEditKillAWatt::chkAlarmActive_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmEditKillAWatt::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditKillAWatt::cmdCancel_Click);
}

// The pointer must not be null, as it is dereferenced at once. The dialog shares ownership of the
// meter, so the meter lives at least as long as the dialog holds it.
void frmEditKillAWatt::SetKillAWatt(std::shared_ptr<clsKillAWatt> meter) {
    meter_ = std::move(meter);
    const clsKillAWatt& m = *meter_;
    txtXBeeAddress->setText(QString::number(m.XBeeAddress()));
    txtName->setText(m.Name());
    SelectItemData(*cboVoltage, m.NominalVoltage());
    SelectItemData(*cboFrequency, m.NominalFrequency());
    cboKillAWattType->setCurrentIndex(FindItemData(*cboKillAWattType, m.ChannelType()));
    // A new check box is unticked, so only an active alarm needs a step here. This relies on the
    // dialog being filled once.
    if (m.AlarmActive()) chkAlarmActive->setChecked(true);
    txtAlarmLimit[0]->setText(modFormatting::FormatNumberAuto(m.AlarmUpperLimit()));
    txtAlarmLimit[1]->setText(modFormatting::FormatNumberAuto(m.AlarmLowerLimit()));
    cboAlarmDuration->setCurrentIndex(FindItemData(*cboAlarmDuration, m.AlarmDuration()));
    cboAlarmInterval->setCurrentIndex(FindItemData(*cboAlarmInterval, m.AlarmInterval()));
    // Brings the enabled state of the alarm controls into line with the box just set, since
    // setChecked did not run the handler.
    chkAlarmActive_Click();
}

// Optional: without a function, ReadEntries makes no check for duplicates.
void frmEditKillAWatt::SetAddressInUse(std::function<bool(int16_t)> inUse) {
    addressInUse_ = std::move(inUse);
}

// Greys the limits, duration and interval while the alarm is off. Their contents stay, so ticking
// the box again brings back the same values.
void frmEditKillAWatt::chkAlarmActive_Click() {
    const bool active = chkAlarmActive->isChecked();
    for (QLineEdit* box : txtAlarmLimit) box->setEnabled(active);
    cboAlarmDuration->setEnabled(active);
    cboAlarmInterval->setEnabled(active);
}

void frmEditKillAWatt::cmdOK_Click() {
    const std::optional<Entries> entries = ReadEntries();
    if (!entries) return;
    // Told before the meter changes: while the box is open the meter still takes its frames
    // with its old settings.
    if (GetSelectedItemData(*cboAlarmInterval) < GetSelectedItemData(*cboAlarmDuration)) {
        modMsgBox::ShowMessage(QStringLiteral("The alarm interval was adjusted upward so that it "
                                              "was at least equal to the duration above or "
                                              "below the limits."),
                               platform::vbOKOnly | platform::vbInformation);
    }
    // Past this point nothing refuses any more. The interval the user was just told about is
    // raised inside this call, once the meter has both values.
    WriteEntries(*entries);
    cancelled_ = false;
    QDialog::accept();
}

// Calls the base class's reject by name. The dialog's own reject leads back here, so a plain call
// would recurse without end.
void frmEditKillAWatt::cmdCancel_Click() {
    cancelled_ = true;
    QDialog::reject();
}

void frmEditKillAWatt::reject() {
    cmdCancel_Click();
}

std::optional<frmEditKillAWatt::Entries> frmEditKillAWatt::ReadEntries() {
    // Names the entry by its label and puts the user back into it.
    const auto refuse = [](QLineEdit* box, const QString& prompt) {
        modMsgBox::ShowMessage(prompt, platform::vbOKOnly | platform::vbExclamation);
        box->setFocus();
        box->selectAll();
        // A bare nullopt lets ReadEntries return the result of this lambda directly as its own
        // empty optional.
        return std::nullopt;
    };

    Entries entries{};
    const std::optional<int16_t> address = ReadAddress(txtXBeeAddress->text());
    if (!address) {
        return refuse(txtXBeeAddress,
                      QStringLiteral("The entry for \"%1\" must be a whole number from -32768 "
                                     "to 32767.")
                          .arg(kAddressLabel));
    }
    // The function is tested first because calling an empty std::function throws. The check waits
    // until the address has been converted, as it needs the 16-bit number and not the text.
    if (addressInUse_ && addressInUse_(*address)) {
        modMsgBox::ShowMessage(
            QStringLiteral("A Kill-A-Watt with that XBee address is already defined"),
            platform::vbOKOnly | platform::vbExclamation, QStringLiteral("Duplicate ID"));
        txtXBeeAddress->setFocus();
        txtXBeeAddress->selectAll();
        return std::nullopt;
    }
    entries.xbeeAddress = *address;

    // The pointers stand in the same order as txtAlarmLimit, so box i fills the right field of
    // entries.
    double* limits[] = {&entries.alarmUpperLimit, &entries.alarmLowerLimit};
    for (size_t i = 0; i < txtAlarmLimit.size(); ++i) {
        const std::optional<double> watts = ReadLocaleNumber(txtAlarmLimit[i]->text());
        if (!watts) {
            return refuse(txtAlarmLimit[i],
                          QStringLiteral("The entry for \"%1\" must be a number of watts.")
                              .arg(kLimitLabels[i]));
        }
        *limits[i] = *watts;
    }
    return entries;
}

// In this order: several setters restart the meter's alarm counters.
void frmEditKillAWatt::WriteEntries(const Entries& entries) {
    clsKillAWatt& m = *meter_;
    m.SetXBeeAddress(entries.xbeeAddress);
    m.SetName(txtName->text());
    // Kept so that a real change can be told after the setter has run. Going from 120 to 240, the
    // scaler is sent through its own setter again with its present value; with the voltage
    // unchanged, that step is skipped.
    const double previousVoltage = m.NominalVoltage();
    m.SetNominalVoltage(GetSelectedItemData(*cboVoltage));
    // The voltage scaler's limits follow the nominal voltage.
    if (m.NominalVoltage() != previousVoltage) m.SetVoltageScaler(m.VoltageScaler());
    m.SetNominalFrequency(GetSelectedItemData(*cboFrequency));
    m.SetChannelType(GetSelectedItemData(*cboKillAWattType));
    m.SetAlarmActive(chkAlarmActive->isChecked());
    m.SetAlarmUpperLimit(entries.alarmUpperLimit);
    m.SetAlarmLowerLimit(entries.alarmLowerLimit);
    m.SetAlarmDuration(GetSelectedItemData(*cboAlarmDuration));
    m.SetAlarmInterval(GetSelectedItemData(*cboAlarmInterval));
    // Comes last because it compares the two values the meter now holds. With a duration of 300
    // and an interval of 60, the interval becomes 300; equal values are left alone.
    if (m.AlarmInterval() < m.AlarmDuration()) m.SetAlarmInterval(m.AlarmDuration());
}

// No button answers Esc, so the key does nothing here.
void frmEditKillAWatt::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        // The event is marked as handled and not passed on: QDialog's own handler would answer Esc
        // by calling reject, which here counts as Cancel.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmEditKillAWatt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. The window then keeps its place and the user's focus.
    if (event->spontaneous()) return;
    // Centred on the screen, not on the owner.
    QRect frame = frameGeometry();
    // The frame rectangle includes the title bar and borders, and move also positions the frame,
    // so the whole window is centred and not just its contents.
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
    // The user starts in the name, and what they type replaces it ("New Appliance" for a new
    // meter): focus that comes with the window's activation selects nothing by itself.
    txtName->setFocus();
    txtName->selectAll();
}
