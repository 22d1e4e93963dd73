#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class HttpChannel;
class PostRoad;
class PublishHost;
class clsKillAWatt;

// A status update on the user's Twitter account, made of a message template whose
// placeholders take one meter's figures. The account travels in an Authorization header over
// https, never in the address.
class TwitterStatus {
public:
    TwitterStatus(PublishHost& host, PostRoad& road, HttpChannel& channel);

    // True when the status was posted. Without an account and no prompt (Silent, or the user
    // cancelled) nothing is sent, logged or shown. A reply that asks to authenticate prompts
    // for the account and posts again, the message built afresh, as long as the user gives one.
    // A missing Meter is a logged failure.
    bool PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& meter,
                       const QString& message, bool silent);
    // The login prompt captioned "Twitter Login" over the Twitter settings: 1 when confirmed,
    // 2 when Silent or cancelled.
    int32_t PromptTwitterLogin(bool silent);

    // Message with "%T" (When), "%W" (the meter's power now), "%Y" and "%D" (its energy
    // yesterday and today), "%P" (today's peak) and "%N" (its name) replaced, in that order,
    // wherever they occur (case-sensitive); a replacement's own text is searched by the later
    // ones.
    static QString ReplacePlaceholders(const QString& message, double when,
                                       const clsKillAWatt& meter);

private:
    PublishHost& host_;
    PostRoad& road_;
    HttpChannel& channel_;
};
