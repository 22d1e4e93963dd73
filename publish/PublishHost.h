#pragma once

#include <QString>

#include <memory>
#include <vector>

class QTimer;
class QWidget;
class clsKillAWatt;

// What the scheduled outputs need of the main window that owns them.
class PublishHost {
public:
    virtual ~PublishHost() = default;
    // The meters in collection order (never the Total), held so that none is freed meanwhile.
    virtual std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const = 0;
    // The Total while two or more meters exist (or its tab is current), else the meter shown.
    virtual std::shared_ptr<clsKillAWatt> GetSelectedKillAWatt(bool preferTotal) const = 0;
    // The Total, fed whatever the number of meters.
    virtual const std::shared_ptr<clsKillAWatt>& TotalKillAWatt() const = 0;
    // The window the login prompts open over; none by default.
    virtual QWidget* MainWindow() { return nullptr; }
    // The one-second tick's timer: every output pauses it while it works.
    virtual QTimer& UpdateTimer() = 0;
    // The text of the status bar's "INFO" panel. The texts given here and to LogError may hold
    // what a server echoed of a request: the host shows and keeps them with the secrets masked
    // (the post road's SecretMask).
    virtual void SetStatusText(const QString& text) = 0;
    // A line of the error log stamped When (0: now); Silent shows the hint, else a message box.
    virtual void LogError(const QString& message, double& when, bool silent) = 0;
    // Set when the list of meters or the CSV file's path changed: the next line of the CSV
    // log starts with a header.
    virtual bool WriteCSVHeader() const = 0;
    virtual void SetWriteCSVHeader(bool wanted) = 0;
};
