#include "PostRoad.h"

#include "platform/ProgramError.h"
#include "publish/HttpChannel.h"
#include "publish/PublishHost.h"
#include "publish/TimerPause.h"
#include "support/modFormatting.h"

#include <QRegularExpression>

namespace PostReport {

namespace {

constexpr qsizetype kLoggedReply = 4096;

}  // namespace

QString FailureText(const PostWording& wording, const ProgramError& error,
                    const QString& response) {
    if (!wording.ErrorPrefix.isEmpty()) return wording.ErrorPrefix + error.Description();
    QString text = error.Source() + QStringLiteral(": ") + error.Description();
    if (error.Number() == PublishError::BadResponse)
        text += wording.ResponseSeparator + LoggableResponse(response);
    return text;
}

QString LoggableResponse(const QString& response) {
    // The login tokens a reply may carry, and whatever a server echoes of them.
    static const QRegularExpression secret(
        QStringLiteral("\\b(Auth|SID|LSID|token|key|Passwd)=[^&\\s\"'<]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = response;
    text.replace(secret, QStringLiteral("\\1=***"));
    if (text.size() > kLoggedReply) text = text.left(kLoggedReply) + QStringLiteral("...");
    return text;
}

}  // namespace PostReport

PostRoad::PostRoad(PublishHost& host) : host_(host) {}

bool PostRoad::Run(const HttpChannel& channel, const PostWording& wording, double when, bool silent,
                   const std::function<bool()>& service) {
    TimerPause pause(host_.UpdateTimer());
    try {
        if (!service()) return false;
    } catch (const ProgramError& error) {
        double now = 0;
        host_.LogError(PostReport::FailureText(wording, error, channel.Response), now, silent);
        return false;
    }
    host_.SetStatusText(wording.SuccessPrefix + modFormatting::FormatDateTimeText(when));
    return true;
}
