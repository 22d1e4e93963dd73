// The edge between Qt's event loop and the program's handlers: whatever a handler's body
// throws ends in the handler's report, worded as the program words its failures, and the event
// loop goes on delivering events.

#include "app/HandlerEdge.h"
#include "platform/ProgramError.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

struct Case {
    const char* name;
    std::function<void()> body;
    const char* report;
};

const Case kCases[] = {
    {"a program error", [] { throw ProgramError::Overflow(QStringLiteral("clsKillAWatt")); },
     "Overflow"},
    {"an index out of range", [] { throw std::out_of_range("map::at"); }, "Subscript out of range"},
    {"memory that ran out", [] { throw std::bad_alloc(); }, "Out of memory"},
    {"another exception", [] { throw std::runtime_error("no more handles"); }, "no more handles"},
    {"something that is no exception", [] { throw 42; }, "Internal error"},
};

}  // namespace

TEST(HandlerEdge, AFailureOfAnyKindEndsInTheReportInTheProgramsWords) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QStringList reports;
        HandlerEdge::Run(c.body, [&](const QString& failure) { reports << failure; });
        EXPECT_EQ(reports, QStringList{c.report});
    }
    bool ran = false;
    HandlerEdge::Run([&] { ran = true; }, [](const QString&) { ADD_FAILURE() << "a report"; });
    EXPECT_TRUE(ran);
}

TEST(HandlerEdge, ATimerWhoseHandlerFailsKeepsFiring) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QStringList reports;
        QEventLoop loop;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            HandlerEdge::Run(c.body, [&](const QString& failure) {
                reports << failure;
                if (reports.size() == 3) loop.quit();
            });
        });
        timer.start();
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a timer that stopped
        loop.exec();
        EXPECT_EQ(reports, QStringList({c.report, c.report, c.report}));
    }
}
