/*
 * Forwards each online post to the object for its service and passes the result back unchanged.
 * The spreadsheet and PowerMeter are given the same Google channel, so a request of one made while
 * the other waits on it is refused. The host, road and channels are held by reference and must
 * outlive this object.
 */
#include "OnlineServiceClients.h"

OnlineServiceClients::OnlineServiceClients(PublishHost& host, PostRoad& road,
                                           HttpChannel& googleChannel, HttpChannel& pachubeChannel,
                                           HttpChannel& twitterChannel)
    : pachube(host, road, pachubeChannel),
      spreadsheet(host, road, googleChannel),
      powerMeter(host, road, googleChannel),
      twitter(host, road, twitterChannel) {}

bool OnlineServiceClients::PostToPachube(double when, bool useAverage, bool silent) {
    return pachube.PostToPachube(when, useAverage, silent);
}

bool OnlineServiceClients::PostToGoogleDocs(double when, bool useAverage, bool silent) {
    return spreadsheet.PostToGoogleDocs(when, useAverage, silent);
}

bool OnlineServiceClients::PostToPowerMeter(double when, bool useAverage, bool silent) {
    return powerMeter.PostToPowerMeter(when, useAverage, silent);
}

bool OnlineServiceClients::PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& meter,
                                         const QString& message, bool silent) {
    return twitter.PostToTwitter(when, meter, message, silent);
}
