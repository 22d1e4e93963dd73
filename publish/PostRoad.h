#pragma once

#include <QString>

#include <functional>

class HttpChannel;
class ProgramError;
class PublishHost;

// The errors the posts raise.
namespace PublishError {
inline constexpr int BadCredentials = 50000;
inline constexpr int DocumentNotFound = 50001;
inline constexpr int WorksheetNotFound = 50002;
inline constexpr int BadResponse = 60000;
inline constexpr int BadSettings = 60001;
}  // namespace PublishError

// How a service words the outcome of its post.
struct PostWording {
    QString SuccessPrefix;                               // "Pachube: Updated "
    QString ResponseSeparator = QStringLiteral(" >> ");  // before the reply of a bad response
    // When set, every failure is this and the description alone ("Twitter: ").
    QString ErrorPrefix;
};

// The report helper the services share.
namespace PostReport {

// What a failed post logs: the source, ": " and the description, and after a bad response
// (60000) the separator and the reply as LoggableResponse gives it; or, with an ErrorPrefix,
// that prefix and the description.
QString FailureText(const PostWording& wording, const ProgramError& error, const QString& response);

// A reply as the error log may hold it: the values of Auth=, SID=, LSID=, token=, key= and
// Passwd= masked, then cut to 4096 characters.
QString LoggableResponse(const QString& response);

}  // namespace PostReport

// The road every post takes: the tick paused, the service's requests sent and tested, one
// report (the success text in the status bar, or the failure in the error log), the tick's
// timer given back the state it had.
class PostRoad {
public:
    explicit PostRoad(PublishHost& host);

    // Runs Service, which sends its requests on Channel and raises the program's errors for
    // what it finds wrong; it answers False when it ended without sending and without a word
    // to say (no report then). The result is True when the post succeeded.
    bool Run(const HttpChannel& channel, const PostWording& wording, double when, bool silent,
             const std::function<bool()>& service);

private:
    PublishHost& host_;
};
