/*
 * Checks SingleInstance against the real file system: one claim per program name, a socket closed
 * to other users, takeover of a socket file nobody serves, and the choice of folder. The fixture
 * points XDG_RUNTIME_DIR at a fresh temporary folder, which keeps these claims apart from those of
 * a running program. The last test unsets that variable and sets TMPDIR, to reach the second
 * choice of folder.
 */
#include "platform/SingleInstance.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using platform::SingleInstance;

mode_t Mode(const QString& path) {
    struct stat info {};
    // lstat reads the path itself and follows no symbolic link; if it fails, the zeroed struct
    // makes the result 0.
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode;
}

class SingleInstanceTest : public testing::Test {
protected:
    QTemporaryDir runtime_;  // made 0700, as a runtime folder is
    // Must stay below runtime_: members are built in order of declaration, and this one reads its
    // path.
    ScopedEnvironment xdg_{"XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path())};
};

TEST_F(SingleInstanceTest, OneClaimAtATimeOnASocketOnlyTheUserReaches) {
    SingleInstance first(QStringLiteral("Test"));
    SingleInstance second(QStringLiteral("Test"));
    ASSERT_TRUE(first.Claim());
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(SingleInstance(QStringLiteral("Other")).Claim());  // another program

    const QString socket = first.SocketPath();
    EXPECT_EQ(socket, runtime_.path() + QStringLiteral("/Test.socket"));
    EXPECT_TRUE(S_ISSOCK(Mode(socket)));
    EXPECT_EQ(Mode(socket) & 077, 0u);

    first.Release();
    EXPECT_TRUE(second.Claim());
}

TEST_F(SingleInstanceTest, SocketLeftByACrashedInstanceIsReplaced) {
    // A bound socket whose owner is gone: the file stays, nobody answers.
    const QByteArray path = QFile::encodeName(runtime_.path() + QStringLiteral("/Test.socket"));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // close doesn't unlink the path, and listen was never called, so a connection to it is
    // refused.
    close(fd);

    SingleInstance instance(QStringLiteral("Test"));
    ASSERT_TRUE(instance.Claim());
    // A successful connection proves that a live listener now stands behind the same path.
    QLocalSocket client;
    client.connectToServer(QString::fromLocal8Bit(path));
    EXPECT_TRUE(client.waitForConnected(1000));
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAPrivateOneInTheTemporaryFolder) {
    QTemporaryDir temp;
    ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnvironment tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QString folder = temp.path() + QStringLiteral("/pellucor-%1").arg(getuid());

    SingleInstance instance(QStringLiteral("Test"));
    EXPECT_EQ(instance.SocketPath(), folder + QStringLiteral("/Test.socket"));
    // Read before any Claim, so the folder must already exist once the path has been asked for.
    EXPECT_EQ(Mode(folder) & 0777, 0700u);

    // A folder there that others may enter is not used; the program still starts.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0777), 0);
    // The same object gave a path before the chmod, so the folder has to be checked anew on this
    // call.
    EXPECT_EQ(instance.SocketPath(), QString());
    EXPECT_TRUE(instance.Claim());
}

}  // namespace
