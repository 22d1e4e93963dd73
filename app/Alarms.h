#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class clsKillAWatt;

// The alarm check of the tick: every meter whose alarm has tripped and whose notice is due
// gets its notice interval restarted, the alarm sound, a notice when no other window of the
// program is open, and a tweet when the user asked for one.
class Alarms {
public:
    // The notice's link brings MainWindow back.
    explicit Alarms(QWidget* mainWindow);

    // Tweets an alarm (When, meter, message, silent). The alarm check calls it while
    // AlarmsToTwitter is set; the main window points it at the online services' Twitter post,
    // and while it is empty no alarm is tweeted.
    std::function<void(double, const std::shared_ptr<clsKillAWatt>&, const QString&, bool)>
        PostToTwitter;

    // Meters: the Total first when any meter exists, then the meters in tab order.
    void CheckAlarms(double when, const std::vector<std::shared_ptr<clsKillAWatt>>& meters);

private:
    QWidget* mainWindow_;
};
