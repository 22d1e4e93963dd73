/*
 * Turns one history level of a meter into a chart, a header line and mouse-over text. A redraw
 * takes X values, counted in whole units from a fixed time base, and Y values in the chosen unit,
 * and hands both to the chart. A mouse move picks a slot from the chart and turns its X value back
 * into a date. That round trip holds because the constructor gives the chart the same time base
 * the X values are counted from. Drawing and mouse-over text share one layout table, indexed by
 * the level.
 */
#include "app/RecentGraphPage.h"

#include "app/PowerText.h"
#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/Chart.h"
#include "platform/ElasticPanel.h"
#include "platform/OleDate.h"
#include "platform/Twips.h"
#include "support/NoValue.h"
#include "support/modArray.h"
#include "support/modFormatting.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

using modFormatting::FormatCurrencyAuto;
using modFormatting::FormatNumberAuto;
using modFormatting::TriState;
using platform::ChartAxis;
using platform::ChartType;
using platform::DateInterval;
using platform::TimeUnit;

// How each history level is drawn and named.
struct IntervalLayout {
    int points;
    DateInterval unit;  // of the X values
    TimeUnit axisUnit;
    const char* axisFormat;
    bool bars;
    const char* joiner;      // of the mouse-over text
    const char* timeFormat;  // of the slot's date-time there
};
// The row number is the interval value passed around, so the order of the rows must follow the
// history levels. The points of a row set how many X values are made and the length of the chart's
// series.
const std::array<IntervalLayout, kHistoryIntervals> kIntervals = {{
    {60, DateInterval::Second, TimeUnit::Seconds, "%I:%M:%S%p", false, " @ ", "h:mm:ss AMPM"},
    {60, DateInterval::Minute, TimeUnit::Minutes, "%I:%M%p", false, " for minute ending ",
     "h:mm AMPM"},
    {24, DateInterval::Hour, TimeUnit::Hours, "%I%p", false, " for hour ending ", "h AMPM"},
    {7, DateInterval::Day, TimeUnit::Days, "%a", true, " for ", "dddd"},
    {31, DateInterval::Day, TimeUnit::Days, "%d%b", true, " for ", "ddd mmm d, yyyy"},
    {12, DateInterval::Month, TimeUnit::Months, "%b%y", true, " for ", "mmmm yyyy"},
}};

// An interval outside the table throws std::out_of_range instead of reading past it; a negative
// one becomes a huge index in the cast and throws as well.
const IntervalLayout& Layout(int32_t interval) {
    return kIntervals.at(static_cast<size_t>(interval));
}

double TimeBase() {
    return platform::DateSerial(1980, 1, 1);
}

QString NumberWithDashes(double value) {
    return FormatNumberAuto(value, -1, TriState::UseDefault, TriState::UseDefault,
                            TriState::UseDefault, NoValue, QStringLiteral("---"));
}

}  // namespace

// The offset of points - 2 puts the unit that holds the timestamp on the last slot but one. With 7
// points the values run from d - 5 to d + 1; with 60 points, from d - 58 to d + 1.
std::vector<double> RecentXValues(double timestamp, int32_t interval) {
    const IntervalLayout& layout = Layout(interval);
    // Counted in 64 bits: seconds since 1980 leave 32 bits in 2048, and before 1980 at once.
    const int64_t d = platform::DateDiff(layout.unit, TimeBase(), timestamp);
    std::vector<double> x(static_cast<size_t>(layout.points));
    for (int i = 0; i < layout.points; ++i)
        x[static_cast<size_t>(i)] = static_cast<double>(d - (layout.points - 2) + i);
    return x;
}

// Cost and CO2 have no history of their own: they are the usage in Wh times a rate per kWh, hence
// the division by 1000. At 0.106 per kWh a slot of 500 Wh costs 500 * 0.000106 = 0.053. A change
// of rate therefore reprices the whole graph at the next redraw.
DoubleArray RecentYValues(const clsKillAWatt& meter, DisplayUnit unit, int32_t interval,
                          double mils, double co2PerKWh) {
    switch (unit) {
        case DisplayUnit::Power:
            return meter.DemandRecent(interval);
        case DisplayUnit::Energy:
            return meter.UsageRecent(interval);
        case DisplayUnit::Cost:
            return modArray::ArrayScale(meter.UsageRecent(interval), mils / 1000);
        case DisplayUnit::CO2:
            return modArray::ArrayScale(meter.UsageRecent(interval), co2PerKWh / 1000);
    }
    return {};
}

// Power is averaged because it is a rate, and adding up the watts of successive slots would mean
// nothing; the other units are amounts per slot and add up.
QString RecentHeaderText(DisplayUnit unit, const DoubleArray& values) {
    switch (unit) {
        case DisplayUnit::Power:
            return FormatPower(modArray::ArrayAverage(values), -1, false) +
                   QStringLiteral(" (average)");
        case DisplayUnit::Energy:
            return FormatEnergy(modArray::ArraySum(values), -1, false) + QStringLiteral(" (total)");
        case DisplayUnit::Cost:
            return FormatCurrencyAuto(modArray::ArraySum(values)) + QStringLiteral(" (total)");
        case DisplayUnit::CO2:
            return NumberWithDashes(modArray::ArraySum(values)) + QStringLiteral(" lbs (total)");
    }
    return {};
}

QString RecentMouseOverText(DisplayUnit unit, int32_t interval, double y, double slotEnd) {
    QString text;
    switch (unit) {
        case DisplayUnit::Power:
            text = FormatPower(y, -1, true);
            break;
        case DisplayUnit::Energy:
            text = FormatEnergy(y, -1, true);
            break;
        case DisplayUnit::Cost:
            text = FormatCurrencyAuto(y);
            break;
        case DisplayUnit::CO2:
            text = FormatNumberAuto(y) + QStringLiteral(" lbs");
            break;
    }
    if (interval != Minute)
        text += unit == DisplayUnit::Power ? QStringLiteral(" (avg.)") : QStringLiteral(" (total)");
    const IntervalLayout& layout = Layout(interval);
    // A day or a month slot stands at its end, the start of the next one: its name is that
    // of the unit before. Minutes and hours are named by their end ("ending").
    const double named = layout.bars ? platform::DateAdd(layout.unit, -1, slotEnd) : slotEnd;
    return text + QString::fromLatin1(layout.joiner) +
           modFormatting::FormatDateRelative(named, QString::fromLatin1(layout.timeFormat), 0,
                                             QString(), true);
}

// Both controls are created with the page as their parent and are not deleted here, so this object
// must not be used once the page is gone. The zones and markers added here are addressed by the
// same names in the later calls.
RecentGraphPage::RecentGraphPage(QWidget* page) {
    elaRecentHeader = new platform::ElasticPanel(page);
    elaRecentHeader->setObjectName(QStringLiteral("elaRecentHeader"));
    elaRecentHeader->setGeometry(0, platform::TwipsToPixels(375), platform::TwipsToPixels(4500),
                                 platform::TwipsToPixels(255));
    chtRecent = new platform::Chart(1, true, page);
    chtRecent->setObjectName(QStringLiteral("chtRecent"));
    chtRecent->setGeometry(0, platform::TwipsToPixels(630), platform::TwipsToPixels(4500),
                           platform::TwipsToPixels(1980));
    chtRecent->SetHoleValue(NoValue);
    chtRecent->SetTimeBase(TimeBase());
    chtRecent->AddAlarmZone(QStringLiteral("Lower"), QColor(230, 160, 0));
    chtRecent->AddAlarmZone(QStringLiteral("Upper"), QColor(220, 30, 30));
    chtRecent->AddMarker(QStringLiteral("X"), ChartAxis::X);
    chtRecent->AddMarker(QStringLiteral("Y"), ChartAxis::Y);
}

void RecentGraphPage::UpdateRecentGraph(const clsKillAWatt* meter, DisplayUnit unit,
                                        int32_t interval) {
    if (!meter) return;
    const IntervalLayout& layout = Layout(interval);
    // Lives to the end of the method, so that all the chart changes below fall within one batch.
    platform::ChartBatch batch(*chtRecent);
    // Values and header are computed before the first change to the chart, so an exception in them
    // leaves the old graph standing.
    const std::vector<double> x = RecentXValues(meter->Timestamp(), interval);
    const DoubleArray y = RecentYValues(*meter, unit, interval, Settings.Mils, Settings.CO2perKWh);
    const QString header = RecentHeaderText(unit, y);

    chtRecent->SetNumPoints(1, 1, layout.points);
    chtRecent->SetType(1, layout.bars                  ? ChartType::Bar
                          : unit == DisplayUnit::Power ? ChartType::Plot
                                                       : ChartType::Area);
    chtRecent->SetTimeUnit(layout.axisUnit);
    chtRecent->SetTimeFormat(QString::fromLatin1(layout.axisFormat));
    chtRecent->CopyYData(1, 1, y.Elements());
    // The X values must be in place before the axis limits are set, as lines and areas read those
    // limits back from the chart's data.
    chtRecent->CopyXData(1, 1, x);
    if (layout.bars) {
        // Limits fixed by an earlier line or area would otherwise stay and be applied to the bars.
        chtRecent->SetAxisMin(ChartAxis::X, std::nullopt);
        chtRecent->SetAxisMax(ChartAxis::X, std::nullopt);
    } else {
        // The line or area fills the width exactly.
        chtRecent->SetAxisMin(ChartAxis::X, chtRecent->DataMin(ChartAxis::X));
        chtRecent->SetAxisMax(ChartAxis::X, chtRecent->DataMax(ChartAxis::X));
    }
    // Indexed by the number of the unit, so the order must follow DisplayUnit; cost has no title.
    static const std::array<const char*, 4> titles = {"W", "Wh", "", "lbs"};
    // Costs per slot are small: 0.053 would read 0.1 with one decimal.
    chtRecent->SetAxisPrecision(ChartAxis::Y, unit == DisplayUnit::Cost ? 3 : 1);
    chtRecent->SetAxisTitle(ChartAxis::Y,
                            QString::fromLatin1(titles.at(static_cast<size_t>(unit))));
    elaRecentHeader->SetCaption(header);

    // The alarm limits are in watts and have no meaning on the scale of another unit. The zones
    // are still set on each redraw, so they follow the meter being drawn, and are only hidden when
    // they do not apply.
    const bool bands = unit == DisplayUnit::Power && meter->AlarmActive();
    chtRecent->SetAlarmZone(QStringLiteral("Lower"), -50000, meter->AlarmLowerLimit());
    chtRecent->SetAlarmZone(QStringLiteral("Upper"), meter->AlarmUpperLimit(), 50000);
    chtRecent->SetAlarmZoneShown(QStringLiteral("Lower"), bands);
    chtRecent->SetAlarmZoneShown(QStringLiteral("Upper"), bands);
}

std::optional<QString> RecentGraphPage::chtRecent_MouseMove(Qt::MouseButtons button,
                                                            Qt::KeyboardModifiers shift, double x,
                                                            double y, DisplayUnit unit,
                                                            int32_t interval) {
    Q_UNUSED(shift);
    // No value differs from an empty text: here the markers and the remembered text stay as they
    // are.
    if (button != Qt::NoButton) return std::nullopt;
    // Halves go to the even pixel, as the rounding of the classic runtime does.
    const QPoint pixel(static_cast<int>(std::nearbyint(x / platform::TwipsPerPixel)),
                       static_cast<int>(std::nearbyint(y / platform::TwipsPerPixel)));
    const platform::ChartPick pick = chtRecent->Pick(pixel, 1);
    // Cleared ahead of the early returns, so that EndMouseOver cannot later answer with the text
    // of a slot the pointer has left.
    mouseOverText_.clear();
    if (!pick.plotArea) {
        HideMarkers();
        return QString();
    }
    if (pick.series < 1 || pick.point < 1) return QString();
    const double xv = chtRecent->X(1, 1, pick.point);
    const double yv = chtRecent->Y(1, pick.series, pick.point);
    chtRecent->SetMarkerShown(QStringLiteral("X"), true);
    chtRecent->SetMarkerValue(QStringLiteral("X"), xv);
    // The chart converts with the base and the unit of the last redraw, so unit and interval must
    // be the ones drawn then; otherwise the text would name the slot wrongly.
    mouseOverText_ = RecentMouseOverText(unit, interval, yv, chtRecent->TimeAxisDate(xv));
    return mouseOverText_;
}

QString RecentGraphPage::EndMouseOver() {
    HideMarkers();
    // Hands the text over and empties the member in one step, so a second call answers an empty
    // text.
    return std::exchange(mouseOverText_, QString());
}

void RecentGraphPage::HideMarkers() {
    chtRecent->SetMarkerShown(QStringLiteral("X"), false);
    chtRecent->SetMarkerShown(QStringLiteral("Y"), false);
}
