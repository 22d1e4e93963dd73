#pragma once

#include "publish/GooglePowerMeter.h"
#include "publish/GoogleSpreadsheet.h"
#include "publish/OnlineServices.h"
#include "publish/PachubeFeed.h"
#include "publish/TwitterStatus.h"

class HttpChannel;
class PostRoad;
class PublishHost;

// The online outputs as the services post them: Pachube on its channel, the spreadsheet and
// PowerMeter on Google's, Twitter on its own.
class OnlineServiceClients : public OnlineServices {
public:
    OnlineServiceClients(PublishHost& host, PostRoad& road, HttpChannel& googleChannel,
                         HttpChannel& pachubeChannel, HttpChannel& twitterChannel);

    bool PostToPachube(double when, bool useAverage, bool silent) override;
    bool PostToGoogleDocs(double when, bool useAverage, bool silent) override;
    bool PostToPowerMeter(double when, bool useAverage, bool silent) override;
    bool PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& meter,
                       const QString& message, bool silent) override;

    PachubeFeed pachube;
    GoogleSpreadsheet spreadsheet;  // its GoogleAuthToken is what the options dialog empties
    GooglePowerMeter powerMeter;
    TwitterStatus twitter;
};
