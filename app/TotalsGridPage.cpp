/*
 * Turns a meter's usage and peaks into the texts of a two-column grid, one row per accounting
 * period. Two free functions word the header and a single cell from their arguments alone, while
 * the page class builds the table once and later only rewrites texts in it. Price and CO2 rate
 * come from the global settings at each update, so a changed price shows at the next one.
 */
#include "app/TotalsGridPage.h"

#include "app/PowerText.h"
#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/OleDate.h"
#include "platform/Twips.h"
#include "support/NoValue.h"
#include "support/modDate.h"
#include "support/modFormatting.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

using modFormatting::FormatDateRelative;
using modFormatting::FormatDateTimeText;
using modFormatting::TriState;

// One header row and seven periods. Period p stands in row p + 1, so the row names and
// kUsagePeriods have to change together with this number.
constexpr int kRows = 8;

QTableWidgetItem* FixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setBackground(QColor(230, 230, 230));
    return item;
}

}  // namespace

QString TotalsHeaderText(DisplayUnit unit) {
    switch (unit) {
        case DisplayUnit::Power:
            return QStringLiteral("Peak Power Demand");
        case DisplayUnit::Energy:
            return QStringLiteral("Total Usage");
        case DisplayUnit::Cost:
            return QStringLiteral("Total Cost");
        case DisplayUnit::CO2:
            return QStringLiteral("Total Production");
    }
    return {};
}

QString TotalsCellText(const clsKillAWatt& meter, int32_t period, DisplayUnit unit, double mils,
                       double co2PerKWh, double today) {
    const double usage = meter.Usage(period);
    switch (unit) {
        case DisplayUnit::Energy:
            return FormatEnergy(usage, -1, true);
        case DisplayUnit::Cost:
            // A missing usage is passed on unscaled, because a scaled NoValue would no longer be
            // recognised and would print as an amount. Otherwise a usage of 12 at 85 mils gives 12
            // * 85 / 1000 = 1.02.
            return modFormatting::FormatCurrencyAuto(
                usage == NoValue ? NoValue : usage * mils / 1000, -1, TriState::UseDefault,
                TriState::UseDefault, TriState::UseDefault, NoValue, QStringLiteral("$ ---"));
        case DisplayUnit::CO2:
            return modFormatting::FormatNumberAuto(
                       usage == NoValue ? NoValue : usage * co2PerKWh / 1000, -1,
                       TriState::UseDefault, TriState::UseDefault, TriState::UseDefault, NoValue,
                       QStringLiteral("---")) +
                   QStringLiteral(" lbs");
        case DisplayUnit::Power:
            break;
    }
    const QString peak = FormatPower(meter.Peak(period), -1, true);
    const double when = meter.PeakTime(period);
    const QString at = QStringLiteral(" @ ") + FormatDateTimeText(when, modFormatting::LongTime);
    switch (period) {
        case Yesterday:
        case Today:
            return peak + at;
        // With today the 2nd, a peak on the 30th passes the test 30 > 2 and reads "last"; with
        // today the 15th, a peak on the 13th reads "on" with the short weekday pattern.
        case ThisWeek:
            // A later day of the month than today's lies in the previous month, where this
            // week began. A peak time of the date 0 is no peak at all and takes the short form.
            if (when != 0 && platform::Day(when) > platform::Day(today))
                return peak + QStringLiteral(" last ") +
                       FormatDateRelative(when, QStringLiteral("dddd"), 0, QString(), true) + at;
            return peak + QStringLiteral(" on ") +
                   FormatDateRelative(when, QStringLiteral("ddd"), 0, QString(), true) + at;
        // Beyond a week a weekday would not tell which one is meant, so the longer periods give
        // the date.
        default:
            return peak + QStringLiteral(" on ") +
                   FormatDateTimeText(when, modFormatting::ShortDate) + at;
    }
}

// The page widget owns the grid; this object holds a bare pointer and must not update it once the
// page is gone.
TotalsGridPage::TotalsGridPage(QWidget* page) {
    flxTotals = new QTableWidget(kRows, 2, page);
    flxTotals->setObjectName(QStringLiteral("flxTotals"));
    flxTotals->horizontalHeader()->hide();
    flxTotals->verticalHeader()->hide();
    flxTotals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flxTotals->setSelectionMode(QAbstractItemView::NoSelection);
    flxTotals->setFocusPolicy(Qt::NoFocus);
    flxTotals->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flxTotals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(7.5);
    flxTotals->setFont(font);
    flxTotals->setGeometry(platform::TwipsToPixels(60), platform::TwipsToPixels(435),
                           platform::TwipsToPixels(4380), platform::TwipsToPixels(2100));
    flxTotals->setItem(0, 0, FixedItem(QString()));
    flxTotals->setItem(0, 1, FixedItem(QStringLiteral("Peak Power Demand")));
    const QStringList names = {"Yesterday", "Today",   "This Week",  "This Month",
                               "This Year", "To Date", "Since Reset"};
    for (int r = 1; r < kRows; ++r) {
        flxTotals->setItem(r, 0, FixedItem(names[r - 1]));
        // Created empty here because UpdateTotalsGrid calls setText on the item without a null
        // test.
        auto* value = new QTableWidgetItem;
        value->setFlags(Qt::ItemIsEnabled);
        flxTotals->setItem(r, 1, value);
    }
    flxTotals->resizeColumnToContents(0);
    flxTotals->horizontalHeader()->setStretchLastSection(true);
    flxTotals->verticalHeader()->setMinimumSectionSize(1);
    // Needs the geometry set above. A height of 140 gives (140 - 2) / 8 = 17 pixels per row,
    // rounded down so that the rows fit without scroll bars.
    flxTotals->verticalHeader()->setDefaultSectionSize((flxTotals->height() - 2) / kRows);
}

void TotalsGridPage::UpdateTotalsGrid(const clsKillAWatt* meter, DisplayUnit unit) {
    // Returning before the header changes keeps header and values in the same unit.
    if (!meter) return;
    flxTotals->item(0, 1)->setText(TotalsHeaderText(unit));
    // Read once, so that all rows are judged against the same date even if midnight passes
    // meanwhile.
    const double today = modDate::GetToday();
    for (int32_t p = 0; p < kUsagePeriods; ++p)
        flxTotals->item(p + 1, 1)->setText(
            TotalsCellText(*meter, p, unit, Settings.Mils, Settings.CO2perKWh, today));
}
