#pragma once

#include "app/DisplayUnit.h"
#include "platform/ImageList.h"

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;
class clsKillAWatt;
namespace platform {
class ElasticPanel;
class FittedLabel;
}  // namespace platform

// Everything the Current Conditions page shows for one meter, as texts and marks.
struct CurrentConditions {
    QString CurrentValue;
    QString CurrentInterval;
    QString CurrentVolts;
    QString CurrentAmps;
    // The peak since the last reset; written only while the meter receives.
    std::optional<QString> Max;
    QString MeterToolTip;
    bool AlarmShown = false;
    // The marker's left edge in twips within the page; none hides it.
    std::optional<float> IndicatorLeft;
};

// The page's texts for a meter in a unit and interval, at a price (Mils, per kWh) and a CO2
// rate (lbs per kWh), in the user's regional settings.
CurrentConditions CurrentConditionsFor(const clsKillAWatt& meter, DisplayUnit unit,
                                       int32_t interval, double mils, double co2PerKWh);

// The first page of the main window: one large value in the chosen unit and interval, the
// voltage and current, the load-factor bar with its marker and the peak since the last reset,
// and the alarm picture. Its controls live on the page panel it is given.
class CurrentConditionsPage {
public:
    explicit CurrentConditionsPage(QWidget* page);

    // Rewrites the page from the meter; with no meter the page keeps what it shows.
    void UpdateCurrentConditions(const clsKillAWatt* meter, DisplayUnit unit, int32_t interval);

private:
    // The page's controls are the main window's own: it connects their events to its handlers.
    friend class frmMain;

    // Every text of the page shows whole in its designed place, in a smaller size when it must.
    platform::FittedLabel* lblCurrentValue;
    platform::FittedLabel* lblCurrentInterval;
    platform::FittedLabel* lblCurrentVolts;
    platform::FittedLabel* lblCurrentAmps;
    platform::ElasticPanel* picAlarm;
    platform::ElasticPanel* picMeter;
    platform::ElasticPanel* picIndicator;
    platform::FittedLabel* lblMin;
    platform::FittedLabel* lblMax;

    platform::ImageList pictures_;
};
