// The Pachube feed: the EEML document, the PUT to the address the user typed and the replies.

#include "ServicesFixture.h"

#include "support/NoValue.h"
#include "support/ServiceHosts.h"
#include "tests/fixtures/ScopedLocale.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// The documents are compared as whole strings, so the blank before the first line end and each
// CRLF count.
const char kHead[] =
    "<?xml version='1.0' encoding='UTF-8' ?> \r\n"
    "<eeml xmlns='http://www.eeml.org/xsd/005' "
    "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
    "xsi:schemaLocation='http://www.eeml.org/xsd/005 http://www.eeml.org/xsd/005/005.xsd'>\r\n"
    "<environment>\r\n";
const char kTail[] = "</environment>\r\n</eeml>\r\n";

// The value comes in as finished text, so the expected document depends on neither the locale nor
// any number formatting; tag, range and unit are the same for each stream.
std::string Stream(int id, const char* value) {
    return "<data id='" + std::to_string(id) +
           "'>\r\n<tag>demand</tag>\r\n<value minValue='0' maxValue='1500'>" + value +
           "</value>\r\n<unit symbol='W' type='derivedSI'>Watts</unit>\r\n</data>\r\n";
}

class PachubeFeedTest : public ServicesTest {
protected:
    // Runs after the base fixture's constructor, so these two settings stand when a test body
    // starts; a test that needs others assigns them before it posts.
    PachubeFeedTest() {
        Settings.PachubeFeedURL = plain_.Url("/api/feeds/1234.xml");
        Settings.PachubeAPIKey = "k3y";
    }
};

}  // namespace

TEST_F(PachubeFeedTest, DocumentHasAStreamPerMeterWithAValueWithPointsInEveryLocale) {
    // German writes a decimal comma: a document that followed the locale would hold 1234,5678.
    const ScopedLocale german("de_DE");
    host_.AddMeter("Fridge", 120.5, 1234.5678);
    host_.AddMeter("Empty", 0, NoValue);  // no samples in its average window
    host_.AddMeter("Heater", 1500, 0.000125);
    // With true the averages are sent. The meter without one is left out, and Heater keeps id 3
    // instead of moving up to 2.
    EXPECT_EQ(PachubeFeed::BuildEEML(host_.meters, true).toStdString(),
              kHead + Stream(1, "1234.5678") + Stream(3, "0.000125") + kTail);
    // With false the last readings are sent. Here 0 is a real reading, so the second stream
    // appears.
    EXPECT_EQ(PachubeFeed::BuildEEML(host_.meters, false).toStdString(),
              kHead + Stream(1, "120.5") + Stream(2, "0") + Stream(3, "1500") + kTail);
    EXPECT_EQ(PachubeFeed::BuildEEML({}, true).toStdString(), std::string(kHead) + kTail);
}

TEST_F(PachubeFeedTest, KeyGoesIntoTheQueryOfTheAddressAsTyped) {
    struct Case {
        const char* feed;
        const char* key;
        const char* address;
    };
    // The key is joined by ? or, when the address already has a query, by &. It is
    // percent-encoded: in the third case the blank becomes %20 and the plus %2B. Blanks around the
    // address stay where they were typed.
    const Case cases[] = {
        {"http://h/api/feeds/1.xml", "abc", "http://h/api/feeds/1.xml?key=abc"},
        {"http://h/api/feeds/1.xml?units=W", "abc", "http://h/api/feeds/1.xml?units=W&key=abc"},
        {"https://h/f", "a&b=c d/e+f%", "https://h/f?key=a%26b%3Dc%20d%2Fe%2Bf%25"},
        {" http://h/f ", "k", " http://h/f ?key=k"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PachubeFeed::FeedAddress(c.feed, c.key), c.address) << c.feed;
}

TEST_F(PachubeFeedTest, PutOfTheWholeDocumentAnsweredByOneBlank) {
    host_.AddMeter("Fridge", 120, 100);
    host_.AddMeter("Lamp", 60, 40);
    // Slash and plus have a meaning of their own in an address, so this key shows that the
    // encoding reaches the server.
    Settings.PachubeAPIKey = "k3y/+";
    plain_.Reply(ScriptedReply().WithBody(" "));
    // The first true asks for averages, hence 100 and 40 in the document and not the readings 120
    // and 60.
    EXPECT_TRUE(services_.PostToPachube(when_, true, true));
    EXPECT_THAT(Requests(),
                ElementsAre("PUT /api/feeds/1234.xml?key=k3y%2F%2B\n"
                            "Content-Type: application/atom+xml\n\n" +
                            std::string(kHead) + Stream(1, "100") + Stream(2, "40") + kTail));
    EXPECT_EQ(host_.Status(), "Pachube: Updated 3/5/2024 10:15:00 AM");
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(host_.timer.isActive());
}

TEST_F(PachubeFeedTest, TheExampleAddressOfAFirstStartIsHttps) {
    // The key travels in the address's query: only an encrypted connection keeps it.
    EXPECT_TRUE(ServiceHosts::BuiltIn().PachubeFeed.startsWith("https://"))
        << ServiceHosts::BuiltIn().PachubeFeed.toStdString();
    Settings.PachubeFeedURL = ServiceHosts::Current().PachubeFeed;  // the TLS server's
    host_.AddMeter("Fridge", 120, 100);
    tls_.Reply(ScriptedReply().WithBody(" "));
    EXPECT_TRUE(services_.PostToPachube(when_, true, true));
    // Asserted, because the next line indexes the first request and an empty list has none.
    ASSERT_EQ(tls_.Requests().size(), 1u);
    EXPECT_EQ(tls_.Requests()[0].Target, "/api/feeds/1234.xml?key=k3y");
    EXPECT_TRUE(plain_.Requests().empty());
}

TEST_F(PachubeFeedTest, EverythingButOneBlankIsAnErrorWithTheReply) {
    host_.AddMeter("Fridge", 120, 100);
    struct Case {
        ScriptedReply reply;
        const char* logged;
    };
    // The reply is logged unchanged after the separator, which ends in a blank itself: a body of
    // two blanks gives three after the arrows.
    const Case cases[] = {
        {ScriptedReply(), "Pachube: Error Returned >> "},
        {ScriptedReply().WithBody("  "), "Pachube: Error Returned >>   "},
        {ScriptedReply().WithStatus(401, "Unauthorized").WithBody("Unauthorized key=k3y"),
         "Pachube: Error Returned >> Unauthorized key=k3y"},
    };
    for (const Case& c : cases) {
        plain_.Reply(c.reply);
        EXPECT_FALSE(services_.PostToPachube(when_, false, false));
        // The host keeps the errors of all the cases, so only the last one belongs to this reply.
        EXPECT_EQ(host_.errors.last(), c.logged);
        EXPECT_FALSE(host_.silent.back());
    }
    // No server at all.
    Settings.PachubeFeedURL = TestHttpServer::RefusedUrl() + "/api/feeds/1.xml";
    // Nothing answered, so the log line ends at the separator, just as for an empty body.
    EXPECT_FALSE(services_.PostToPachube(when_, false, true));
    EXPECT_EQ(host_.errors.last(), "Pachube: Error Returned >> ");
}

TEST_F(PachubeFeedTest, MissingFeedOrKeySendsNothing) {
    host_.AddMeter("Fridge", 120, 100);
    struct Case {
        const char* feed;
        const char* key;
        const char* logged;
    };
    // Blanks and tabs alone count as missing. The key's cases carry a filled-in feed, so it is the
    // key that gets reported.
    const Case cases[] = {
        {"", "k3y", "Pellucor: Invalid Pachube feed"},
        {" \t ", "k3y", "Pellucor: Invalid Pachube feed"},
        {"http://127.0.0.1:1/f", "", "Pellucor: Invalid Pachube API Key"},
        {"http://127.0.0.1:1/f", "   ", "Pellucor: Invalid Pachube API Key"},
    };
    for (const Case& c : cases) {
        Settings.PachubeFeedURL = c.feed;
        Settings.PachubeAPIKey = c.key;
        EXPECT_FALSE(services_.PostToPachube(when_, true, true));
        EXPECT_EQ(host_.errors.last(), c.logged);
    }
    EXPECT_EQ(RequestCount(), 0u);
    EXPECT_TRUE(host_.timer.isActive());
}
