/*
 * Builds an EEML document from the meters' values and sends it with PUT to the configured feed.
 * PostToPachube runs its checks, the request and the test of the reply inside PostRoad's Run, so a
 * ProgramError thrown in the lambda becomes a logged failure and a False result. BuildEEML and
 * FeedAddress only produce the texts handed to the channel.
 */
#include "PachubeFeed.h"

#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/LineBreak.h"
#include "platform/ProgramError.h"
#include "publish/HttpChannel.h"
#include "publish/PostRoad.h"
#include "publish/PublishHost.h"
#include "support/NoValue.h"
#include "support/StoredText.h"

#include <QUrl>

namespace {

using platform::kCrLf;
const QString kEemlNamespace = QStringLiteral("http://www.eeml.org/xsd/005");

}  // namespace

PachubeFeed::PachubeFeed(PublishHost& host, PostRoad& road, HttpChannel& channel)
    : host_(host), road_(road), channel_(channel) {}

bool PachubeFeed::PostToPachube(double when, bool useAverage, bool silent) {
    const PostWording wording{QStringLiteral("Pachube: Updated "), QStringLiteral(" >> "), {}};
    return road_.Run(channel_, wording, when, silent, [&] {
        if (Settings.PachubeFeedURL.trimmed().isEmpty())
            RaiseBadSettings(QStringLiteral("Invalid Pachube feed"));
        if (Settings.PachubeAPIKey.trimmed().isEmpty())
            RaiseBadSettings(QStringLiteral("Invalid Pachube API Key"));
        // Must come before Send: the key travels in the address, and a server may echo it in a
        // reply that FailureText puts into the log message.
        road_.Secrets().Remember(Settings.PachubeAPIKey);
        channel_.Send(FeedAddress(Settings.PachubeFeedURL, Settings.PachubeAPIKey),
                      QStringLiteral("PUT"), BuildEEML(host_.KillAWatts(), useAverage),
                      QStringLiteral("Content-Type: application/atom+xml"),
                      QStringLiteral("Posting data..."));
        // Send has waited for the end, so the record belongs to this request. Anything but a
        // single blank with code 0, an empty reply included, counts as a failure.
        if (channel_.Response != u" " || channel_.ResponseCode != 0)
            throw ProgramError(PublishError::BadResponse, QStringLiteral("Pachube"),
                               QStringLiteral("Error Returned"));
        return true;
    });
}

QString PachubeFeed::BuildEEML(const std::vector<std::shared_ptr<clsKillAWatt>>& meters,
                               bool useAverage) {
    QStringList lines{
        QStringLiteral("<?xml version='1.0' encoding='UTF-8' ?> "),
        QStringLiteral("<eeml xmlns='%1' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                       "xsi:schemaLocation='%1 %1/005.xsd'>")
            .arg(kEemlNamespace),
        QStringLiteral("<environment>")};
    for (const auto& meter : meters) {
        const double watts =
            useAverage ? meter->AverageDemand(Settings.PachubeInterval) : meter->Watts();
        // Such a meter is left out, so NoValue never goes out as a reading; without any values the
        // environment element stays empty.
        if (watts == NoValue) continue;
        lines << QStringLiteral("<data id='%1'>").arg(meter->XBeeAddress())
              << QStringLiteral("<tag>demand</tag>")
              << QStringLiteral("<value minValue='0' maxValue='1500'>%1</value>")
                     .arg(StoredText::FormatNumber(watts))
              << QStringLiteral("<unit symbol='W' type='derivedSI'>Watts</unit>")
              << QStringLiteral("</data>");
    }
    lines << QStringLiteral("</environment>") << QStringLiteral("</eeml>");
    // join puts breaks only between the lines, so the last one gets its own here.
    return lines.join(kCrLf) + kCrLf;
}

QString PachubeFeed::FeedAddress(const QString& feed, const QString& key) {
    const QString separator =
        feed.contains(u'?') ? QStringLiteral("&key=") : QStringLiteral("?key=");
    // Encoding keeps characters such as "&" from ending the key early: a&b after a feed without a
    // query gives ?key=a%26b.
    return feed + separator + QString::fromLatin1(QUrl::toPercentEncoding(key));
}
