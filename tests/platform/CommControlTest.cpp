/*
 * Drives a serial port control from the far end of a pseudo-terminal and checks when it raises
 * OnComm, what Input hands back and which error numbers come from bad values or a failed opening.
 * The fixture links port number 3 to the terminal, OpenAsTheProgramDoes configures and opens the
 * control, and the tests then write bytes and run Qt's event loop so that the events can arrive. A
 * handler that calls Input takes the waiting bytes; one that doesn't leaves them to be offered
 * again. The SerialDevices tests need no control and cover how port numbers become device names.
 */
#include "platform/App.h"
#include "platform/CommControl.h"
#include "platform/ProgramError.h"
#include "tests/fixtures/PtyPair.h"
#include "tests/fixtures/RaisedError.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace platform;

namespace {

// One I/O-sample frame from address 1 with one sample (A0 512, A4 498).
const QByteArray kFrame = QByteArray::fromHex("7E000C830001 2C0001 2200 0200 01F2 37");

class CommControlTest : public testing::Test {
protected:
    void SetUp() override { dosDevices.Link(3, pty.SlavePath()); }

    // The port as the program opens it: every waiting byte per read, an event per byte.
    void OpenAsTheProgramDoes(CommControl& control) {
        // Port number and settings come first because an open control refuses both with
        // CommError::PortOpen. Threshold, length and mode can still be changed after the opening.
        control.SetCommPort(3);
        control.SetSettings(QStringLiteral("9600,N,8,1"));
        control.SetInputLen(0);
        control.SetRThreshold(1);
        control.SetInputMode(comInputModeBinary);
        control.SetPortOpen(true);
    }

    // Members are destroyed in reverse order: the control goes first, while the links and the
    // terminal it may still hold open exist. A new member that the control depends on belongs
    // above it.
    PtyPair pty;
    ScopedDosDevices dosDevices;
    CommControl comm;
};

// The frame is 16 bytes, sent as 7 and then 9. InputLen 0 makes one Input call take all that
// waits, so the two halves give exactly two events.
TEST_F(CommControlTest, FrameInTwoHalvesArrivesCompleteOverTwoReceiveEvents) {
    OpenAsTheProgramDoes(comm);
    ASSERT_TRUE(comm.PortOpen());
    QByteArray received;
    int events = 0;
    QObject::connect(&comm, &CommControl::OnComm, [&] {
        ++events;
        EXPECT_EQ(comm.CommEvent(), comEvReceive);
        const QVariant input = comm.Input();
        EXPECT_EQ(input.typeId(), QMetaType::QByteArray);
        received += input.toByteArray();
    });

    pty.Write(kFrame.left(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 7; }, 2000));
    EXPECT_EQ(events, 1);
    // The rest comes after the line has been quiet for a while: the device wakes the control.
    pty.WriteLater(kFrame.mid(7), 3 * CommControl::LatencyTime);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == kFrame.size(); }, 3000));
    EXPECT_EQ(received, kFrame);
    EXPECT_EQ(events, 2);
}

// A radio line delivers a frame a few bytes at a time: the pieces that come within the gathering
// time are offered together, not an event each.
TEST_F(CommControlTest, PiecesOfABurstAreOfferedTogether) {
    OpenAsTheProgramDoes(comm);
    QByteArray received;
    int events = 0;
    QObject::connect(&comm, &CommControl::OnComm, [&] {
        ++events;
        received += comm.Input().toByteArray();
    });
    const QByteArray burst = kFrame.repeated(8);
    constexpr int kPieces = 16;
    // 128 bytes divided by 16 gives pieces of 8, written at 0, 10 and so on to 150 ms. The piece
    // count has to divide the burst evenly, or the tail would never be written and the wait below
    // would run out.
    const qsizetype piece = burst.size() / kPieces;
    for (int i = 0; i < kPieces; ++i) pty.WriteLater(burst.mid(i * piece, piece), i * 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == burst.size(); }, 3000));
    EXPECT_EQ(received, burst);
    // A slow machine may split the burst once, but never offers it piece by piece.
    EXPECT_LE(events, 2);
}

// The busy flag stands for a program that can't read yet: the handler counts the event but leaves
// the bytes. Once the flag falls, the next repeated event must deliver the frame though the line
// has brought nothing new.
TEST_F(CommControlTest, BytesLeftUnreadAreOfferedAgainWithoutNewBytesAndWithoutSpinning) {
    OpenAsTheProgramDoes(comm);
    bool busy = true;
    int events = 0;
    QByteArray received;
    QObject::connect(&comm, &CommControl::OnComm, [&] {
        ++events;
        if (!busy) received += comm.Input().toByteArray();
    });

    pty.Write(kFrame);
    QTest::qWait(CommControl::LatencyTime + 10 * CommControl::RepeatInterval);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_GE(events, 3);   // raised again while the bytes wait ...
    EXPECT_LE(events, 20);  // ... at the repeat interval, not in a loop

    busy = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return received == kFrame; }, 1000));
    const int afterRead = events;
    QTest::qWait(200);
    EXPECT_EQ(events, afterRead);  // nothing waits, nothing is raised
}

TEST_F(CommControlTest, InputLengthModeAndThreshold) {
    OpenAsTheProgramDoes(comm);
    // A threshold of 0 turns the events off, but the bytes are still gathered and Input can fetch
    // them.
    comm.SetRThreshold(0);
    int events = 0;
    QObject::connect(&comm, &CommControl::OnComm, [&] { ++events; });
    pty.Write("ABCDEFGHIJ");
    QTest::qWait(200);
    EXPECT_EQ(events, 0);

    comm.SetInputMode(comInputModeText);
    // Ten bytes wait. Asking for 20 returns an empty string and takes none, asking for 4 takes
    // ABCD, and length 0 takes the remaining six, EFGHIJ.
    comm.SetInputLen(20);
    const QVariant tooFew = comm.Input();
    EXPECT_EQ(tooFew.typeId(), QMetaType::QString);
    EXPECT_EQ(tooFew.toString(), QString());  // fewer than InputLen wait: nothing is taken
    comm.SetInputLen(4);
    EXPECT_EQ(comm.Input().toString(), QStringLiteral("ABCD"));
    comm.SetInputLen(0);
    comm.SetInputMode(comInputModeBinary);
    EXPECT_EQ(comm.Input().toByteArray(), QByteArray("EFGHIJ"));

    pty.Write("K");
    QTest::qWait(100);
    EXPECT_EQ(events, 0);
    comm.SetRThreshold(1);  // bytes already waiting are offered
    ASSERT_TRUE(QTest::qWaitFor([&] { return events > 0; }, 1000));
    EXPECT_EQ(comm.Input().toByteArray(), QByteArray("K"));

    // Fewer bytes than the threshold wait for the ones that make it up.
    comm.SetRThreshold(12);
    // The count still holds the events raised for K, so it starts over. LMNOP is 5 bytes, short of
    // 12, and raises nothing in 600 ms; the 7 bytes of QRSTUVW bring the total to exactly 12.
    events = 0;
    pty.Write("LMNOP");
    QTest::qWait(600);
    EXPECT_EQ(events, 0);
    pty.Write("QRSTUVW");
    ASSERT_TRUE(QTest::qWaitFor([&] { return events > 0; }, 2000));
    EXPECT_EQ(comm.Input().toByteArray(), QByteArray("LMNOPQRSTUVW"));
}

TEST_F(CommControlTest, OpenFailuresLeaveThePortClosed) {
    CommControl other;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int number;
    };
    // Each case spoils one thing, and the loop first restores the link, port number and settings
    // that the case before it changed. The last case leaves the other control open on port 3,
    // which the checks after the loop build on, so it has to stay last.
    const std::vector<Case> cases = {
        {"missing device", [&] { dosDevices.Link(3, QStringLiteral("/nonexistent/ttyX")); },
         CommError::PortInvalid},
        {"no device for the number", [&] { comm.SetCommPort(255); }, CommError::PortInvalid},
        {"4 data bits", [&] { comm.SetSettings(QStringLiteral("9600,N,4,1")); },
         CommError::SetCommStateFailed},
        {"1.5 stop bits", [&] { comm.SetSettings(QStringLiteral("9600,N,8,1.5")); },
         CommError::SetCommStateFailed},
        {"device opened by another control", [&] { OpenAsTheProgramDoes(other); },
         CommError::HardwareNotAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dosDevices.Link(3, pty.SlavePath());
        comm.SetCommPort(3);
        comm.SetSettings(QStringLiteral("9600,N,8,1"));
        // The settings with 4 data bits or 1.5 stop bits are accepted here, outside the error
        // check; they are refused only when the device is opened.
        c.arrange();
        EXPECT_EQ(ErrorNumberOf([&] { comm.SetPortOpen(true); }), c.number);
        EXPECT_FALSE(comm.PortOpen());
    }

    ASSERT_TRUE(other.PortOpen());
    EXPECT_EQ(ErrorNumberOf([&] { other.SetPortOpen(true); }), CommError::PortAlreadyOpen);
    EXPECT_TRUE(other.PortOpen());
    other.SetPortOpen(false);
    comm.SetPortOpen(true);  // free again once the other control closed it
    EXPECT_TRUE(comm.PortOpen());
}

// Refused values must leave the earlier ones standing: the port number is still 1 after three bad
// numbers, and the settings are still the last good ones after the whole list of bad strings.
TEST_F(CommControlTest, PropertiesRejectBadValuesAndKeepTheirs) {
    for (const int16_t port : {int16_t(0), int16_t(256), int16_t(-1)}) {
        EXPECT_EQ(ErrorNumberOf([&] { comm.SetCommPort(port); }), CommError::PortInvalid) << port;
    }
    EXPECT_EQ(comm.CommPort(), 1);
    comm.SetCommPort(255);
    EXPECT_EQ(comm.CommPort(), 255);

    for (const char* good : {"9600,N,8,1", "19200,e,7,2", "300,M,5,1.5", " 115200 , s , 6 , 1 "}) {
        EXPECT_EQ(ErrorNumberOf([&] { comm.SetSettings(QString::fromLatin1(good)); }), 0) << good;
    }
    comm.SetSettings(QStringLiteral("4800,O,7,1"));
    // The bad strings cover too few and too many fields, a speed that is zero, signed, not a
    // number or past 32 bits, an unknown or doubled parity letter, and data or stop bits out of
    // range. A plus sign is refused too, though the number behind it is valid.
    for (const char* bad :
         {"", "9600", "9600,N,8", "9600,N,8,1,1", "0,N,8,1", "-9600,N,8,1", "+9600,N,8,1",
          "abc,N,8,1", "99999999999,N,8,1", "9600,X,8,1", "9600,NN,8,1", "9600,N,3,1", "9600,N,9,1",
          "9600,N,8,0", "9600,N,8,3", "9600,N,8,1.25", "9600;N;8;1"}) {
        EXPECT_EQ(ErrorNumberOf([&] { comm.SetSettings(QString::fromLatin1(bad)); }),
                  CommError::InvalidPropertyValue)
            << bad;
    }
    EXPECT_EQ(comm.Settings(), QStringLiteral("4800,O,7,1"));

    EXPECT_EQ(ErrorNumberOf([&] { comm.SetInputLen(-1); }), CommError::InvalidPropertyValue);
    EXPECT_EQ(ErrorNumberOf([&] { comm.SetRThreshold(-1); }), CommError::InvalidPropertyValue);
    EXPECT_EQ(ErrorNumberOf([&] { comm.SetInputMode(InputModeConstants(2)); }),
              CommError::InvalidPropertyValue);
    EXPECT_EQ(ErrorNumberOf([&] { comm.Input(); }), CommError::PortNotOpen);

    OpenAsTheProgramDoes(comm);
    EXPECT_EQ(ErrorNumberOf([&] { comm.SetCommPort(4); }), CommError::PortOpen);
    EXPECT_EQ(ErrorNumberOf([&] { comm.SetSettings(QStringLiteral("9600,N,8,1")); }),
              CommError::PortOpen);
    comm.SetPortOpen(false);
    comm.SetPortOpen(false);  // closing a closed port is no error
    EXPECT_FALSE(comm.PortOpen());
}

// The handler never reads, so the frame keeps being offered until the device goes. Closing has to
// end that repetition as well, and the unread bytes go with the port: Input then raises
// PortNotOpen instead of handing them out.
TEST_F(CommControlTest, DeviceThatDisappearsClosesThePortAndRaisesNothingMore) {
    OpenAsTheProgramDoes(comm);
    int events = 0;
    QObject::connect(&comm, &CommControl::OnComm, [&] { ++events; });  // leaves every byte
    pty.Write(kFrame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events > 0; }, 1000));

    pty.CloseMaster();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !comm.PortOpen(); }, 1000));
    const int atClose = events;
    QTest::qWait(200);
    EXPECT_EQ(events, atClose);
    EXPECT_EQ(ErrorNumberOf([&] { comm.Input(); }), CommError::PortNotOpen);
}

// USB adapters come before the rest, and the digits at the end count as a number: ttyUSB2 stands
// before ttyUSB10, which plain text order would reverse.
TEST(SerialDevices, PortNumbersCountAdaptersFirstThenByName) {
    const QStringList found = {"ttyS10",  "ttyS2",   "ttyUSB10", "ttyACM0", "ttyUSB1",
                               "ttyUSB2", "rfcomm0", "ttyS0",    "ttyAMA0"};
    const QStringList expected = {"ttyACM0", "ttyUSB1", "ttyUSB2", "ttyUSB10", "rfcomm0",
                                  "ttyAMA0", "ttyS0",   "ttyS2",   "ttyS10"};
    EXPECT_EQ(SerialDeviceOrder(found), expected);
}

// The lookup gives the link's target without asking whether it exists. A missing device shows only
// on opening, as PortInvalid.
TEST(SerialDevices, LinkNamesTheDeviceOfAPortNumber) {
    PtyPair pty;
    ScopedDosDevices dosDevices;
    dosDevices.Link(7, pty.SlavePath());
    EXPECT_EQ(SerialDeviceForPort(7), pty.SlavePath());
    dosDevices.Link(8, QStringLiteral("/nonexistent/ttyX"));
    EXPECT_EQ(SerialDeviceForPort(8), QStringLiteral("/nonexistent/ttyX"));
}

// The folder that the user links devices into is there after start-up, for the user alone,
// so the link can be made as the README says; a folder the user made already stays as it is.
TEST(SerialDevices, TheLinksFolderIsMadeForTheUserAlone) {
    // An empty string from MakeProgramFolders means success. The config folder doesn't exist yet,
    // so the call has to make all four levels, and the mode is checked on each one.
    QTemporaryDir home;
    ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    ASSERT_EQ(App::MakeProgramFolders(), QString());
    const QString links = home.filePath("config/Brackwen/Pellucor/dosdevices");
    EXPECT_EQ(App::DosDevicesFolder(), links);
    for (const QString& folder : {home.filePath("config"), home.filePath("config/Brackwen"),
                                  home.filePath("config/Brackwen/Pellucor"), links}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0) << folder.toStdString();
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
    }
    PtyPair pty;
    ASSERT_TRUE(QFile::link(pty.SlavePath(), links + "/com3"));
    EXPECT_EQ(SerialDeviceForPort(3), pty.SlavePath());

    // The folder is widened to 0750 and the call made again: the group's read bit must survive.
    ASSERT_TRUE(QFile::setPermissions(links, QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup));
    ASSERT_EQ(App::MakeProgramFolders(), QString());
    EXPECT_EQ(QFileInfo(links).permissions() & QFile::ReadGroup, QFile::ReadGroup);

    // A file where the folder should be: the failure names the folder.
    QTemporaryDir other;
    ScopedEnvironment blocked("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    ASSERT_TRUE(QDir(other.path()).mkpath("Brackwen/Pellucor"));
    QFile file(other.filePath("Brackwen/Pellucor/dosdevices"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_THAT(App::MakeProgramFolders().toStdString(),
                testing::StartsWith(file.fileName().toStdString() + ": "));
}

}  // namespace
