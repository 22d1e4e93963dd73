/*
 * Sends one request at a time through an HTTP control and keeps its outcome for the caller. Send
 * resets the record and waits in ExecuteAndWait; meanwhile the control's state signals reach
 * inet_StateChanged, which fills Response and ResponseCode at the end and writes progress to the
 * status bar. The record is meant to be read after Send has returned.
 */
#include "HttpChannel.h"

#include "platform/ProgramError.h"
#include "publish/PublishHost.h"

#include <QScopedValueRollback>

using namespace platform;

namespace {

// The progress texts, shown only while the request runs (none for the end or an unknown state).
QString ProgressText(int16_t state) {
    switch (state) {
        case icResolvingHost:
            return QStringLiteral("Resolving host...");
        case icHostResolved:
            return QStringLiteral("Host resolved");
        case icConnecting:
            return QStringLiteral("Connecting...");
        case icConnected:
            return QStringLiteral("Connected");
        case icRequesting:
            return QStringLiteral("Requesting...");
        case icRequestSent:
            return QStringLiteral("Request sent");
        case icResponseReceived:
            return QStringLiteral("Response received");
        case icDisconnecting:
            return QStringLiteral("Disconnecting...");
        case icDisconnected:
            return QStringLiteral("Disconnected");
        default:
            return {};
    }
}

}  // namespace

HttpChannel::HttpChannel(PublishHost& host, const QString& controlName, const QString& prefix)
    : host_(host), prefix_(prefix) {
    inet.setObjectName(controlName);
    connect(&inet, &InternetTransfer::StateChanged, this, &HttpChannel::inet_StateChanged);
}

void HttpChannel::Send(const QString& url, const QString& operation, const QString& data,
                       const QString& headers, const QString& activity) {
    // Refused before the record is touched, so a nested request cannot reset the waiting post's
    // Done or Activity.
    if (serving_)
        throw ProgramError(InetError::Executing, inet.objectName(),
                           QStringLiteral("Still executing last request"));
    // Rolls back on every exit, so an error raised by ExecuteAndWait does not leave the channel
    // refusing all later requests.
    const QScopedValueRollback<bool> serving(serving_, true);
    Done = false;
    Activity = activity;
    inet.ExecuteAndWait(url, operation, data, headers, WaitInput::Handled);
}

void HttpChannel::inet_StateChanged(int16_t state) {
    QString text;
    if (state == icError || state == icResponseCompleted) {
        Done = true;
        Response.clear();
        // The body is taken in pieces until an empty one marks its end; an empty body leaves
        // Response empty.
        for (;;) {
            const QString piece = inet.GetChunk(1024, icString).toString();
            if (piece.isEmpty()) break;
            Response += piece;
        }
        ResponseCode = inet.ResponseCode();
        text = inet.ResponseInfo();
    } else if (state == icReceivingResponse) {
        text = Activity.isEmpty() ? QStringLiteral("Receiving response...") : Activity;
    } else if (!Done) {
        // Once Done is set, late states such as icDisconnected no longer overwrite the text of the
        // outcome.
        text = ProgressText(state);
    }
    if (!text.isEmpty()) host_.SetStatusText(prefix_ + text);
}
