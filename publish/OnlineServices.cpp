/*
 * Gives the pure virtual posts bodies that answer False; a concrete class must still override
 * them, and only a qualified call reaches these.
 */
#include "OnlineServices.h"

bool OnlineServices::PostToPachube(double, bool, bool) {
    return false;
}

bool OnlineServices::PostToGoogleDocs(double, bool, bool) {
    return false;
}

bool OnlineServices::PostToPowerMeter(double, bool, bool) {
    return false;
}

bool OnlineServices::PostToTwitter(double, const std::shared_ptr<clsKillAWatt>&, const QString&,
                                   bool) {
    return false;
}
