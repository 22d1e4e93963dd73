#pragma once

#include <QString>

#include <memory>

class clsKillAWatt;

// The four online outputs as the scheduler and the menus run them, each answering whether its
// post succeeded. These are the outputs that post nothing: each answers False and sends
// nothing, and a service that posts takes its place by overriding its routine.
class OnlineServices {
public:
    virtual ~OnlineServices() = default;
    virtual bool PostToPachube(double when, bool useAverage, bool silent);
    virtual bool PostToGoogleDocs(double when, bool useAverage, bool silent);
    virtual bool PostToPowerMeter(double when, bool useAverage, bool silent);
    virtual bool PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& meter,
                               const QString& message, bool silent);
};
