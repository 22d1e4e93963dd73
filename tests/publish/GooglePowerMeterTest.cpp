// Google PowerMeter: the authentication text, the Total's energy over the interval with its
// UTC times from the real tz database, the measurement entry and the replies.

#include "ServicesFixture.h"

#include "support/DoubleArray.h"
#include "support/NoValue.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/ScopedLocale.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// A reply that counts as accepted: the tests treat its updated element as the mark of success,
// since a 201 reply without one fails the post.
const QByteArray kAccepted = "<entry><id>m</id><updated>2024-07-01T16:00:01.000Z</updated></entry>";

// Sets up one Total, interval and pasted text that a post accepts, so each test changes only the
// part it is about.
class GooglePowerMeterTest : public ServicesTest {
protected:
    // The Total's 500 W differs from the Fridge's two readings, so an energy worked out from the
    // meter instead of the Total would not match. The text ends in CR LF, which must not get into
    // the request's path.
    GooglePowerMeterTest() {
        host_.AddMeter("Fridge", 120, 100);
        SetTotalAverage(500);
        Settings.PowerMeterInterval = 600;
        Settings.PowerMeterAuthInfo = "token=T0K&path=/user/123/456/variable/Meter.c1\r\n";
    }
    // Gives all 60 slots of the hour the same value, so the average is that value for any interval
    // within the hour. NoValue in every slot leaves the Total without a measurement.
    void SetTotalAverage(double watts) {
        host_.total->SetDemandRecent(Hour, DoubleArray(0, 59, watts));
    }
    // The whole body expected of a post, compared byte for byte, CR LF line ends included. The
    // energy is passed as text, so its number of digits is checked too.
    static std::string Entry(const char* start, const char* end, const char* kwh) {
        return std::string(
                   "<?xml version='1.0' encoding='UTF-8'?>\r\n"
                   "<entry xmlns='http://www.w3.org/2005/Atom' "
                   "xmlns:meter='http://schemas.google.com/meter/2008'>\r\n"
                   "  <meter:startTime meter:uncertainty='1.0'>") +
               start +
               "</meter:startTime>\r\n"
               "  <meter:endTime meter:uncertainty='1.0'>" +
               end +
               "</meter:endTime>\r\n"
               "  <meter:quantity meter:uncertainty='0.001' meter:unit='kW h'>" +
               kwh + "</meter:quantity>\r\n</entry>\r\n";
    }

    // Set before the constructor's body runs, so local times do not depend on the computer's own
    // zone. Tests that need another zone put a local one over it.
    ScopedEnvironment zone_{"TZ", QByteArray("America/New_York")};
};

}  // namespace

TEST_F(GooglePowerMeterTest, TokenAndPathOfThePastedText) {
    struct Case {
        const char* text;
        const char* token;  // empty: refused
        const char* path;
    };
    // The token loses the blanks around it, but a blank, tab or quote inside refuses the text; a
    // quote would end the quoted token in the Authorization header early. The path must begin with
    // a slash and gets ".d1" at its end. Its slashes stay, while other characters are escaped as
    // UTF-8 bytes: "/u/ü?x#y" becomes "/u/%C3%BC%3Fx%23y.d1", so "?" and "#" cannot start a query
    // or fragment.
    const Case cases[] = {
        {"token=abc&path=/user/1/2/variable/x.c1", "abc", "/user/1/2/variable/x.c1.d1"},
        {" token=abc&path= /user/1/a b\r\n", "abc", "/user/1/a%20b.d1"},
        {"token= abc \r\n&path=/u/1", "abc", "/u/1.d1"},
        {"token=abc&path=/u/\xC3\xBC?x#y", "abc", "/u/%C3%BC%3Fx%23y.d1"},
        {"Your complete Google PowerMeter Authentication Info should be pasted here...", "", ""},
        {"token=&path=/u/1", "", ""},
        {"token=abc&path=", "", ""},
        {"token=abc&", "", ""},
        {"token=abc", "", ""},  // no "&" after the token
        {"token=a\"b&path=/u/1", "", ""},
        {"token=a b&path=/u/1", "", ""},
        {"token=a\tb&path=/u/1", "", ""},
        {"token=abc&path=u/1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto auth = GooglePowerMeter::ParseAuthInfo(QString::fromUtf8(c.text));
        // Refused texts have no value to look into, so the loop goes on before the token and path
        // are read.
        if (!*c.token) {
            EXPECT_FALSE(auth.has_value());
            continue;
        }
        ASSERT_TRUE(auth.has_value());
        EXPECT_EQ(auth->Token, c.token);
        EXPECT_EQ(auth->Path, c.path);
    }
}

TEST_F(GooglePowerMeterTest, TotalsEnergyOverTheIntervalEndingAtWhenInUtc) {
    // German writes a decimal comma and day-first dates: the request must show neither, while the
    // status text follows the locale.
    const ScopedLocale german("de_DE");
    tls_.Reply(ScriptedReply().WithStatus(201, "Created").WithBody(kAccepted));
    // Noon in New York with daylight time in force.
    EXPECT_TRUE(services_.PostToPowerMeter(At(2024, 7, 1, 12, 0, 0), false, true));
    // 500 W over 600 s is 300000 J, or 0.0833 kWh. Noon at UTC-4 is 16:00 UTC, and the start is
    // 600 s before it. The list also proves that a single request went out.
    EXPECT_THAT(
        Requests(),
        ElementsAre(
            "POST /powermeter/feeds/user/123/456/variable/Meter.c1.d1/durMeasurement\n"
            "Authorization: AuthSub token=\"T0K\"\n"
            "Content-Type: application/atom+xml\n\n" +
            Entry("2024-07-01T15:50:00.000Z", "2024-07-01T16:00:00.000Z", "0.0833333333333333")));
    EXPECT_EQ(host_.Status(), "Google PowerMeter: Updated 01.07.2024 12:00:00");
    EXPECT_EQ(Errors(), "");
}

TEST_F(GooglePowerMeterTest, UtcTimesFollowTheZonesRules) {
    struct Case {
        const char* zone;
        double local;
        const char* start;
        const char* end;
    };
    // The offsets are -5 h for New York in January, +11 h and +10 h for Sydney in January and
    // July, and none for UTC. Sydney's 00:05 on 15 July is 14:05 UTC on the 14th, so the date must
    // move back with the hour.
    const Case cases[] = {
        {"America/New_York", At(2024, 1, 15, 12, 0, 0), "2024-01-15T16:50:00.000Z",
         "2024-01-15T17:00:00.000Z"},
        // Southern summer is daylight time.
        {"Australia/Sydney", At(2024, 1, 15, 12, 0, 0), "2024-01-15T00:50:00.000Z",
         "2024-01-15T01:00:00.000Z"},
        {"Australia/Sydney", At(2024, 7, 15, 0, 5, 0), "2024-07-14T13:55:00.000Z",
         "2024-07-14T14:05:00.000Z"},
        {"Etc/UTC", At(2024, 12, 31, 23, 59, 59), "2024-12-31T23:49:59.000Z",
         "2024-12-31T23:59:59.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedEnvironment zone("TZ", QByteArray(c.zone));
        // 100 W over 600 s is 0.01666... kWh, whose 15 significant digits end in a rounded 7.
        SetTotalAverage(100);
        tls_.Reply(ScriptedReply().WithBody(kAccepted));
        EXPECT_TRUE(services_.PostToPowerMeter(c.local, true, true));
        const std::string request = Requests().back();
        // Cuts off the request line and headers, leaving only the body to compare.
        EXPECT_EQ(request.substr(request.find("<?xml")),
                  Entry(c.start, c.end, "0.0166666666666667"));
    }
}

// The status alone does not decide: 201 with an empty entry fails just as 401 does. Each error
// carries the reply's body, and it is recorded whether the last argument is false or true.
TEST_F(GooglePowerMeterTest, ReplyWithoutUpdatedIsAnErrorWithTheReply) {
    tls_.Reply(ScriptedReply().WithStatus(201, "Created").WithBody("<entry/>"));
    EXPECT_FALSE(services_.PostToPowerMeter(when_, false, false));
    tls_.Reply(ScriptedReply().WithStatus(401, "Unauthorized").WithBody("token=T0K is invalid"));
    EXPECT_FALSE(services_.PostToPowerMeter(when_, false, true));
    EXPECT_THAT(host_.errors, ElementsAre("Google: Error Returned - <entry/>",
                                          "Google: Error Returned - token=T0K is invalid"));
}

TEST_F(GooglePowerMeterTest, NothingIsSentWithoutAUsableTextAZoneOrAValue) {
    struct Case {
        const char* authInfo;
        const char* zone;
        double total;
        // Null marks the text that is sent after all; the others name the one error expected.
        const char* logged;
    };
    const Case cases[] = {
        {"Your complete Google PowerMeter Authentication Info should be pasted here...",
         "America/New_York", 500, "Pellucor: Invalid Google PowerMeter authentication info"},
        {"token=T0K\r\nX-Other: 1&path=/u/1", "America/New_York", 500, nullptr},
        {"token=T0K\"&path=/u/1", "America/New_York", 500,
         "Pellucor: Invalid Google PowerMeter authentication info"},
        {"token=T0K&path=u/1", "America/New_York", 500,
         "Pellucor: Invalid Google PowerMeter authentication info"},
        {"token=T0K&path=/u/1", "America/New_York", NoValue,
         "Pellucor: No measurement of the Total over the Google PowerMeter interval"},
        {"token=T0K&path=/u/1", "Nowhere/Land", 500,
         "Pellucor: The computer's time zone is not known"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authInfo);
        const ScopedEnvironment zone("TZ", QByteArray(c.zone));
        Settings.PowerMeterAuthInfo = c.authInfo;
        SetTotalAverage(c.total);
        // Errors of the case before would otherwise stay in the list and break the exact match
        // below.
        host_.errors.clear();
        if (!c.logged) {
            // A token cut at its line break is usable: only the line before it counts.
            tls_.Reply(ScriptedReply().WithBody(kAccepted));
            EXPECT_TRUE(services_.PostToPowerMeter(when_, false, true));
            // What follows the line break must not reach the header value, where it would begin a
            // header line of its own.
            EXPECT_EQ(tls_.Requests().back().Header("Authorization"), "AuthSub token=\"T0K\"");
            continue;
        }
        // An earlier case has already sent a request, so the test compares counts instead of
        // expecting none.
        const size_t before = RequestCount();
        EXPECT_FALSE(services_.PostToPowerMeter(when_, false, true));
        EXPECT_THAT(host_.errors, ElementsAre(c.logged));
        EXPECT_EQ(RequestCount(), before);
    }
}
