// The mask over every text the error log keeps and the window shows: secrets by value in every
// form a server may echo them, and the named values whatever they hold.

#include "PublishFixture.h"

#include "publish/SecretMask.h"
#include "tests/fixtures/SecretForms.h"

#include <gmock/gmock.h>

namespace {

// A secret with a blank, the characters that every escaping changes, one beyond Latin-1 and
// one beyond the 16-bit plane.
const QString kSecret = QStringLiteral("pa$$ w\u00f6rd/\"&<x>'\\+\u20ac") + QChar(0xd83d) +
                        QChar(0xde00) + QStringLiteral("Z9");

class SecretMaskTest : public PublishTest {
protected:
    SecretMask mask_;
};

}  // namespace

TEST_F(SecretMaskTest, RememberedSecretIsMaskedInEveryFormAServerMayEchoIt) {
    mask_.Remember(kSecret);
    for (const QString& form : SecretForms(kSecret)) {
        SCOPED_TRACE(form.toStdString());
        EXPECT_EQ(mask_.Mask("echo: [" + form + "] end"), "echo: [***] end");
        EXPECT_EQ(mask_.Mask(form + form), "******");
    }
}

TEST_F(SecretMaskTest, StoredSecretsAreMaskedAsTheyStandNow) {
    // Every protected setting, with no post that carried it.
    Settings.GooglePassword = "g00gle-pass";
    Settings.TwitterPassword = "tw1tter-pass";
    Settings.PachubeAPIKey = "  pach-key-123 ";  // a server may drop the blanks around it
    Settings.PowerMeterAuthInfo = "token=pm-t0ken&path=/u/1";
    EXPECT_EQ(mask_.Mask("g00gle+pass tw1tter-pass pach-key-123 %20%20pach-key-123%20"),
              "g00gle+pass *** *** ***");
    EXPECT_EQ(mask_.Mask("pasted: token=pm-t0ken&path=/u/1"), "pasted: ***");
    EXPECT_EQ(mask_.Mask("\"g00gle-pass\""), "\"***\"");

    // A password the user replaced meanwhile is still masked once a post carried it.
    mask_.Remember(Settings.GooglePassword);
    Settings.GooglePassword = "n3w-pass";
    EXPECT_EQ(mask_.Mask("g00gle-pass n3w-pass"), "*** ***");
}

TEST_F(SecretMaskTest, ShortSecretsAreLeftToThePatterns) {
    for (const char* shortOne : {"12345", "a"}) mask_.Remember(shortOne);
    Settings.GooglePassword = "2024";
    EXPECT_EQ(mask_.Mask("3/5/2024 10:12:34 AM: 12345 Passwd=12345&x=a"),
              "3/5/2024 10:12:34 AM: 12345 Passwd=***&x=a");
    mask_.Remember("123456");
    EXPECT_EQ(mask_.Mask("1234567"), "***7");
}

TEST_F(SecretMaskTest, AnOverlongSecretIsMaskedAsItStands) {
    Settings.PachubeAPIKey = QString(100'000, u'k') + " /";
    const QString key = Settings.PachubeAPIKey;
    EXPECT_EQ(mask_.Mask("key " + key + " again " + key), "key *** again ***");
}

TEST_F(SecretMaskTest, ASecretThatHoldsAnotherIsMaskedWhole) {
    mask_.Remember("abcdef");
    mask_.Remember("xxabcdefyy");
    mask_.Remember("abcdefghij");
    EXPECT_EQ(mask_.Mask("xxabcdefyy abcdefghij abcdef"), "*** *** ***");
}

TEST_F(SecretMaskTest, OnlyTheMostRecentSecretsAreRemembered) {
    mask_.Remember("first-secret");
    for (std::size_t i = 0; i < SecretMask::kRemembered; ++i)
        mask_.Remember(QStringLiteral("later-secret-%1").arg(i));
    EXPECT_EQ(mask_.Mask("first-secret later-secret-0"), "first-secret ***");
}

TEST_F(SecretMaskTest, NamedValuesAreMaskedWhateverTheyHold) {
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"Auth=DQAAAH4x\nSID=s1d\nLSID=ls1d", "Auth=***\nSID=***\nLSID=***"},
        {"/feeds/1.xml?key=K3Y&x=1", "/feeds/1.xml?key=***&x=1"},
        {"Authorization: AuthSub token=\"PMTOK\"\r\n", "Authorization: AuthSub token=***\r\n"},
        {R"({"header": "AuthSub token=\"PMTOK\""})", R"({"header": "AuthSub token=***"})"},
        {"<a href='x?Passwd=p4ss'>", "<a href='x?Passwd=***'>"},
        {"TOKEN='abc def' rest", "TOKEN=*** rest"},
        {"monkey=1 key=", "monkey=1 key=***"},
        {"Keys are fine; no token here.", "Keys are fine; no token here."},
    };
    for (const auto& c : cases) EXPECT_EQ(mask_.Mask(c.text), c.masked) << c.text;
}
