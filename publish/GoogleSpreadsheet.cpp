/*
 * Adds one row of meter readings to a Google spreadsheet. A post needs a sign-in token and the
 * address of the worksheet's list feed; the token is kept in GoogleAuthToken and the addresses in
 * Settings, so later posts go straight to the row while both hold. Otherwise PostToGoogleDocs
 * signs in first, as the feed requests carry the token, and then follows the links from the
 * document list to the worksheet. Failures are thrown as ProgramError out of the lambda given to
 * PostRoad.
 */
#include "GoogleSpreadsheet.h"

#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/App.h"
#include "platform/LineBreak.h"
#include "platform/ProgramError.h"
#include "publish/ClientLogin.h"
#include "publish/HttpChannel.h"
#include "publish/LoginPrompt.h"
#include "publish/PostRoad.h"
#include "publish/PublishHost.h"
#include "publish/RequestText.h"
#include "support/ServiceHosts.h"
#include "support/modFormatting.h"
#include "support/modString.h"

#include <QStringList>

namespace {

using platform::kCrLf;
const QString kAtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");
const QString kGsxNamespace =
    QStringLiteral("http://schemas.google.com/spreadsheets/2006/extended");
const QString kFormContent = QStringLiteral("Content-Type:application/x-www-form-urlencoded");

ProgramError GoogleError(int number, const QString& description) {
    return ProgramError(number, QStringLiteral("Google"), description);
}

// Made from the settings at the moment of the call. FindLink and CheckFeed get the error
// ready-made and throw it only when they have no usable address.
ProgramError DocumentMissing() {
    return GoogleError(
        PublishError::DocumentNotFound,
        QStringLiteral("Google: The document '%1' could not be found").arg(Settings.GoogleDocName));
}

ProgramError WorksheetMissing() {
    return GoogleError(
        PublishError::WorksheetNotFound,
        QStringLiteral("Google: The worksheet '%1' does not exist in the document '%2'.")
            .arg(Settings.GoogleWorksheetName, Settings.GoogleDocName));
}

// The address of the Link element that follows the first occurrence of Title within the same
// entry of a feed; empty when there is none (or no title to look for).
QString LinkAfter(const QString& feed, const QString& title, const QString& link) {
    // An empty title would be found at position 0 and so pick the first entry that comes along.
    if (title.isEmpty()) return {};
    const qsizetype at = feed.indexOf(title);
    if (at < 0) return {};
    const qsizetype end = feed.indexOf(QStringLiteral("</entry>"), at);
    const qsizetype found = feed.indexOf(link, at);
    // The link must stand before the end of the title's own entry. With the title at 500, the
    // entry's end at 900 and the next link at 1200, that link belongs to another entry and the
    // result is empty.
    if (found < 0 || end < 0 || found > end) return {};
    return modString::ExtractBetween(feed, QStringLiteral("href='"), QStringLiteral("'"), false,
                                     static_cast<int32_t>(found + 1));
}

// Requests to the feed addresses carry the token, so addresses read from a feed or from the
// settings have to pass this test for the spreadsheets host first.
bool IsSpreadsheetsAddress(const QString& address) {
    return RequestText::IsServiceAddress(address, ServiceHosts::Current().GoogleSpreadsheets);
}

}  // namespace

GoogleSpreadsheet::GoogleSpreadsheet(PublishHost& host, PostRoad& road, HttpChannel& channel)
    : host_(host), road_(road), channel_(channel) {}

bool GoogleSpreadsheet::PostToGoogleDocs(double when, bool useAverage, bool silent) {
    const PostWording wording{QStringLiteral("Google Docs: Updated "), QStringLiteral(" >> "), {}};
    return road_.Run(channel_, wording, when, silent, [&] {
        if (GoogleAuthToken.isEmpty()) GoogleClientLogin(silent);
        // Either address missing makes FindGoogleFeeds look up both. The second test matters when
        // only the list feed is empty, as after CheckFeed has cleared it.
        if (Settings.GoogleWorksheetsFeed.isEmpty()) FindGoogleFeeds();
        if (Settings.GoogleListFeed.isEmpty()) FindGoogleFeeds();
        CheckFeed(Settings.GoogleListFeed, WorksheetMissing());
        channel_.Send(
            Settings.GoogleListFeed, QStringLiteral("POST"),
            BuildRowEntry(when, host_.KillAWatts(), useAverage),
            AuthorizationHeader() + kCrLf + QStringLiteral("Content-Type: application/atom+xml"),
            QStringLiteral("Posting data..."));
        // Token and addresses are all dropped, since the answer does not tell which of them went
        // stale; the next post signs in and looks everything up again. An error thrown by Send
        // itself skips this and leaves them in place.
        if (!channel_.Response.contains(QStringLiteral("<updated>"))) {
            GoogleAuthToken.clear();
            Settings.GoogleWorksheetsFeed.clear();
            Settings.GoogleListFeed.clear();
            throw GoogleError(PublishError::BadResponse, QStringLiteral("Invalid response"));
        }
        return true;
    });
}

// Returns true or throws; there is no false result. The loop ends with a token, with a prompt that
// was not confirmed, or with an answer that holds neither a token nor BadAuthentication.
bool GoogleSpreadsheet::GoogleClientLogin(bool silent) {
    const auto rejected = [] {
        return GoogleError(PublishError::BadCredentials,
                           QStringLiteral("Bad username or password"));
    };
    if ((Settings.GoogleUsername.isEmpty() || Settings.GooglePassword.isEmpty()) &&
        PromptGoogleLogin(silent) != LoginPrompt::Confirmed)
        throw rejected();
    for (;;) {
        // Repeated on every pass, because the password may be another one after the prompt.
        road_.Secrets().Remember(Settings.GooglePassword);
        channel_.Send(ClientLogin::Url(), QStringLiteral("POST"),
                      ClientLogin::Body(Settings.GoogleUsername, Settings.GooglePassword,
                                        ApplicationIdentifier(), QStringLiteral("wise")),
                      QString::fromUtf16(ClientLogin::kHeaders),
                      QStringLiteral("Authenticating..."));
        if (channel_.Response.contains(QStringLiteral("BadAuthentication"))) {
            // A confirmed prompt leads to another attempt, with the username and password read
            // from the settings again.
            if (PromptGoogleLogin(silent) != LoginPrompt::Confirmed) throw rejected();
            continue;
        }
        const QString token = ClientLogin::Token(channel_.Response);
        if (token.isEmpty())
            throw GoogleError(PublishError::BadResponse, QStringLiteral("Invalid response"));
        road_.Secrets().Remember(token);
        GoogleAuthToken = token;
        return true;
    }
}

// The order is fixed, as each lookup reads the feed found just before it: the document list gives
// the worksheets feed of GoogleDocName, and that feed gives the list feed of GoogleWorksheetName.
void GoogleSpreadsheet::FindGoogleFeeds() {
    Settings.GoogleSpreadsheetsFeed = ServiceHosts::Current().GoogleSpreadsheets +
                                      QStringLiteral("/feeds/spreadsheets/private/full");
    Settings.GoogleWorksheetsFeed =
        FindLink(Settings.GoogleSpreadsheetsFeed, QStringLiteral("Opening document..."),
                 Settings.GoogleDocName, QStringLiteral("worksheetsfeed"), DocumentMissing());
    Settings.GoogleListFeed =
        FindLink(Settings.GoogleWorksheetsFeed, QStringLiteral("Opening worksheet..."),
                 Settings.GoogleWorksheetName, QStringLiteral("listfeed"), WorksheetMissing());
}

int32_t GoogleSpreadsheet::PromptGoogleLogin(bool silent) {
    return LoginPrompt::PromptLogin(host_.MainWindow(), QStringLiteral("Google Login"),
                                    Settings.GoogleUsername, Settings.GooglePassword, silent);
}

QString GoogleSpreadsheet::BuildRowEntry(double when,
                                         const std::vector<std::shared_ptr<clsKillAWatt>>& meters,
                                         bool useAverage) {
    using RequestText::XmlText;
    QStringList lines{QStringLiteral("<entry xmlns='%1'>").arg(kAtomNamespace),
                      QStringLiteral("  <gsx:timestamp xmlns:gsx='%1'>%2</gsx:timestamp>")
                          .arg(kGsxNamespace, XmlText(modFormatting::FormatDateTimeText(when)))};
    for (const auto& meter : meters) {
        const QString column = ColumnName(meter->Name());
        const double watts =
            useAverage ? meter->AverageDemand(Settings.GoogleInterval) : meter->Watts();
        // The marker %1 stands in both the opening and the closing tag, and one arg call fills all
        // three, so a percent sign in a value is not taken for a marker. The column needs no
        // XmlText, as ColumnName leaves only letters, digits, hyphens and dots.
        lines << QStringLiteral("  <gsx:%1 xmlns:gsx='%2'>%3</gsx:%1>")
                     .arg(column, kGsxNamespace,
                          XmlText(modFormatting::FormatNumberAutoInvariant(watts)));
    }
    lines << QStringLiteral("</entry>");
    return lines.join(kCrLf);
}

// The result serves as an XML element name, which may not start with a digit, a hyphen or a dot;
// such names get an m in front. Fridge #2 becomes fridge2, 2nd Floor becomes m2ndfloor, and a name
// with nothing usable becomes m.
QString GoogleSpreadsheet::ColumnName(const QString& meterName) {
    QString column;
    for (const QChar c : meterName.toLower()) {
        if (c.isLetter() || c.isDigit() || c == u'-' || c == u'.') column += c;
    }
    if (column.isEmpty() || column[0].isDigit() || column[0] == u'-' || column[0] == u'.')
        column.prepend(u'm');
    return column;
}

QString GoogleSpreadsheet::ApplicationIdentifier() {
    return QStringLiteral("Brackwen-Pellucor-%1.%2.%3")
        .arg(platform::App::Major())
        .arg(platform::App::Minor())
        .arg(platform::App::Revision());
}

// Needs GoogleAuthToken to be set, which is why the sign-in comes before any feed request.
QString GoogleSpreadsheet::AuthorizationHeader() const {
    return QStringLiteral("Authorization: GoogleLogin auth=") + GoogleAuthToken;
}

// Fetches Feed and returns the address of Link in the entry that holds Title. Missing is thrown
// both for an entry that is not there and for an address outside the spreadsheets host.
QString GoogleSpreadsheet::FindLink(const QString& feed, const QString& activity,
                                    const QString& title, const QString& link,
                                    const ProgramError& missing) {
    channel_.Send(feed, QStringLiteral("GET"), QString(),
                  AuthorizationHeader() + kCrLf + kFormContent, activity);
    const QString address = LinkAfter(channel_.Response, title, link);
    if (!IsSpreadsheetsAddress(address)) throw missing;
    return address;
}

void GoogleSpreadsheet::CheckFeed(QString& feed, const ProgramError& missing) {
    if (IsSpreadsheetsAddress(feed)) return;
    // Feed refers to the setting itself, so clearing it makes the next post look the address up
    // anew instead of failing on the same one.
    feed.clear();
    throw missing;
}
