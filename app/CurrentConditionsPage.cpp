/*
 * Works in two steps: CurrentConditionsFor turns a meter's readings into texts and marks without
 * touching a control, and UpdateCurrentConditions copies that result to the controls the
 * constructor built. The rates for energy, cost and CO2 come from one average demand in watts,
 * multiplied by the hours in the chosen interval, while power shows the present reading. The
 * interval is an index into two tables that must keep the same order. Positions are given in
 * twips, and Px converts them where a control is placed.
 */
#include "app/CurrentConditionsPage.h"

#include "app/PowerText.h"
#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/Controls.h"
#include "platform/ElasticPanel.h"
#include "platform/FittedLabel.h"
#include "resources/MainWindowImages.h"
#include "support/NoValue.h"
#include "support/modFormatting.h"
#include "support/modNumeric.h"

#include <array>

namespace {

using modFormatting::FormatCurrencyAuto;
using modFormatting::FormatNumberAuto;

// The load-factor bar, in twips within the page.
constexpr int32_t kMeterLeft = 360;
// Also the marker's full travel: a load factor of 1 puts it 3630 twips along.
constexpr int32_t kMeterWidth = 3630;

// Turns a rate per hour into a total per interval (Minute .. Year).
constexpr std::array<double, kHistoryIntervals> kHoursPerInterval = {1.0 / 60, 1,   24,
                                                                     168,      720, 8760};
// Same order as kHoursPerInterval, since one index reads both: 2 gives 24 hours and "per Day". A
// month counts as 30 days (720 hours) and a year as 365 (8760).
const std::array<QString, kHistoryIntervals> kIntervalWords = {
    QStringLiteral("per Minute"), QStringLiteral("per Hour"),  QStringLiteral("per Day"),
    QStringLiteral("per Week"),   QStringLiteral("per Month"), QStringLiteral("per Year")};

using platform::Place;
using platform::Px;

// A width of 0 or less means the label has no fixed box: it is moved to its place and takes the
// size of its text, and the height is ignored. lblMin is made that way.
platform::FittedLabel* NewFittedLabel(QWidget* page, const char* name, const char* text,
                                      double points, int32_t left, int32_t top, int32_t width,
                                      int32_t height, Qt::Alignment alignment) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    auto* label = new platform::FittedLabel(QString::fromLatin1(text), font, page);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment);
    if (width > 0) {
        Place(label, left, top, width, height);
    } else {
        label->move(Px(left), Px(top));
        label->adjustSize();
    }
    return label;
}

platform::ElasticPanel* NewPicture(QWidget* page, const char* name,
                                   std::shared_ptr<const platform::Picture> picture, int32_t left,
                                   int32_t top, int32_t width, int32_t height) {
    auto* panel = new platform::ElasticPanel(page);
    panel->setObjectName(QString::fromLatin1(name));
    panel->SetPicture(std::move(picture));
    Place(panel, left, top, width, height);
    return panel;
}

}  // namespace

CurrentConditions CurrentConditionsFor(const clsKillAWatt& meter, DisplayUnit unit,
                                       int32_t interval, double mils, double co2PerKWh) {
    CurrentConditions page;
    // at() throws std::out_of_range for an interval outside 0 to 5; a negative one becomes a huge
    // size_t and fails the same way. The line runs for DisplayUnit::Power too, so the interval
    // must be valid whatever the unit.
    const double hours = kHoursPerInterval.at(static_cast<size_t>(interval));
    // NoValue is a marker, not an amount. The rates below test for it before they multiply, or it
    // would come out as a number that looks real.
    const double average = meter.IsReceiving() ? meter.AverageDemand(60) : NoValue;
    if (meter.IsReceiving()) {
        // Right after a reset of the data the meter still receives but has no average yet:
        // the rates then read as when nothing is received.
        const bool rated = average != NoValue;
        switch (unit) {
            case DisplayUnit::Power:
                page.CurrentValue = FormatPower(meter.Watts(), -1, true);
                break;
            case DisplayUnit::Energy:
                // An average of 100 W over a day gives 100 x 24 = 2400 Wh.
                page.CurrentValue = FormatEnergy(rated ? average * hours : NoValue, -1, true);
                break;
            case DisplayUnit::Cost:
                // Watts x price per kWh / 1000 is the cost of one hour: 100 W at 0.12 costs 0.012
                // an hour and 0.288 a day. Without an average the amount is 0, the same as when
                // nothing is received.
                page.CurrentValue = FormatCurrencyAuto(rated ? average * mils / 1000 * hours : 0);
                break;
            case DisplayUnit::CO2:
                page.CurrentValue =
                    FormatNumberAuto(
                        rated ? average * co2PerKWh / 1000 * hours : NoValue, -1,
                        modFormatting::TriState::UseDefault, modFormatting::TriState::UseDefault,
                        modFormatting::TriState::UseDefault, NoValue, QStringLiteral("---")) +
                    QStringLiteral(" lbs");
                break;
        }
        page.AlarmShown = meter.AlarmTripped();
        page.CurrentVolts = FormatNumberAuto(meter.Volts(), 1) + QStringLiteral(" Volts");
        page.CurrentAmps = FormatNumberAuto(meter.Amps(), 1) + QStringLiteral(" Amps");
        page.Max = FormatPower(meter.Peak(SinceReset), -1, true);
        const double load = meter.LoadFactor(0);
        if (load != NoValue) {
            // Clamped as a double: a load factor far above 1 must not overflow a float.
            const double along = modNumeric::ClampDouble(load * kMeterWidth, 0, kMeterWidth);
            // The 60 twips taken off are about half the marker's width of 135, so its middle
            // rather than its edge points at the load. A load factor of 0.5 gives 300 + 1815 =
            // 2115; the whole range is 300 to 3930.
            page.IndicatorLeft = static_cast<float>(kMeterLeft - 60) + static_cast<float>(along);
        }
        // Max has to be set before this line, which dereferences it.
        page.MeterToolTip = QStringLiteral("Peak: ") + *page.Max +
                            QStringLiteral(" Load Factor: ") +
                            modFormatting::FormatPercentAuto(load);
    } else {
        switch (unit) {
            case DisplayUnit::Power:
                page.CurrentValue = QStringLiteral("--- W");
                break;
            case DisplayUnit::Energy:
                page.CurrentValue = QStringLiteral("--- Wh");
                break;
            case DisplayUnit::Cost:
                page.CurrentValue = FormatCurrencyAuto(0);
                break;
            case DisplayUnit::CO2:
                page.CurrentValue = QStringLiteral("--- lbs");
                break;
        }
        page.CurrentVolts = QStringLiteral("--- Volts");
        page.CurrentAmps = QStringLiteral("--- Amps");
    }
    // A power reading belongs to a moment, so its line names the time of the sample; the other
    // units are rates and name their interval.
    page.CurrentInterval =
        unit == DisplayUnit::Power
            ? QStringLiteral("Sampled @ ") +
                  modFormatting::FormatDateTimeText(meter.Timestamp(), modFormatting::LongTime)
            : kIntervalWords.at(static_cast<size_t>(interval));
    return page;
}

CurrentConditionsPage::CurrentConditionsPage(QWidget* page) {
    // The pictures must be in the list before the ListImages calls below ask for them.
    MainWindowImages::FillPagePictures(pictures_);
    lblCurrentValue = NewFittedLabel(page, "lblCurrentValue", "$ ---", 27.75, 660, 600, 3015, 735,
                                     Qt::AlignCenter);
    lblCurrentInterval = NewFittedLabel(page, "lblCurrentInterval", "per minute", 12, 660, 1320,
                                        3015, 315, Qt::AlignCenter);
    lblCurrentVolts = NewFittedLabel(page, "lblCurrentVolts", "--- Volts", 9.75, 300, 1740, 1815,
                                     255, Qt::AlignCenter);
    lblCurrentAmps = NewFittedLabel(page, "lblCurrentAmps", "--- Amps", 9.75, 2220, 1740, 1815, 255,
                                    Qt::AlignCenter);
    picAlarm = NewPicture(page, "picAlarm", pictures_.ListImages(QStringLiteral("ALARM")), 60, 720,
                          495, 495);
    picMeter = NewPicture(page, "picMeter", pictures_.ListImages(QStringLiteral("METER")),
                          kMeterLeft, 2220, kMeterWidth, 180);
    picIndicator =
        NewPicture(page, "picIndicator", pictures_.ListImages(QStringLiteral("INDICATOR")),
                   kMeterLeft - 60, 2130, 135, 75);
    lblMin = NewFittedLabel(page, "lblMin", "0 W", 6.75, 60, 2415, 0, 0, Qt::AlignLeft);
    lblMax = NewFittedLabel(page, "lblMax", "--- W", 6.75, 3600, 2415, 840, 180, Qt::AlignLeft);
    // Both stay hidden until the first update knows whether there is an alarm or a load factor to
    // show.
    picAlarm->hide();
    picIndicator->hide();
}

void CurrentConditionsPage::UpdateCurrentConditions(const clsKillAWatt* meter, DisplayUnit unit,
                                                    int32_t interval) {
    if (!meter) return;
    const CurrentConditions page =
        CurrentConditionsFor(*meter, unit, interval, Settings.Mils, Settings.CO2perKWh);
    lblCurrentValue->SetText(page.CurrentValue);
    lblCurrentInterval->SetText(page.CurrentInterval);
    lblCurrentVolts->SetText(page.CurrentVolts);
    lblCurrentAmps->SetText(page.CurrentAmps);
    // Without a new peak the label keeps the last one it showed.
    if (page.Max) lblMax->SetText(*page.Max);
    picAlarm->setVisible(page.AlarmShown);
    // Set only when they change: the page is rewritten every second with mostly the same marks.
    if (page.IndicatorLeft && Px(*page.IndicatorLeft) != picIndicator->x())
        picIndicator->move(Px(*page.IndicatorLeft), picIndicator->y());
    // Comes after the move, so that a marker shown again doesn't appear at its old place first.
    picIndicator->setVisible(page.IndicatorLeft.has_value());
    if (picMeter->toolTip() != page.MeterToolTip) picMeter->setToolTip(page.MeterToolTip);
}
