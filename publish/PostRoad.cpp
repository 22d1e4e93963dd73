/*
 * Wraps a service's post in the timer pause, the handling of its errors and the single report of
 * its outcome.
 */
#include "PostRoad.h"

#include "platform/MessageBox.h"
#include "platform/ProgramError.h"
#include "publish/HttpChannel.h"
#include "publish/PublishHost.h"
#include "publish/TimerPause.h"
#include "support/modFormatting.h"

void RaiseBadSettings(const QString& description) {
    throw ProgramError(PublishError::BadSettings, platform::ProgramTitle(), description);
}

namespace PostReport {

QString FailureText(const PostWording& wording, const ProgramError& error,
                    const QString& response) {
    // The prefix wins even over BadResponse, so the reply is not logged then.
    if (!wording.ErrorPrefix.isEmpty()) return wording.ErrorPrefix + error.Description();
    QString text = error.Source() + QStringLiteral(": ") + error.Description();
    // A bad Pachube reply gives "Pachube: Error Returned >> " followed by that reply.
    if (error.Number() == PublishError::BadResponse) text += wording.ResponseSeparator + response;
    return text;
}

}  // namespace PostReport

PostRoad::PostRoad(PublishHost& host) : host_(host) {}

bool PostRoad::Run(const HttpChannel& channel, const PostWording& wording, double when, bool silent,
                   const std::function<bool()>& service) {
    // Declared outside the try, so the timer stays paused through the report and is given back on
    // every return or escaping exception.
    TimerPause pause(host_.UpdateTimer());
    try {
        if (!service()) return false;
    } catch (const ProgramError& error) {
        // LogError takes its time by reference and so needs a variable; 0 means now.
        double now = 0;
        host_.LogError(PostReport::FailureText(wording, error, channel.Response), now, silent);
        return false;
    }
    host_.SetStatusText(wording.SuccessPrefix + modFormatting::FormatDateTimeText(when));
    return true;
}
