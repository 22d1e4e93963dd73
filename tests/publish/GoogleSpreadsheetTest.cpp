// The spreadsheet rows: ClientLogin, the feed lookups and their cache, the row entry.

#include "ServicesFixture.h"

#include "support/NoValue.h"
#include "support/ServiceHosts.h"
#include "tests/fixtures/ScopedLocale.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Only the last of the three lines holds the token, so the reader has to find its line in the
// body. Lookup and Row expect T0KEN word for word in the Authorization header, so the three change
// together.
const QByteArray kLoginReply = "SID=s1d\nLSID=ls1d\nAuth=T0KEN\n";
// The updated element marks a row as taken. It comes with status 201 in ReplyToWholePost and with
// the default status elsewhere, and the post succeeds either way.
const QByteArray kRowReply = "<entry><id>r</id><updated>2024-03-05T10:15:00.000Z</updated></entry>";
// Serves twice: in the texts the requests are compared with, and as the namespace by which the
// last test counts the column elements.
const std::string kGsx = "http://schemas.google.com/spreadsheets/2006/extended";

// Each test queues replies on tls_ in the order a post asks for them: login, spreadsheets feed,
// worksheets feed, row. A post skips the steps whose result it already has, the token in
// GoogleAuthToken and the feed addresses in Settings. The replies queued therefore have to fit the
// state the test has set up, or a step reads the reply meant for another.
class GoogleSpreadsheetTest : public ServicesTest {
protected:
    GoogleSpreadsheetTest() {
        Settings.GoogleUsername = "bob@example.com";
        // The ampersand and the blank are there to be encoded: sent raw, the ampersand would end
        // the Passwd field in the login form.
        Settings.GooglePassword = "pa&ss word";
        // Of the two figures only the second reaches the row, where 100.5 is written as 100.50.
        host_.AddMeter("Fridge", 120, 100.5);
    }

    // Links have to name the scheme, host and port of tls_, or the post refuses them, so they are
    // built from the running server.
    QByteArray Address(const QString& path) const { return tls_.Url(path).toUtf8(); }

    // The user's spreadsheets: another document first, then the one the row goes to.
    QByteArray SpreadsheetsFeed(const QByteArray& link = {}) const {
        // A link passed in replaces only that of the pellucor entry. The text has to begin with
        // the six characters of the opening feed tag, because the test of the name inside another
        // text cuts them off with mid(6).
        return "<feed><title>Available Spreadsheets - bob@example.com</title>"
               "<entry><title type='text'>Budget</title><link rel='http://schemas.google.com/"
               "spreadsheets/2006#worksheetsfeed' type='application/atom+xml' href='" +
               Address("/feeds/worksheets/budget/private/full") +
               "'/></entry>"
               "<entry><title type='text'>pellucor</title><link rel='http://schemas.google.com/"
               "spreadsheets/2006#worksheetsfeed' type='application/atom+xml' href='" +
               (link.isEmpty() ? Address("/feeds/worksheets/key1/private/full") : link) +
               "'/></entry></feed>";
    }
    // Without a link the entry leads to the list feed of key1 and od6, the very path that Row
    // expects in the request line.
    QByteArray WorksheetsFeed(const QByteArray& link = {}) const {
        return "<feed><entry><title type='text'>Sheet1</title><link rel='http://"
               "schemas.google.com/spreadsheets/2006#listfeed' type='application/atom+xml' href='" +
               (link.isEmpty() ? Address("/feeds/list/key1/od6/private/full") : link) +
               "'/></entry></feed>";
    }
    // Fits only a post that has neither a token nor feeds. With a token at hand, the first lookup
    // would be answered with the login text.
    void ReplyToWholePost() {
        tls_.Reply(ScriptedReply().WithBody(kLoginReply))
            .Reply(ScriptedReply().WithBody(SpreadsheetsFeed()))
            .Reply(ScriptedReply().WithBody(WorksheetsFeed()))
            .Reply(ScriptedReply().WithStatus(201, "Created").WithBody(kRowReply));
    }
    // Silent by default, so that a rejected account is logged at once and no login prompt waits
    // for an answer.
    bool Post(bool silent = true) { return services_.PostToGoogleDocs(when_, true, silent); }
    // A post with the token known and a stored list feed that may not receive it: the worksheet
    // counts as missing, nothing is sent and the feed is forgotten.
    void ExpectStoredListFeedRefused(const QString& feed) {
        // With a token set there is no sign-in, so any request that did go out would be a lookup
        // or the row itself.
        spreadsheet().GoogleAuthToken = "T0KEN";
        Settings.GoogleListFeed = feed;
        EXPECT_FALSE(Post());
        EXPECT_THAT(host_.errors,
                    ElementsAre("Google: Google: The worksheet 'Sheet1' does not exist in "
                                "the document 'pellucor'."));
        // Counts from the start of the test, so this helper has to run before the test sends
        // anything.
        EXPECT_EQ(RequestCount(), 0u);
        // Emptying the setting is what lets a later post look the address up again instead of
        // failing on it for good.
        EXPECT_EQ(Settings.GoogleListFeed, "");
    }
    GoogleSpreadsheet& spreadsheet() { return services_.spreadsheet; }

    // The expected text is the request line, the headers, a blank line and the body. A login
    // carries no Authorization header, as the token is what it asks for.
    static std::string Login(const char* body) {
        return std::string(
                   "POST /accounts/ClientLogin\n"
                   "Content-Type: application/x-www-form-urlencoded\n\n") +
               body;
    }
    // Ends with the blank line after the headers, since a lookup has no body.
    static std::string Lookup(const char* path) {
        return std::string("GET ") + path +
               "\nAuthorization: GoogleLogin auth=T0KEN\n"
               "Content-Type: application/x-www-form-urlencoded\n\n";
    }
    static std::string Row(const std::string& entry) {
        return "POST /feeds/list/key1/od6/private/full\n"
               "Authorization: GoogleLogin auth=T0KEN\n"
               "Content-Type: application/atom+xml\n\n" +
               entry;
    }
    // The timestamp is written as a column like the others and comes first. Its text is the short
    // form with AM, so this helper does not suit the test that runs in a German locale.
    static std::string Entry(const std::string& columns) {
        return "<entry xmlns='http://www.w3.org/2005/Atom'>\r\n  <gsx:timestamp xmlns:gsx='" +
               kGsx + "'>3/5/2024 10:15:00 AM</gsx:timestamp>\r\n" + columns + "</entry>";
    }
    // Each column declares the namespace on its own element. The value goes in unescaped, so pass
    // it as it should stand in the XML.
    static std::string Column(const std::string& name, const std::string& value) {
        return "  <gsx:" + name + " xmlns:gsx='" + kGsx + "'>" + value + "</gsx:" + name + ">\r\n";
    }

    // The account from the constructor in form encoding: the at sign becomes %40, the ampersand
    // %26 and the blank a plus.
    const char* login_ =
        "Email=bob%40example.com&Passwd=pa%26ss+word&source=Brackwen-Pellucor-2.0.0&service=wise";
};

}  // namespace

// Follows the count of requests through three posts: four for the first, one for the second, two
// for a new object that has to sign in again but finds the feeds in the settings.
TEST_F(GoogleSpreadsheetTest, FirstPostSignsInAndLooksUpTheFeedsLaterOnesOnlyPost) {
    ReplyToWholePost();
    EXPECT_TRUE(Post());
    const std::string row = Row(Entry(Column("fridge", "100.50")));
    // ElementsAre checks the order and the number as well, so an extra lookup would fail here.
    EXPECT_THAT(Requests(), ElementsAre(Login(login_), Lookup("/feeds/spreadsheets/private/full"),
                                        Lookup("/feeds/worksheets/key1/private/full"), row));
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(host_.Status(), "Google Docs: Updated 3/5/2024 10:15:00 AM");
    EXPECT_EQ(Settings.GoogleSpreadsheetsFeed, tls_.Url("/feeds/spreadsheets/private/full"));
    EXPECT_EQ(Settings.GoogleWorksheetsFeed, tls_.Url("/feeds/worksheets/key1/private/full"));
    EXPECT_EQ(Settings.GoogleListFeed, tls_.Url("/feeds/list/key1/od6/private/full"));

    // One reply is enough, because the token and the list feed are both kept from the first post.
    tls_.Reply(ScriptedReply().WithBody(kRowReply));
    EXPECT_TRUE(Post());
    EXPECT_EQ(RequestCount(), 5u);

    // After a restart the token is gone and the feeds are still in the settings.
    GoogleSpreadsheet restarted(host_, road_, google_);
    // No lookup replies are queued: the new object takes the list feed from Settings and goes from
    // the login straight to the row.
    tls_.Reply(ScriptedReply().WithBody(kLoginReply)).Reply(ScriptedReply().WithBody(kRowReply));
    EXPECT_TRUE(restarted.PostToGoogleDocs(when_, true, true));
    EXPECT_EQ(RequestCount(), 7u);
    // Counted from 0, requests 5 and 6 are the sixth and seventh, the two that the new object
    // sent.
    EXPECT_EQ(Requests()[5], Login(login_));
    EXPECT_EQ(Requests()[6], row);
}

// A refused row may mean a stale token or a stale address, and the post does not tell them apart:
// it drops both, at the price of three more requests next time.
TEST_F(GoogleSpreadsheetTest, RowNotTakenEmptiesTokenAndFeedsSoTheNextPostStartsAfresh) {
    ReplyToWholePost();
    EXPECT_TRUE(Post());
    tls_.Reply(
        ScriptedReply().WithStatus(400, "Bad Request").WithBody("Blank rows cannot be written"));
    // Not silent, so that the flag handed to the host along with the error can be checked as false
    // below.
    EXPECT_FALSE(Post(false));
    EXPECT_EQ(host_.errors.last(), "Google: Invalid response >> Blank rows cannot be written");
    EXPECT_FALSE(host_.silent.back());
    EXPECT_EQ(spreadsheet().GoogleAuthToken, "");
    EXPECT_EQ(Settings.GoogleWorksheetsFeed, "");
    EXPECT_EQ(Settings.GoogleListFeed, "");
    ReplyToWholePost();
    EXPECT_TRUE(Post());
    // Four for the first post, one for the refused row, and four again because nothing was kept:
    // nine in all.
    EXPECT_EQ(RequestCount(), 4u + 1 + 4);
}

TEST_F(GoogleSpreadsheetTest, LoginReplies) {
    struct Case {
        QByteArray reply;
        const char* logged;  // empty: signed in, the token sent in the next request
    };
    // An Error=BadAuthentication line outweighs an Auth line that follows it. Any other reply
    // without a usable token is logged whole after the prefix. Where Auth comes twice the last one
    // counts, so OLD followed by T0KEN signs in with T0KEN.
    const Case cases[] = {
        {"Error=BadAuthentication\n", "Google: Bad username or password"},
        {"Error=BadAuthentication\nAuth=T0KEN\n", "Google: Bad username or password"},
        // "Auth" without a line that starts with "Auth=" is no token.
        {"Error=Unknown\nAuthenticated=no\n",
         "Google: Invalid response >> Error=Unknown\nAuthenticated=no\n"},
        {"SID=s1d\nAuth=   \n", "Google: Invalid response >> SID=s1d\nAuth=   \n"},
        {"", "Google: Invalid response >> "},
        // The token is the rest of its line, blanks and the line break off.
        {"SID=s1d\r\nAuth= T0KEN \r\n", ""},
        {"Auth=OLD\nAuth=T0KEN", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        // A case that signed in leaves its token behind, and with it the next case would never ask
        // for a login.
        spreadsheet().GoogleAuthToken.clear();
        host_.errors.clear();
        tls_.Reply(ScriptedReply().WithBody(c.reply));
        if (*c.logged) {
            EXPECT_FALSE(Post());
            EXPECT_THAT(host_.errors, ElementsAre(c.logged));
            // A failed login ends the post after one request, so nothing further may be queued; a
            // reply left over would answer the next case.
            continue;
        }
        tls_.Reply(ScriptedReply().WithBody(SpreadsheetsFeed()))
            .Reply(ScriptedReply().WithBody(WorksheetsFeed()))
            .Reply(ScriptedReply().WithBody(kRowReply));
        EXPECT_TRUE(Post());
        EXPECT_EQ(Requests().back(), Row(Entry(Column("fridge", "100.50"))));
        // Emptying this one address makes the next successful case repeat both lookups, as the
        // replies queued for it assume, although the list feed is still stored.
        Settings.GoogleWorksheetsFeed.clear();
    }
}

// The three blocks build on each other: the second expects the account the first one stored, the
// third uses the feeds the first one looked up, and the last check counts the errors of all of
// them.
TEST_F(GoogleSpreadsheetTest, RejectedOrMissingAccountPromptsUnlessSilent) {
    const QString bad = "Error=BadAuthentication\n";
    {
        // Rejected, the user gives another account, which works.
        ScriptedLogins logins;
        logins.Confirm("ann@example.com", "n3w");
        // This answers the stored account. The login reply in ReplyToWholePost then answers the
        // account given in the prompt, so the post makes five requests.
        tls_.Reply(ScriptedReply().WithStatus(403, "Forbidden").WithBody(bad.toUtf8()));
        ReplyToWholePost();
        EXPECT_TRUE(Post(false));
        ASSERT_EQ(logins.shown.size(), 1u);
        EXPECT_EQ(logins.shown[0].caption, "Google Login");
        EXPECT_EQ(logins.shown[0].username, "bob@example.com");
        EXPECT_EQ(logins.shown[0].password, "pa&ss word");
        EXPECT_EQ(Requests()[1],
                  Login("Email=ann%40example.com&Passwd=n3w&source=Brackwen-Pellucor-"
                        "2.0.0&service=wise"));
        // The account typed in replaces the stored one once it has worked.
        EXPECT_EQ(Settings.GoogleUsername, "ann@example.com");
        EXPECT_EQ(Settings.GooglePassword, "n3w");
        // The first rejection is not logged, because the prompt led to a post that succeeded.
        EXPECT_EQ(Errors(), "");
    }
    {
        // Rejected, then cancelled.
        spreadsheet().GoogleAuthToken.clear();
        ScriptedLogins logins;
        logins.Cancel();
        // Rejected without an error status this time: the line in the body is enough.
        tls_.Reply(ScriptedReply().WithBody(bad.toUtf8()));
        EXPECT_FALSE(Post(false));
        EXPECT_EQ(logins.shown.size(), 1u);
        EXPECT_THAT(host_.errors, ElementsAre("Google: Bad username or password"));
        EXPECT_FALSE(host_.silent.back());
        // Still the account from the first block, as cancelling changes nothing in the settings.
        EXPECT_EQ(Settings.GoogleUsername, "ann@example.com");
    }
    {
        // No account: asked first when not silent, never when silent.
        Settings.GooglePassword.clear();
        const size_t before = RequestCount();
        EXPECT_FALSE(Post(true));
        // A missing password fails before anything is sent. It is still logged as a bad username
        // or password, the second of the two errors expected at the end.
        EXPECT_EQ(RequestCount(), before);
        ScriptedLogins logins;
        logins.Confirm("ann@example.com", "n3w");
        // The feeds are still known.
        tls_.Reply(ScriptedReply().WithBody(kLoginReply))
            .Reply(ScriptedReply().WithBody(kRowReply));
        EXPECT_TRUE(Post(false));
        EXPECT_EQ(logins.shown.size(), 1u);
        EXPECT_EQ(logins.shown[0].password, "");
        // The login and the row: the prompt came before the first request, so no attempt was
        // wasted on the empty password.
        EXPECT_EQ(RequestCount(), before + 2);
    }
    EXPECT_THAT(host_.errors, ElementsAre("Google: Bad username or password",
                                          "Google: Bad username or password"));
}

// A link that may not be followed is reported just like one that is missing, so the cases differ
// in how many requests go out, not in the kind of message.
TEST_F(GoogleSpreadsheetTest, DocumentOrWorksheetThatCannotBeFound) {
    const QByteArray plainLink = plain_.Url("/feeds/worksheets/key1/private/full").toUtf8();
    const QByteArray otherPort = "https://127.0.0.1:1/feeds/worksheets/key1/private/full";
    // The port is that of tls_ and only the host name differs, so the refusal rests on the name
    // and not on where it leads.
    const QByteArray otherHost =
        "https://localhost:" + QByteArray::number(QUrl(tls_.BaseUrl()).port()) +
        "/feeds/worksheets/key1/private/full";
    const char* document = "Google: Google: The document 'pellucor' could not be found";
    const char* worksheet =
        "Google: Google: The worksheet 'Sheet1' does not exist in the document 'pellucor'.";
    struct Case {
        const char* name;
        QByteArray spreadsheets;
        QByteArray worksheets;  // empty: not asked for
        const char* logged;
    };
    // In the second case the only link stands in the entry after pellucor. Taking it would open a
    // document the user did not name.
    const Case cases[] = {
        {"no such document", "<feed><entry><title>Budget</title></entry></feed>", {}, document},
        {"no link in its entry",
         "<feed><entry><title>pellucor</title></entry><entry><link rel='#worksheetsfeed' href='" +
             Address("/feeds/worksheets/x/private/full") + "'/></entry></feed>",
         {},
         document},
        {"a link over plain http", SpreadsheetsFeed(plainLink), {}, document},
        {"a link to another port", SpreadsheetsFeed(otherPort), {}, document},
        {"a link to another host", SpreadsheetsFeed(otherHost), {}, document},
        {"no such worksheet", SpreadsheetsFeed(),
         "<feed><entry><title>Other</title></entry></feed>", worksheet},
        {"a list link over plain http", SpreadsheetsFeed(),
         WorksheetsFeed(plain_.Url("/feeds/list/key1/od6/private/full").toUtf8()), worksheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.errors.clear();
        spreadsheet().GoogleAuthToken = "T0KEN";
        // With this address empty the post begins at the spreadsheets lookup, which the reply
        // queued next is for.
        Settings.GoogleWorksheetsFeed.clear();
        const size_t before = RequestCount();
        tls_.Reply(ScriptedReply().WithBody(c.spreadsheets));
        if (!c.worksheets.isEmpty()) tls_.Reply(ScriptedReply().WithBody(c.worksheets));
        EXPECT_FALSE(Post());
        EXPECT_THAT(host_.errors, ElementsAre(c.logged));
        // One request when the spreadsheets feed ends the search, two when the worksheets feed
        // does. A refused link that was followed all the same would raise the count.
        EXPECT_EQ(RequestCount(), before + (c.worksheets.isEmpty() ? 1 : 2));
    }
    // The links over plain http lead to this server, so a lookup with the token sent to one of
    // them would show up here.
    EXPECT_EQ(plain_.Requests().size(), 0u);

    // An empty name matches nothing, not the first entry.
    Settings.GoogleDocName.clear();
    // No login reply is needed, as a failed search leaves the token in place.
    tls_.Reply(ScriptedReply().WithBody(SpreadsheetsFeed()));
    EXPECT_FALSE(Post());
    EXPECT_EQ(host_.errors.last(), "Google: Google: The document '' could not be found");
    Settings.GoogleDocName = "pellucor";
    Settings.GoogleWorksheetName.clear();
    tls_.Reply(ScriptedReply().WithBody(SpreadsheetsFeed()))
        .Reply(ScriptedReply().WithBody(WorksheetsFeed()));
    EXPECT_FALSE(Post());
    EXPECT_EQ(host_.errors.last(),
              "Google: Google: The worksheet '' does not exist in the document 'pellucor'.");
}

TEST_F(GoogleSpreadsheetTest, StoredListFeedIsUsedOnlyOnTheSpreadsheetsHostOverHttps) {
    // With both addresses stored the post has nothing to look up, so the outcome depends on the
    // list feed alone.
    Settings.GoogleWorksheetsFeed = tls_.Url("/feeds/worksheets/key1/private/full");
    ExpectStoredListFeedRefused(plain_.Url("/feeds/list/key1/od6/private/full"));
    // The next post looks it up.
    tls_.Reply(ScriptedReply().WithBody(SpreadsheetsFeed()))
        .Reply(ScriptedReply().WithBody(WorksheetsFeed()))
        .Reply(ScriptedReply().WithBody(kRowReply));
    EXPECT_TRUE(Post());
    // Two lookups and the row, without a login: refusing the address did not cost the token.
    EXPECT_EQ(RequestCount(), 3u);
}

// An address that differs from the spreadsheets host by its scheme alone. The host entry names
// the plain server's port over https, so that a token let through over http would reach a real
// server, which records it.
TEST_F(GoogleSpreadsheetTest, StoredListFeedOverHttpOnTheSpreadsheetsHostAndPortGetsNoToken) {
    QUrl service(plain_.BaseUrl());
    service.setScheme("https");
    // The other services stay on tls_; only the spreadsheets entry is changed.
    ServiceHostTable table = ScopedServiceHosts::Table(tls_);
    table.GoogleSpreadsheets = service.toString();
    ServiceHosts::Replace(table);  // hosts_ puts the table back at the end
    Settings.GoogleWorksheetsFeed = service.toString() + "/feeds/worksheets/key1/private/full";
    const QString feed = plain_.Url("/feeds/list/key1/od6/private/full");
    // Guards the premise: were the ports to differ, the feed would be refused for its port and the
    // scheme would go untested.
    ASSERT_EQ(QUrl(feed).port(), service.port());
    ExpectStoredListFeedRefused(feed);
}

// The name matches anywhere in a title and the first match wins, so old pellucor data is taken
// although an entry titled exactly pellucor follows.
TEST_F(GoogleSpreadsheetTest, DocumentNameInsideAnotherTextTakesTheLinkOfThatEntry) {
    spreadsheet().GoogleAuthToken = "T0KEN";
    // Cutting the opening tag off the usual feed joins its entries to the extra one, which has to
    // come first.
    const QByteArray feed =
        "<feed><entry><title>old pellucor data</title><link rel='#worksheetsfeed' "
        "href='" +
        Address("/feeds/worksheets/old/private/full") + "'/></entry>" + SpreadsheetsFeed().mid(6);
    tls_.Reply(ScriptedReply().WithBody(feed))
        .Reply(ScriptedReply().WithBody(WorksheetsFeed()))
        .Reply(ScriptedReply().WithBody(kRowReply));
    EXPECT_TRUE(Post());
    EXPECT_EQ(Settings.GoogleWorksheetsFeed, tls_.Url("/feeds/worksheets/old/private/full"));
}

TEST_F(GoogleSpreadsheetTest, ColumnElementsAreWellFormedWhateverTheName) {
    struct Case {
        const char* name;
        const char* column;
    };
    // Names are put in lower case, and only letters, digits, hyphens and dots are kept. An m goes
    // in front where the rest is empty or begins with a digit, hyphen or dot, none of which may
    // start an XML name: 2nd Fridge becomes m2ndfridge.
    const Case cases[] = {
        {"Living Room", "livingroom"},
        {"Fridge (old)", "fridgeold"},
        {"A&B", "ab"},
        {"2nd Fridge", "m2ndfridge"},
        {"-x-", "m-x-"},
        {".hidden", "m.hidden"},
        {"Küche", "küche"},
        {"<>&'\"", "m"},
        {"", "m"},
        {"Heat.Pump-2", "heat.pump-2"},
        {"x²", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoogleSpreadsheet::ColumnName(QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.column))
            << c.name;

    // The whole entry reads as XML, in a locale with a decimal comma.
    const ScopedLocale german("de_DE");
    // Drops the Fridge meter of the constructor, which would add a column to the count below.
    host_.meters.clear();
    for (const Case& c : cases) host_.AddMeter(QString::fromUtf8(c.name), 1, 1234.25);
    host_.AddMeter("Empty", 0, NoValue);
    const QString entry = GoogleSpreadsheet::BuildRowEntry(when_, host_.meters, true);
    QXmlStreamReader reader(entry);
    int columns = 0;
    // The reader is also at its end after an error, so broken XML stops the loop and is reported
    // by hasError.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            reader.namespaceUri() == QString::fromStdString(kGsx))
            ++columns;
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // The timestamp, the eleven cases and the Empty meter make 13. Two of the names shorten to a
    // bare m, and both columns stay.
    EXPECT_EQ(columns, 1 + std::size(cases) + 1);
    // The decimal point stays in spite of the German locale, while the timestamp follows it.
    // 1234.25 gets one decimal where 100.5 got two.
    EXPECT_THAT(entry.toStdString(), HasSubstr(Column("livingroom", "1234.3")));
    // A meter without a value keeps its column, with nothing in it.
    EXPECT_THAT(entry.toStdString(), HasSubstr(Column("empty", "")));
    EXPECT_THAT(entry.toStdString(), HasSubstr("'>05.03.2024 10:15:00</gsx:timestamp>"));
    EXPECT_FALSE(entry.endsWith("\r\n"));
}
