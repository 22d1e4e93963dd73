#pragma once

#include "publish/SecretMask.h"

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

// Raises BadSettings in the program's name: the service's settings cannot make a post.
[[noreturn]] void RaiseBadSettings(const QString& description);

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
// (60000) the separator and the whole reply; or, with an ErrorPrefix, that prefix and the
// description. The host masks the secrets in it and cuts it to what its log keeps.
QString FailureText(const PostWording& wording, const ProgramError& error, const QString& response);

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

    // The secrets the posts carried, and the mask the host puts over every text it logs or
    // shows. A service remembers each password, token and key before it sends it.
    SecretMask& Secrets() { return secrets_; }

private:
    PublishHost& host_;
    SecretMask secrets_;
};
