// The real program and the radio as a new user connects them: the folder that the port's link
// goes into is there after the first start, and a radio linked after start is read once the
// port is tried again, without a restart.
#include "tests/program/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

class RadioRun : public ProgramRun {
protected:
    QString LinksFolder() const { return home_.filePath("config/Brackwen/Pellucor/dosdevices"); }
};

}  // namespace

TEST_F(RadioRun, TheFolderForThePortsLinkIsThereAfterTheFirstStart) {
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(LinksFolder()).isDir(); }, 10000));
    EXPECT_EQ(QFileInfo(LinksFolder()).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadUser |
                                                          QFile::WriteUser | QFile::ExeUser);
    EXPECT_TRUE(QFile::link("/dev/ttyUSB0", LinksFolder() + "/com3"));
    QTest::qWait(2000);  // the program runs on, and a stop finds it ready
    Stop();
}

// The adapter's link names nothing at start-up (the adapter is not plugged in yet); the
// radio comes a few seconds later.
TEST_F(RadioRun, ARadioLinkedAfterStartIsReadWithoutARestart) {
    AddMeter("Fridge", 1);
    ASSERT_TRUE(QDir().mkpath(LinksFolder()));
    ASSERT_TRUE(QFile::link(home_.filePath("no-adapter"), LinksFolder() + "/com3"));
    Start();
    QTest::qWait(3000);
    StartRadio({"--meter", "1:100"});
    // The port is tried every 10 s; a frame every 2 s, the second one adds energy.
    QTest::qWait(15000);
    Stop();
    bool ok = false;
    const double wh = RegistryValue(kMetersKey + "\\Fridge", "UsageSinceReset").toDouble(&ok);
    ASSERT_TRUE(ok);
    EXPECT_GT(wh, 0);
    EXPECT_NEAR(RegistryValue(kMetersKey + "\\Fridge", "PeakSinceReset").toDouble(), 100, 1);
}
