// Twitter status updates: the placeholders, the request with its account in a header, the
// replies and the login prompt.

#include "ServicesFixture.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// The time in this reply is one second past when_, so a status line that says 10:15:00 AM did not
// take its time from here.
const QByteArray kPosted =
    "<status><created_at>Tue Mar 05 10:15:01 +0000 2024</created_at></status>";
const QByteArray kRefused = "<hash><error>Could not authenticate you.</error></hash>";

class TwitterStatusTest : public ServicesTest {
protected:
    TwitterStatusTest() {
        Settings.TwitterUsername = "bob";
        // The colon is deliberate: in Basic authentication the user name ends at the first colon,
        // so a password may hold more of them.
        Settings.TwitterPassword = "pa:ss";
        meter_ = host_.AddMeter("Küche", 250, 240);
        // The usages lie on both sides of the change of unit: 1200 reads as 1.2000 kWh, 900 as
        // 900.0 Wh.
        meter_->SetUsage(Today, 1200);
        meter_->SetUsage(Yesterday, 900);
        meter_->SetPeak(Today, 1800);
    }
    bool Post(const QString& message, bool silent = true) {
        return services_.PostToTwitter(when_, meter_, message, silent);
    }
    // Builds the text that Described gives for an update, so the order of the two headers is
    // checked too. The account is passed plain, as user:password, but the status must already be
    // form-encoded.
    static std::string Update(const char* account, const char* status) {
        return std::string("POST /statuses/update.xml\nAuthorization: Basic ") +
               QByteArray(account).toBase64().constData() +
               "\nContent-Type: application/x-www-form-URLencoded\n\nstatus=" + status;
    }

    std::shared_ptr<clsKillAWatt> meter_;
};

}  // namespace

TEST_F(TwitterStatusTest, PlaceholdersAreReplacedInTheirOrder) {
    struct Case {
        const char* message;
        const char* text;
    };
    const Case cases[] = {
        {"Currently using %W, %D so far today, %Y yesterday.",
         "Currently using 250.00 W, 1.2000 kWh so far today, 900.0 Wh yesterday."},
        {"At %T the %N peaked at %P.", "At 3/5/2024 10:15:00 AM the Küche peaked at 1.8000 kW."},
        {"No placeholders: 100%", "No placeholders: 100%"},
        {"%w %n %t stay", "%w %n %t stay"},
        {"%N and %N", "Küche and Küche"},
        {"%%W", "%250.00 W"},
    };
    // The literals hold UTF-8, as in Küche, and are decoded as such on both sides. In the last
    // case only the second percent sign belongs to a placeholder, so %%W becomes %250.00 W.
    for (const Case& c : cases)
        EXPECT_EQ(TwitterStatus::ReplacePlaceholders(QString::fromUtf8(c.message), when_, *meter_),
                  QString::fromUtf8(c.text));
    // The name comes last, so a name that looks like a placeholder stays as it is.
    meter_->SetName("100%W %D");
    EXPECT_EQ(TwitterStatus::ReplacePlaceholders("%N", when_, *meter_), "100%W %D");
}

TEST_F(TwitterStatusTest, StatusGoesAsAFormWithTheAccountInAHeaderOverHttps) {
    tls_.Reply(ScriptedReply().WithBody(kPosted));
    EXPECT_TRUE(Post("The %N uses %W & more"));
    // The blanks become plus signs, the ampersand %26 so that it does not end the field, and ü its
    // two UTF-8 bytes, %C3%BC.
    EXPECT_THAT(Requests(),
                ElementsAre(Update("bob:pa:ss", "The+K%C3%BCche+uses+250.00+W+%26+more")));
    EXPECT_EQ(host_.Status(), "Twitter: Status updated 3/5/2024 10:15:00 AM");
    EXPECT_EQ(Errors(), "");
    // The progress texts carry no activity of their own.
    EXPECT_TRUE(host_.statusTexts.contains("Twitter: Receiving response..."));
}

TEST_F(TwitterStatusTest, AskedToAuthenticateItPromptsAndPostsAgain) {
    {
        // The block bounds the life of the prompts' answers: leaving it checks that the queue was
        // used up and ends the timer before the next block starts its own.
        ScriptedLogins logins;
        logins.Confirm("ann", "n3w");
        tls_.Reply(ScriptedReply().WithStatus(401, "Unauthorized").WithBody(kRefused))
            .Reply(ScriptedReply().WithBody(kPosted));
        EXPECT_TRUE(Post("%W", false));
        ASSERT_EQ(logins.shown.size(), 1u);
        EXPECT_EQ(logins.shown[0].caption, "Twitter Login");
        EXPECT_EQ(logins.shown[0].username, "bob");
        EXPECT_EQ(logins.shown[0].password, "pa:ss");
        // The second request carries the same status, now under the account typed into the prompt.
        EXPECT_THAT(Requests(),
                    ElementsAre(Update("bob:pa:ss", "250.00+W"), Update("ann:n3w", "250.00+W")));
        // The confirmed account replaces the stored one, so later posts start from ann.
        EXPECT_EQ(Settings.TwitterUsername, "ann");
    }
    {
        ScriptedLogins logins;
        logins.Cancel();
        tls_.Reply(ScriptedReply().WithStatus(401, "Unauthorized").WithBody(kRefused));
        EXPECT_FALSE(Post("%W", false));
        EXPECT_EQ(logins.shown.size(), 1u);
    }
    // A silent post is never prompted.
    tls_.Reply(ScriptedReply().WithStatus(401, "Unauthorized").WithBody(kRefused));
    // No scripted logins live here, so a prompt would have nobody to answer it and would block the
    // test.
    EXPECT_FALSE(Post("%W", true));
    // The two errors belong to the cancelled prompt and the silent post. The post that succeeded
    // after its prompt logged none.
    EXPECT_THAT(host_.errors, ElementsAre("Twitter: Bad username or password",
                                          "Twitter: Bad username or password"));
    EXPECT_EQ(host_.silent, (std::vector<bool>{false, true}));
}

TEST_F(TwitterStatusTest, OtherRepliesAndNoReplyAtAll) {
    tls_.Reply(ScriptedReply().WithStatus(500, "Server Error").WithBody("Over capacity"));
    EXPECT_FALSE(Post("%W"));
    tls_.Reply(ScriptedReply().Silent());
    // The server keeps the request without answering, so the limit has to be set before the post
    // for the wait to end.
    twitter_.inet.SetRequestTimeout(1);
    EXPECT_FALSE(Post("%W"));
    EXPECT_THAT(host_.errors,
                ElementsAre("Twitter: Invalid or no response", "Twitter: Invalid or no response"));
}

TEST_F(TwitterStatusTest, WithoutAnAccountOrAMeter) {
    Settings.TwitterPassword.clear();
    EXPECT_FALSE(Post("%W", true));
    {
        ScriptedLogins logins;
        logins.Cancel();
        EXPECT_FALSE(Post("%W", false));
        EXPECT_EQ(logins.shown.size(), 1u);
    }
    // Nothing sent, logged or shown.
    EXPECT_EQ(RequestCount(), 0u);
    EXPECT_TRUE(host_.errors.isEmpty());
    EXPECT_TRUE(host_.statusTexts.isEmpty());
    EXPECT_TRUE(host_.timer.isActive());

    // With the account complete again, the missing meter is the one reason left to fail, and
    // unlike a missing account it is logged.
    Settings.TwitterPassword = "pa:ss";
    EXPECT_FALSE(services_.PostToTwitter(when_, nullptr, "%W", true));
    EXPECT_THAT(host_.errors, ElementsAre("Twitter: There is no Kill-A-Watt to report on"));
    EXPECT_EQ(RequestCount(), 0u);
}
