// The real program as a German user runs it: Qt and the C library both take de_DE from the
// environment, where numbers are written with a decimal comma. What the program writes for
// machines keeps "." whatever the locale: the store (numbers and the history lists, which are
// joined by commas), and the Pachube document. A restart reads the history back unchanged.
#include "tests/fixtures/TestHttpServer.h"
#include "tests/program/ProgramRun.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace {

const QString kFridge = kMetersKey + QStringLiteral("\\Fridge");

// A number in the stored form: digits with "." and an exponent, never a comma.
std::optional<double> StoredNumber(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^-?\\d+(\\.\\d+)?(E[+-]\\d+)?$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    return text.toDouble();
}

// The minute history's slots, each in the stored form; NoValue slots left out.
std::vector<double> MinuteHistory(const QString& text) {
    const QStringList pieces = text.split(u',');
    EXPECT_EQ(pieces.size(), 60) << text.toStdString();
    std::vector<double> values;
    for (const QString& piece : pieces) {
        const std::optional<double> value = StoredNumber(piece);
        EXPECT_TRUE(value) << piece.toStdString();
        if (value && *value != 1E+308) values.push_back(*value);
    }
    return values;
}

class GermanUserRun : public ProgramRun {
protected:
    GermanUserRun() {
        env_.insert("LANG", "de_DE.UTF-8");
        env_.insert("LC_ALL", "de_DE.UTF-8");
    }
};

}  // namespace

TEST_F(GermanUserRun, StoresAndPostsNumbersWithAPointAndReadsItsHistoryBackAfterARestart) {
    TestHttpServer pachube;
    pachube.Reply(ScriptedReply().WithBody(" "));
    AddMeter("Fridge", 1);
    AddSetting("LogToPachube", "True");
    AddSetting("PachubeInterval", "60");
    AddSetting("PachubeFeedURL", pachube.Url("/api/feeds/1.xml"));
    AddSetting("PachubeAPIKey", "KEY");
    WaitClearOfTheNextMinute();
    StartRadio({"--meter", "1:100:0.93", "--interval", "1"});
    Start();
    QElapsedTimer running;
    running.start();

    // The first Pachube post comes at the next minute, after some seconds of readings.
    ASSERT_TRUE(pachube.WaitForRequests(1, 75000))
        << pellucor_.readAllStandardError().toStdString();
    const QString body = QString::fromUtf8(pachube.Requests()[0].Body);
    const QRegularExpressionMatch value =
        QRegularExpression(QStringLiteral("<value [^>]*>([^<]*)</value>")).match(body);
    ASSERT_TRUE(value.hasMatch()) << body.toStdString();
    const std::optional<double> watts = StoredNumber(value.captured(1));
    ASSERT_TRUE(watts) << value.captured(1).toStdString();
    EXPECT_NEAR(*watts, 100, 5);

    // Enough seconds of readings for a history worth reading back.
    QTest::qWait(std::max<qint64>(0, 20000 - running.elapsed()));
    Stop();
    const std::optional<double> usage = StoredNumber(RegistryValue(kFridge, "UsageSinceReset"));
    ASSERT_TRUE(usage) << RegistryValue(kFridge, "UsageSinceReset").toStdString();
    EXPECT_GT(*usage, 0);
    const std::vector<double> before = MinuteHistory(RegistryValue(kFridge, "DemandRecentMinute"));
    EXPECT_GE(before.size(), 10u);
    for (const double slot : before) EXPECT_NEAR(slot, 100, 5);

    // A restart, without the radio: what was stored is read back and stored again as it was.
    radio_.kill();
    radio_.waitForFinished(5000);
    Start();
    QTest::qWait(2000);
    Stop();
    const std::optional<double> usageAfter =
        StoredNumber(RegistryValue(kFridge, "UsageSinceReset"));
    ASSERT_TRUE(usageAfter);
    EXPECT_DOUBLE_EQ(*usageAfter, *usage);
    const std::vector<double> after = MinuteHistory(RegistryValue(kFridge, "DemandRecentMinute"));
    EXPECT_GE(after.size(), before.size() - 5);  // the slots that a few seconds moved out
    for (const double slot : after) EXPECT_NEAR(slot, 100, 5);
}
