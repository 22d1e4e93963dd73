#pragma once

#include <QString>

#include <memory>

class clsKillAWatt;

// The four online outputs as the scheduler, the menus and the alarm check run them, each
// answering whether its post succeeded and reporting its own outcome.
class OnlineServices {
public:
    virtual ~OnlineServices() = default;
    virtual bool PostToPachube(double when, bool useAverage, bool silent) = 0;
    virtual bool PostToGoogleDocs(double when, bool useAverage, bool silent) = 0;
    virtual bool PostToPowerMeter(double when, bool useAverage, bool silent) = 0;
    virtual bool PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& meter,
                               const QString& message, bool silent) = 0;
};
