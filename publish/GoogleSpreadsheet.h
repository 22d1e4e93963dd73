#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class HttpChannel;
class PostRoad;
class ProgramError;
class PublishHost;
class clsKillAWatt;

// A row of the time and one power value per meter, added to a worksheet of one of the user's
// Google Docs spreadsheets: signed in with ClientLogin (asking for the account when needed),
// the worksheet's list feed found through the spreadsheets and worksheets feeds. The token
// lasts for the run; the feed addresses are settings and last across runs.
class GoogleSpreadsheet {
public:
    GoogleSpreadsheet(PublishHost& host, PostRoad& road, HttpChannel& channel);

    // Each meter's average power over GoogleInterval seconds (UseAverage) or its last
    // reading. True when the row was added. A row the server does not take empties the token
    // and both feeds, so that the next post signs in and looks them up afresh.
    bool PostToGoogleDocs(double when, bool useAverage, bool silent);
    // Signs in and stores the token; a prompt (unless Silent) when the account is missing or
    // rejected, again as long as the user gives a new one. Raises every failure.
    bool GoogleClientLogin(bool silent);
    // Looks up the worksheets feed of GoogleDocName and the list feed of GoogleWorksheetName
    // and stores them. Raises every failure.
    void FindGoogleFeeds();
    // The login prompt captioned "Google Login" over the Google settings: 1 when confirmed,
    // 2 when Silent or cancelled.
    int32_t PromptGoogleLogin(bool silent);

    // The row entry, its lines joined by CR LF, the last one without.
    static QString BuildRowEntry(double when,
                                 const std::vector<std::shared_ptr<clsKillAWatt>>& meters,
                                 bool useAverage);
    // A meter's column element: its name in lower case with only letters, digits, "-" and "."
    // kept, and an "m" before a name left empty or starting with a digit, "-" or ".", so that
    // the element is always well-formed.
    static QString ColumnName(const QString& meterName);
    // ClientLogin's source: the maker, the program and its version joined by hyphens.
    static QString ApplicationIdentifier();

    QString GoogleAuthToken;  // empty at the start of each run; never saved

private:
    QString AuthorizationHeader() const;
    // GETs Feed (showing Activity) and answers the address of Link in the entry of Title;
    // raises Missing when there is none, or none on the spreadsheets host over https.
    QString FindLink(const QString& feed, const QString& activity, const QString& title,
                     const QString& link, const ProgramError& missing);
    // A stored feed address that is no https address of the spreadsheets host is dropped and
    // raises Missing.
    static void CheckFeed(QString& feed, const ProgramError& missing);

    PublishHost& host_;
    PostRoad& road_;
    HttpChannel& channel_;
};
