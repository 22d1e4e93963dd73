/*
 * Posts one meter's figures as a Twitter status and judges the outcome by the text of the reply.
 * PostToTwitter hands its work to the PostRoad as a lambda: the lambda returns true once posted,
 * returns false when it gives up before sending, and throws a ProgramError on failure. Each
 * attempt reads the account from the shared Settings again, so what the login prompt stored there
 * is used by the next pass without being handed over.
 */
#include "TwitterStatus.h"

#include "app/PowerText.h"
#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/ProgramError.h"
#include "publish/HttpChannel.h"
#include "publish/LoginPrompt.h"
#include "publish/PostRoad.h"
#include "publish/PublishHost.h"
#include "publish/RequestText.h"
#include "publish/SecretMask.h"
#include "support/ServiceHosts.h"
#include "support/modFormatting.h"

namespace {

constexpr int32_t kAutoDigits = -1;

ProgramError TwitterError(int number, const QString& description) {
    return ProgramError(number, QStringLiteral("Twitter"), description);
}

// The account as the Basic scheme carries it; the mask learns the password and its base64
// text too.
QString BasicAuthorization(SecretMask& secrets) {
    // The two parts are joined by a colon, turned into UTF-8 and then encoded: "ab" and "cd" give
    // "ab:cd" and so "YWI6Y2Q=". The mask skips that two-character password as too short but still
    // remembers the eight-character credential.
    const QString account = Settings.TwitterUsername + u':' + Settings.TwitterPassword;
    const QString credential = QString::fromLatin1(account.toUtf8().toBase64());
    secrets.Remember(Settings.TwitterPassword);
    secrets.Remember(credential);
    return QStringLiteral("Authorization: Basic ") + credential;
}

}  // namespace

// Only references are kept, so the host, the road and the channel must outlive this object.
TwitterStatus::TwitterStatus(PublishHost& host, PostRoad& road, HttpChannel& channel)
    : host_(host), road_(road), channel_(channel) {}

bool TwitterStatus::PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& meter,
                                  const QString& message, bool silent) {
    const PostWording wording{QStringLiteral("Twitter: Status updated "), QStringLiteral(" >> "),
                              QStringLiteral("Twitter: ")};
    return road_.Run(channel_, wording, when, silent, [&] {
        if (!meter)
            throw TwitterError(ErrorNumber::ObjectNotSet,
                               QStringLiteral("There is no Kill-A-Watt to report on"));
        if ((Settings.TwitterUsername.isEmpty() || Settings.TwitterPassword.isEmpty()) &&
            PromptTwitterLogin(silent) != LoginPrompt::Confirmed)
            return false;
        // Left only by a return or a throw. With Silent set the prompt is never confirmed, so such
        // a post makes one attempt at most.
        for (;;) {
            channel_.Send(ServiceHosts::Current().Twitter + QStringLiteral("/statuses/update.xml"),
                          QStringLiteral("POST"),
                          QStringLiteral("status=") +
                              RequestText::FormEncode(ReplacePlaceholders(message, when, *meter)),
                          BasicAuthorization(road_.Secrets()) +
                              QStringLiteral("\r\nContent-Type: "
                                             "application/x-www-form-URLencoded"),
                          QString());
            // The body decides, not the HTTP status. A reply with neither this element nor the
            // word "authenticate" ends the loop as a failure instead of prompting.
            if (channel_.Response.contains(QStringLiteral("<created_at>"))) return true;
            if (!channel_.Response.contains(QStringLiteral("authenticate")))
                throw TwitterError(PublishError::BadSettings,
                                   QStringLiteral("Invalid or no response"));
            if (PromptTwitterLogin(silent) != LoginPrompt::Confirmed)
                throw TwitterError(PublishError::BadResponse,
                                   QStringLiteral("Bad username or password"));
        }
    });
}

int32_t TwitterStatus::PromptTwitterLogin(bool silent) {
    return LoginPrompt::PromptLogin(host_.MainWindow(), QStringLiteral("Twitter Login"),
                                    Settings.TwitterUsername, Settings.TwitterPassword, silent);
}

QString TwitterStatus::ReplacePlaceholders(const QString& message, double when,
                                           const clsKillAWatt& meter) {
    QString text = message;
    text.replace(QStringLiteral("%T"), modFormatting::FormatDateTimeText(when));
    text.replace(QStringLiteral("%W"), FormatPower(meter.Watts(), kAutoDigits, true));
    text.replace(QStringLiteral("%Y"), FormatEnergy(meter.Usage(Yesterday), kAutoDigits, true));
    text.replace(QStringLiteral("%D"), FormatEnergy(meter.Usage(Today), kAutoDigits, true));
    text.replace(QStringLiteral("%P"), FormatPower(meter.Peak(Today), kAutoDigits, true));
    // The name comes last so that its own text is not searched: "%N: %W" for a meter named "Lamp
    // %D" keeps the "%D" of the name.
    text.replace(QStringLiteral("%N"), meter.Name());
    return text;
}
