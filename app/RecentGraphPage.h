#pragma once

#include "app/DisplayUnit.h"
#include "support/DoubleArray.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;
class clsKillAWatt;
namespace platform {
class Chart;
class ElasticPanel;
}  // namespace platform

// The X values of a history level (HistoryInterval) of a meter whose last sample is at
// Timestamp: consecutive whole numbers of the level's unit counted from 1980-01-01 00:00:00,
// the last one (the running slot) one unit after the unit that holds Timestamp.
std::vector<double> RecentXValues(double timestamp, int32_t interval);
// The Y values of the graph: demand, usage, or usage as cost or CO2.
DoubleArray RecentYValues(const clsKillAWatt& meter, DisplayUnit unit, int32_t interval,
                          double mils, double co2PerKWh);
// The line above the graph: the average (Power) or the total of the slots with data.
QString RecentHeaderText(DisplayUnit unit, const DoubleArray& values);
// The mouse-over text of a slot with value Y whose X value stands for the date-time SlotEnd.
QString RecentMouseOverText(DisplayUnit unit, int32_t interval, double y, double slotEnd);

// The second page of the main window: the chosen history level of a meter as a line, area or
// bar graph, the header line, the alarm bands and the mouse-over text of the nearest slot.
class RecentGraphPage {
public:
    explicit RecentGraphPage(QWidget* page);

    // Redraws the graph and the header from the meter; with no meter nothing changes.
    void UpdateRecentGraph(const clsKillAWatt* meter, DisplayUnit unit, int32_t interval);
    // The text for the status bar's "INFO" panel of a pointer at X, Y (twips within the graph),
    // empty away from any slot; nothing while a mouse button is pressed.
    std::optional<QString> chtRecent_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift,
                                               double x, double y, DisplayUnit unit,
                                               int32_t interval);
    // The page has gone out of sight: the marker goes, and the text of the mouse-over, which
    // names a slot no longer shown, is answered (empty when there is none) and forgotten.
    QString EndMouseOver();

private:
    // The page's controls are the main window's own: it connects their events to its handlers.
    friend class frmMain;

    void HideMarkers();

    platform::ElasticPanel* elaRecentHeader;
    platform::Chart* chtRecent;

    // The last text given for the status bar.
    QString mouseOverText_;
};
