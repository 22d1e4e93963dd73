#pragma once

#include "app/DisplayUnit.h"

#include <QString>

#include <cstdint>

class QTableWidget;
class QWidget;
class clsKillAWatt;

// The header of the value column in a unit.
QString TotalsHeaderText(DisplayUnit unit);
// The value cell of one period (UsagePeriod) in a unit, at a price (Mils, per kWh) and a CO2
// rate (lbs per kWh); Today is the date of today, which decides the form of This Week's peak.
QString TotalsCellText(const clsKillAWatt& meter, int32_t period, DisplayUnit unit, double mils,
                       double co2PerKWh, double today);

// The third page of the main window: a grid of the seven accounting periods with the peak
// demand and its time, or the energy, its cost or its CO2.
class TotalsGridPage {
public:
    explicit TotalsGridPage(QWidget* page);

    // Rewrites the value column from the meter; with no meter the grid keeps its texts.
    void UpdateTotalsGrid(const clsKillAWatt* meter, DisplayUnit unit);

private:
    QTableWidget* flxTotals;
};
