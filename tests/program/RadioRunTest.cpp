// The real program and the radio as a new user connects them: the folder that the port's link
// goes into is there after the first start.
#include "tests/program/ProgramRun.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

namespace {

class RadioRun : public ProgramRun {
protected:
    QString LinksFolder() const { return home_.filePath("config/Brackwen/Pellucor/dosdevices"); }

    void Stop() {
        Signal(SIGTERM);
        ASSERT_TRUE(pellucor_.waitForFinished(10000));
        EXPECT_EQ(pellucor_.exitCode(), 0) << pellucor_.readAllStandardError().toStdString();
    }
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
