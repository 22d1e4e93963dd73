/*
 * Works out the Total's energy over the last interval and posts it as an Atom entry.
 * PostToPowerMeter hands PostRoad a lambda that takes the settings apart with ParseAuthInfo,
 * computes the interval and its energy, and only then sends what BuildMeasurementEntry makes. Any
 * failure on the way leaves the lambda as an error, so whatever must be checked before sending has
 * to stand ahead of the Send call.
 */
#include "GooglePowerMeter.h"

#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/LineBreak.h"
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "publish/HttpChannel.h"
#include "publish/PostRoad.h"
#include "publish/PublishHost.h"
#include "support/NoValue.h"
#include "support/ServiceHosts.h"
#include "support/StoredText.h"
#include "support/modDate.h"
#include "support/modString.h"
#include "support/modTimeZone.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

using platform::kCrLf;

// The Total's energy over the interval in kWh: its watt-hours as text with up to 15
// significant digits, read back and divided by 1000.
double IntervalEnergy(const clsKillAWatt& total, int32_t seconds) {
    // AverageDemand gives watts. With 1200 W over 600 seconds, 600 / 3600.0 * 1200 is 200 Wh, and
    // the result 0.2 kWh. The divisor must stay a floating-point number, as 600 / 3600 in integers
    // would be 0. NoValue is passed on before it can enter the calculation.
    const double average = total.AverageDemand(seconds);
    if (average == NoValue) return NoValue;
    const double wh = seconds / 3600.0 * average;
    return StoredText::ParseNumber(StoredText::FormatNumber(wh), nullptr) / 1000;
}

}  // namespace

GooglePowerMeter::GooglePowerMeter(PublishHost& host, PostRoad& road, HttpChannel& channel)
    : host_(host), road_(road), channel_(channel) {}

bool GooglePowerMeter::PostToPowerMeter(double when, bool, bool silent) {
    const PostWording wording{
        QStringLiteral("Google PowerMeter: Updated "), QStringLiteral(" - "), {}};
    return road_.Run(channel_, wording, when, silent, [&] {
        // RaiseBadSettings must not return, because auth is dereferenced further down without
        // another test.
        const std::optional<AuthInfo> auth = ParseAuthInfo(Settings.PowerMeterAuthInfo);
        if (!auth)
            RaiseBadSettings(QStringLiteral("Invalid Google PowerMeter authentication info"));
        const int32_t interval = Settings.PowerMeterInterval;
        const double end = modTimeZone::LocalToUTC(when, modTimeZone::GetLocalTimeZone().get());
        // The start is counted back from the end in UTC, so a clock change inside the interval
        // does not alter its length.
        const double start = modDate::DateAddEx(QStringLiteral("s"), -interval, end);
        const double kwh = IntervalEnergy(*host_.TotalKillAWatt(), interval);
        if (kwh == NoValue)
            RaiseBadSettings(
                QStringLiteral("No measurement of the Total over the Google PowerMeter "
                               "interval"));
        road_.Secrets().Remember(auth->Token);
        channel_.Send(ServiceHosts::Current().GooglePowerMeter +
                          QStringLiteral("/powermeter/feeds") + auth->Path +
                          QStringLiteral("/durMeasurement"),
                      QStringLiteral("POST"), BuildMeasurementEntry(start, end, kwh),
                      QStringLiteral("Authorization: AuthSub token=\"%1\"").arg(auth->Token) +
                          kCrLf + QStringLiteral("Content-Type: application/atom+xml"),
                      QStringLiteral("Posting data..."));
        // An answer without this element counts as a refusal, even though the request itself went
        // through.
        if (!channel_.Response.contains(QStringLiteral("<updated>")))
            throw ProgramError(PublishError::BadResponse, QStringLiteral("Google"),
                               QStringLiteral("Error Returned"));
        return true;
    });
}

std::optional<GooglePowerMeter::AuthInfo> GooglePowerMeter::ParseAuthInfo(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    static const QRegularExpression unfit(QStringLiteral("[\\s\"'\\x00-\\x1f\\x7f]"));
    // The token ends at the first CR or LF even when the ampersand comes later, so text pasted
    // over several lines does not run into it.
    const QString token =
        modString::ExtractBetween(text, QStringLiteral("token="), QStringLiteral("&"))
            .section(lineBreak, 0, 0)
            .trimmed();
    const qsizetype at = text.indexOf(QStringLiteral("path="));
    const QString path = at < 0 ? QString() : modString::TrimCrLf(text.mid(at + 5)).trimmed();
    // The header line puts the token between double quotes, so a quote inside would end it early.
    if (token.isEmpty() || token.contains(unfit) || !path.startsWith(u'/')) return std::nullopt;
    // The slash is exempt from encoding to keep the path's parts apart: /user/1/a b becomes
    // /user/1/a%20b.d1.
    return AuthInfo{
        token, QString::fromLatin1(QUrl::toPercentEncoding(path + QStringLiteral(".d1"), "/"))};
}

// Kwh must be a real value; PostToPowerMeter has turned NoValue away before it calls this.
QString GooglePowerMeter::BuildMeasurementEntry(double startUtc, double endUtc, double kwh) {
    const QStringList lines{
        QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>"),
        QStringLiteral("<entry xmlns='http://www.w3.org/2005/Atom' "
                       "xmlns:meter='http://schemas.google.com/meter/2008'>"),
        QStringLiteral("  <meter:startTime meter:uncertainty='1.0'>%1</meter:startTime>")
            .arg(UtcText(startUtc)),
        QStringLiteral("  <meter:endTime meter:uncertainty='1.0'>%1</meter:endTime>")
            .arg(UtcText(endUtc)),
        QStringLiteral("  <meter:quantity meter:uncertainty='0.001' meter:unit='kW h'>%1"
                       "</meter:quantity>")
            .arg(StoredText::FormatNumber(kwh)),
        QStringLiteral("</entry>")};
    return lines.join(kCrLf) + kCrLf;
}

QString GooglePowerMeter::UtcText(double utc) {
    const platform::DateParts p = platform::SplitDate(utc);
    // Pads to two digits, so March gives 03. The fraction of a second is fixed text, not taken
    // from the date.
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1-%2-%3T%4:%5:%6.000Z")
        .arg(p.year, 4, 10, QLatin1Char('0'))
        .arg(two(p.month), two(p.day), two(p.hour), two(p.minute), two(p.second));
}
