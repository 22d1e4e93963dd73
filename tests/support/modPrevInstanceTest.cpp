/*
 * Runs the helper program as separate processes and judges by their output and exit codes which
 * copy stays and which one hands over and ends. The copies of one test share a temporary runtime
 * directory, where the first one's socket lies, and that directory keeps them apart from other
 * tests. A test must read the line "first" before it starts another copy or connects, because
 * until then the roles are not settled.
 */
#include "tests/fixtures/ScopedEnvironment.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two real copies of a small program, as two starts of Pellucor would be.
class PrevInstance : public testing::Test {
protected:
    std::unique_ptr<QProcess> Start() {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(INSTANCE_HELPER), {});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }
    static QByteArray NextLine(QProcess& process) {
        // Output can arrive in pieces, so the loop waits until a whole line is there. After 10
        // seconds without new data it gives an empty array, which matches no expected line and so
        // fails the test instead of hanging it.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000)) return {};
        return process.readLine().trimmed();
    }
    // A later start runs to its end: its one line and its exit code.
    std::pair<QByteArray, int> RunSecond() {
        auto second = Start();
        EXPECT_TRUE(second->waitForFinished(10000));
        return {second->readAllStandardOutput().trimmed(), second->exitCode()};
    }

    QTemporaryDir runtime_;
};

TEST_F(PrevInstance, SecondStartBringsTheFirstForwardAndEnds) {
    auto first = Start();
    ASSERT_EQ(NextLine(*first), "first");

    EXPECT_EQ(RunSecond(), std::make_pair(QByteArray("came forward"), 0));
    EXPECT_EQ(NextLine(*first), "come forward");
    EXPECT_EQ(RunSecond(), std::make_pair(QByteArray("came forward"), 0));
    EXPECT_EQ(NextLine(*first), "come forward");
    first->kill();
    first->waitForFinished();
}

TEST_F(PrevInstance, CrashedInstanceDoesNotBlockTheNextStart) {
    auto crashed = Start();
    ASSERT_EQ(NextLine(*crashed), "first");
    crashed->kill();  // SIGKILL: no clean-up, the socket file stays
    crashed->waitForFinished();

    auto next = Start();
    EXPECT_EQ(NextLine(*next), "first");
    EXPECT_EQ(RunSecond(), std::make_pair(QByteArray("came forward"), 0));
    next->kill();
    next->waitForFinished();
}

TEST_F(PrevInstance, AnyOtherRequestIsRefused) {
    auto first = Start();
    ASSERT_EQ(NextLine(*first), "first");

    QLocalSocket client;
    client.connectToServer(runtime_.path() + QStringLiteral("/Pellucor.socket"));
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write("show yourself\n");
    client.waitForBytesWritten(5000);
    // The instance hangs up without an answer and without coming forward.
    EXPECT_TRUE(client.state() == QLocalSocket::UnconnectedState ||
                client.waitForDisconnected(5000));
    EXPECT_EQ(client.readAll(), QByteArray());
    // canReadLine catches a line that has already arrived, and the 300 ms wait catches one still
    // on its way.
    EXPECT_FALSE(first->canReadLine() || first->waitForReadyRead(300));
    first->kill();
    first->waitForFinished();
}

}  // namespace
