#pragma once

#include <QString>

#include <optional>

class HttpChannel;
class PostRoad;
class PublishHost;

// One duration measurement for Google PowerMeter: the energy the Total used during the last
// PowerMeterInterval seconds, in kWh, with the interval's start and end in UTC, posted to the
// feed that the pasted authentication text names, with its AuthSub token.
class GooglePowerMeter {
public:
    GooglePowerMeter(PublishHost& host, PostRoad& road, HttpChannel& channel);

    // When is the local end of the interval; UseAverage is not used (the Total's average over
    // the interval is always sent). True when the measurement was accepted. An unusable
    // authentication text, or a Total without a value over the interval, sends nothing.
    bool PostToPowerMeter(double when, bool useAverage, bool silent);

    struct AuthInfo {
        QString Token;  // fit for a header line
        QString Path;   // the feed path with ".d1", percent-encoded, starting with "/"
    };
    // The token (between the first "token=" and the next "&", cut at a line break, without
    // blanks around it) and the path (after the first "path=", without blanks and line breaks
    // around it) of the pasted text; nothing when either is empty, the token still holds a
    // blank or a quote, or the path does not start with "/".
    static std::optional<AuthInfo> ParseAuthInfo(const QString& text);
    // The measurement entry, every line ended by CR LF.
    static QString BuildMeasurementEntry(double startUtc, double endUtc, double kwh);
    // "2010-03-05T16:00:00.000Z".
    static QString UtcText(double utc);

private:
    PublishHost& host_;
    PostRoad& road_;
    HttpChannel& channel_;
};
