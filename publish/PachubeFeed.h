#pragma once

#include <QString>

#include <memory>
#include <vector>

class HttpChannel;
class PostRoad;
class PublishHost;
class clsKillAWatt;

// The user's Pachube feed: one EEML 0.5 document with a data stream per meter (its power in
// watts, tagged "demand", its XBee address as the stream's id), put whole to the feed's
// address with the API key in the query.
class PachubeFeed {
public:
    PachubeFeed(PublishHost& host, PostRoad& road, HttpChannel& channel);

    // Each meter's average power over PachubeInterval seconds (UseAverage) or its last reading.
    // True when the feed answered the update with its one blank; When is the time the status
    // bar names, Silent says how a failure is shown.
    bool PostToPachube(double when, bool useAverage, bool silent);

    // The document, every line ended by CR LF. A meter without a value has no data stream;
    // values have "." and up to 15 significant digits in every locale.
    static QString BuildEEML(const std::vector<std::shared_ptr<clsKillAWatt>>& meters,
                             bool useAverage);
    // The feed's address as the user typed it, then "?key=" (or "&key=" after a query of its
    // own) and the key percent-encoded.
    static QString FeedAddress(const QString& feed, const QString& key);

private:
    PublishHost& host_;
    PostRoad& road_;
    HttpChannel& channel_;
};
