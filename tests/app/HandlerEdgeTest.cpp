// The edge between Qt's event loop and the program's handlers: whatever a handler's body
// throws ends in the handler's report, worded as the program words its failures, and the event
// loop goes on delivering events.

#include "HandlerFailures.h"

#include "app/HandlerEdge.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <iterator>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// The program's own failures, and the rarer ones.
std::vector<HandlerFailure> AllFailures() {
    std::vector<HandlerFailure> failures(std::begin(kHandlerFailures), std::end(kHandlerFailures));
    failures.push_back({"memory that ran out", [] { throw std::bad_alloc(); }, "Out of memory"});
    failures.push_back({"another exception", [] { throw std::runtime_error("no more handles"); },
                        "no more handles"});
    failures.push_back({"something that is no exception", [] { throw 42; }, "Internal error"});
    return failures;
}

}  // namespace

TEST(HandlerEdge, AFailureOfAnyKindEndsInTheReportInTheProgramsWords) {
    for (const HandlerFailure& c : AllFailures()) {
        SCOPED_TRACE(c.name);
        QStringList reports;
        HandlerEdge::Run(c.raise, [&](const QString& failure) { reports << failure; });
        EXPECT_EQ(reports, QStringList{c.reported});
    }
    bool ran = false;
    HandlerEdge::Run([&] { ran = true; }, [](const QString&) { ADD_FAILURE() << "a report"; });
    EXPECT_TRUE(ran);
}

TEST(HandlerEdge, ATimerWhoseHandlerFailsKeepsFiring) {
    for (const HandlerFailure& c : AllFailures()) {
        SCOPED_TRACE(c.name);
        QStringList reports;
        QEventLoop loop;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            HandlerEdge::Run(c.raise, [&](const QString& failure) {
                reports << failure;
                if (reports.size() == 3) loop.quit();
            });
        });
        timer.start();
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a timer that stopped
        loop.exec();
        EXPECT_EQ(reports, QStringList({c.reported, c.reported, c.reported}));
    }
}
