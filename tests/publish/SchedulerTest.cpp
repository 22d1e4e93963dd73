// The scheduler's boundaries and its runs, with the real CSV log and recorded services.

#include "PublishFixture.h"

#include "platform/OleDate.h"
#include "publish/CSVLog.h"
#include "publish/OnlineServices.h"
#include "publish/Scheduler.h"
#include "support/StoredText.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

std::string Text(double date) {
    return StoredText::FormatDate(date).toStdString();
}

// What each service was asked to post.
struct Call {
    std::string service;
    std::string when;
    bool useAverage = false;
    bool silent = false;
    std::shared_ptr<clsKillAWatt> meter;
    QString message;
};

class RecordedServices : public OnlineServices {
public:
    bool PostToPachube(double when, bool useAverage, bool silent) override {
        return Record("Pachube", when, useAverage, silent);
    }
    bool PostToGoogleDocs(double when, bool useAverage, bool silent) override {
        return Record("Google", when, useAverage, silent);
    }
    bool PostToPowerMeter(double when, bool useAverage, bool silent) override {
        return Record("PowerMeter", when, useAverage, silent);
    }
    bool PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& meter,
                       const QString& message, bool silent) override {
        Record("Twitter", when, false, silent);
        calls.back().meter = meter;
        calls.back().message = message;
        return false;
    }

    std::vector<Call> calls;
    std::function<void()> whilePosting;  // runs inside every post

private:
    bool Record(const char* service, double when, bool useAverage, bool silent) {
        calls.push_back({service, Text(when), useAverage, silent, nullptr, {}});
        if (whilePosting) whilePosting();
        return false;  // a failure changes nothing of the schedule
    }
};

class SchedulerTest : public PublishTest {
protected:
    SchedulerTest() { host_.AddMeter("Kitchen", 100, 100); }

    std::vector<std::string> Services() const {
        std::vector<std::string> names;
        for (const Call& call : services_.calls) names.push_back(call.service);
        return names;
    }
    // The timestamps of the CSV lines below the header.
    std::vector<std::string> Stamps() const {
        std::vector<std::string> stamps;
        for (const QString& line : CsvLines().mid(1))
            stamps.push_back(line.section(", ", 0, 0).toStdString());
        return stamps;
    }

    CSVLog csv_{host_};
    RecordedServices services_;
    Scheduler scheduler_{host_, csv_, services_};
};

double OnDay(int hour, int minute, int second) {
    return platform::DateSerial(2024, 3, 5) + platform::TimeSerial(hour, minute, second);
}

}  // namespace

TEST(NextLogTime, BoundariesOfTheHourAndTheDay) {
    struct Case {
        const char* unit;
        int32_t interval;
        double from;
        double next;
    };
    const double tomorrow = platform::DateSerial(2024, 3, 6);
    const Case cases[] = {
        {"s", 300, OnDay(10, 7, 30), OnDay(10, 10, 0)},
        {"s", 300, OnDay(10, 10, 0), OnDay(10, 15, 0)},  // on a boundary: the next one
        {"s", 300, OnDay(10, 59, 59), OnDay(11, 0, 0)},
        {"s", 3600, OnDay(10, 0, 0), OnDay(11, 0, 0)},
        {"s", 3600, OnDay(23, 59, 59), tomorrow},
        {"s", 300, OnDay(23, 55, 0), tomorrow},  // the last boundary of the day
        {"s", 420, OnDay(10, 57, 0), OnDay(11, 3, 0)},
        {"s", 420, OnDay(11, 3, 0), OnDay(11, 7, 0)},
        {"h", 24, OnDay(10, 7, 30), tomorrow},
        {"h", 1, OnDay(10, 7, 30), OnDay(11, 0, 0)},
        {"h", 5, OnDay(22, 30, 0), tomorrow + platform::TimeSerial(1, 0, 0)},
        {"h", 6, OnDay(0, 0, 0), OnDay(6, 0, 0)},
        {"s", 0, OnDay(10, 7, 30), OnDay(10, 7, 30)},  // interval 0: From itself
        {"h", 0, OnDay(10, 7, 30), OnDay(10, 7, 30)},
        // A time built by adding seconds is a hair off the boundary as a double; counted in
        // whole milliseconds it is the boundary, and 900 s stay 900 s.
        {"s", 900, OnDay(10, 0, 0) + 900.0 / 86400, OnDay(10, 30, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.interval << " from " << Text(c.from));
        EXPECT_EQ(Text(NextLogTime(c.unit, c.interval, c.from)), Text(c.next));
        EXPECT_EQ(platform::ToMilliseconds(NextLogTime(c.unit, c.interval, c.from)),
                  platform::ToMilliseconds(c.next));
    }
    EXPECT_EQ(Text(LastLogTime("s", 300, OnDay(10, 31, 7))), Text(OnDay(10, 30, 0)));
    EXPECT_EQ(Text(LastLogTime("s", 300, OnDay(10, 30, 0))), Text(OnDay(10, 30, 0)));
    EXPECT_EQ(Text(LastLogTime("h", 6, OnDay(13, 0, 1))), Text(OnDay(12, 0, 0)));
}

TEST_F(SchedulerTest, DueOutputsRunInTheirOrderWithTheirOwnTimes) {
    Settings.LogToPachube = Settings.LogToGoogle = Settings.LogToPowerMeter = true;
    Settings.LogToTwitter = true;
    Settings.GoogleInterval = 600;
    scheduler_.NextCSVTime = OnDay(10, 15, 0);
    scheduler_.NextPachubeTime = OnDay(10, 15, 0);
    scheduler_.NextGoogleTime = OnDay(10, 10, 0);
    scheduler_.NextPowerMeterTime = OnDay(10, 10, 0);
    scheduler_.NextTwitterTime = OnDay(10, 0, 0);
    bool csvBeforePachube = false;
    services_.whilePosting = [&] {
        if (services_.calls.size() == 1) csvBeforePachube = CsvLines().size() == 2;
    };

    scheduler_.RunScheduledLogging(OnDay(10, 15, 0));  // equal to the next time: due

    EXPECT_TRUE(csvBeforePachube);
    EXPECT_THAT(Stamps(), ElementsAre("3/5/2024 10:15:00 AM"));
    EXPECT_THAT(Services(), ElementsAre("Pachube", "Google", "PowerMeter", "Twitter"));
    EXPECT_EQ(services_.calls[0].when, "2024-03-05 10:15:00");
    EXPECT_EQ(services_.calls[1].when, "2024-03-05 10:10:00");
    EXPECT_EQ(services_.calls[2].when, "2024-03-05 10:10:00");
    EXPECT_EQ(services_.calls[3].when, "2024-03-05 10:00:00");
    for (const Call& call : services_.calls) {
        EXPECT_TRUE(call.silent);
        EXPECT_EQ(call.useAverage, call.service != "Twitter");
    }
    EXPECT_EQ(services_.calls[3].meter, host_.meters.front());
    EXPECT_EQ(services_.calls[3].message, Settings.TwitterMessage);
    // Every next time from the tick's time, though every service failed.
    EXPECT_EQ(Text(scheduler_.NextCSVTime), "2024-03-05 10:20:00");
    EXPECT_EQ(Text(scheduler_.NextPachubeTime), "2024-03-05 10:20:00");
    EXPECT_EQ(Text(scheduler_.NextGoogleTime), "2024-03-05 10:20:00");
    EXPECT_EQ(Text(scheduler_.NextPowerMeterTime), "2024-03-05 10:20:00");
    EXPECT_EQ(Text(scheduler_.NextTwitterTime), "2024-03-06");

    // Before the next times, or switched off: nothing runs and nothing moves.
    services_.calls.clear();
    scheduler_.RunScheduledLogging(OnDay(10, 19, 59));
    Settings.LogToCSV = Settings.LogToPachube = false;
    scheduler_.RunScheduledLogging(OnDay(10, 20, 0));
    EXPECT_THAT(Services(), ElementsAre("Google", "PowerMeter"));
    EXPECT_EQ(Text(scheduler_.NextCSVTime), "2024-03-05 10:20:00");
    EXPECT_EQ(Text(scheduler_.NextPachubeTime), "2024-03-05 10:20:00");
    EXPECT_EQ(CsvLines().size(), 2);
}

TEST_F(SchedulerTest, LateTickIsStampedWithTheLatestBoundaryOnce) {
    scheduler_.NextCSVTime = OnDay(10, 15, 0);
    scheduler_.RunScheduledLogging(OnDay(10, 15, 1));  // a second late: its own boundary
    EXPECT_EQ(Text(scheduler_.NextCSVTime), "2024-03-05 10:20:00");

    // Three boundaries missed (the computer slept): one line, for the values it holds.
    scheduler_.RunScheduledLogging(OnDay(10, 36, 7));
    EXPECT_EQ(Text(scheduler_.NextCSVTime), "2024-03-05 10:40:00");
    // A switch turned on after hours off: the same.
    Settings.LogToPachube = true;
    scheduler_.NextPachubeTime = OnDay(6, 5, 0);
    scheduler_.RunScheduledLogging(OnDay(10, 41, 0));

    EXPECT_THAT(Stamps(), ElementsAre("3/5/2024 10:15:00 AM", "3/5/2024 10:35:00 AM",
                                      "3/5/2024 10:40:00 AM"));
    ASSERT_EQ(services_.calls.size(), 1u);
    EXPECT_EQ(services_.calls[0].when, "2024-03-05 10:40:00");
    EXPECT_EQ(Text(scheduler_.NextPachubeTime), "2024-03-05 10:45:00");
}

// Around one whole interval late: up to just before it the line belongs to its own boundary;
// from exactly one interval on, the tick's values are those of the boundary it came at.
TEST_F(SchedulerTest, ATickAWholeIntervalLateIsStampedWithTheBoundaryItCameAt) {
    struct Case {
        const char* what;
        double tick;
        const char* stamp;
        const char* next;
    };
    const double ms = 1.0 / 86'400'000;
    const Case cases[] = {
        {"a millisecond short of one interval", OnDay(10, 20, 0) - ms, "3/5/2024 10:15:00 AM",
         "2024-03-05 10:20:00"},
        {"exactly one interval", OnDay(10, 20, 0), "3/5/2024 10:20:00 AM", "2024-03-05 10:25:00"},
        {"a millisecond more", OnDay(10, 20, 0) + ms, "3/5/2024 10:20:00 AM",
         "2024-03-05 10:25:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(CsvPath());
        scheduler_.NextCSVTime = OnDay(10, 15, 0);
        scheduler_.RunScheduledLogging(c.tick);
        EXPECT_THAT(Stamps(), ElementsAre(c.stamp));
        EXPECT_EQ(Text(scheduler_.NextCSVTime), c.next);
    }
}

TEST_F(SchedulerTest, SlowPostDoesNotShiftTheSchedule) {
    Settings.LogToPachube = true;
    scheduler_.NextPachubeTime = OnDay(10, 15, 0);
    services_.whilePosting = [&] { clock_.Advance(7 * 60 * 1000); };  // the reply took 7 minutes
    scheduler_.RunScheduledLogging(OnDay(10, 15, 0));
    EXPECT_EQ(Text(scheduler_.NextPachubeTime), "2024-03-05 10:20:00");
}

TEST_F(SchedulerTest, FirstTimesAreTheNextBoundariesAfterTheStart) {
    clock_.Set(OnDay(9, 12, 40), 1000);
    Settings.TwitterInterval = 6;
    Settings.LogToCSV = false;  // the switches do not matter
    scheduler_.ScheduleFirstTimes();
    EXPECT_EQ(Text(scheduler_.NextCSVTime), "2024-03-05 09:15:00");
    EXPECT_EQ(Text(scheduler_.NextPachubeTime), "2024-03-05 09:15:00");
    EXPECT_EQ(Text(scheduler_.NextGoogleTime), "2024-03-05 09:15:00");
    EXPECT_EQ(Text(scheduler_.NextPowerMeterTime), "2024-03-05 09:20:00");
    EXPECT_EQ(Text(scheduler_.NextTwitterTime), "2024-03-05 12:00:00");
}

TEST_F(SchedulerTest, AClockPutBackRunsAtTheNextBoundaryAfterItsNewTime) {
    Settings.LogToPachube = Settings.LogToTwitter = true;
    Settings.TwitterInterval = 1;
    // One tick a second up to the time, as the running program makes them.
    const auto tickUntil = [&](double end) {
        while (platform::Now() < end) {
            clock_.Advance(1000);
            scheduler_.RunScheduledLogging(platform::Now());
        }
    };
    clock_.Set(OnDay(10, 14, 58), 0);
    scheduler_.ScheduleFirstTimes();
    tickUntil(OnDay(10, 17, 0));
    // Put back less than an interval: the next time stays, 10:15 is not written again.
    clock_.Set(OnDay(10, 15, 0), 200'000);
    tickUntil(OnDay(10, 19, 59));
    EXPECT_THAT(Stamps(), ElementsAre("3/5/2024 10:15:00 AM"));

    // A time sync puts the clock back a day: every output goes on from the new time.
    clock_.Set(OnDay(10, 16, 0) - 1, 500'000);
    tickUntil(OnDay(10, 19, 59) - 1);
    EXPECT_EQ(Stamps().size(), 1u);
    tickUntil(OnDay(11, 0, 0) - 1);
    EXPECT_THAT(Stamps(),
                ElementsAre("3/5/2024 10:15:00 AM", "3/4/2024 10:20:00 AM", "3/4/2024 10:25:00 AM",
                            "3/4/2024 10:30:00 AM", "3/4/2024 10:35:00 AM", "3/4/2024 10:40:00 AM",
                            "3/4/2024 10:45:00 AM", "3/4/2024 10:50:00 AM", "3/4/2024 10:55:00 AM",
                            "3/4/2024 11:00:00 AM"));
    std::vector<std::string> pachube;
    std::vector<std::string> twitter;
    for (const Call& call : services_.calls)
        (call.service == "Twitter" ? twitter : pachube).push_back(call.when);
    EXPECT_EQ(pachube.size(), 10u);
    EXPECT_EQ(pachube[1], "2024-03-04 10:20:00");
    EXPECT_THAT(twitter, ElementsAre("2024-03-04 11:00:00"));
    EXPECT_EQ(Text(scheduler_.NextCSVTime), "2024-03-04 11:05:00");
    EXPECT_EQ(Text(scheduler_.NextTwitterTime), "2024-03-04 12:00:00");
}

TEST_F(SchedulerTest, DayOfTicksGivesOneLinePerBoundary) {
    struct Case {
        const char* what;
        QDate day;
        size_t lines;
        size_t distinct;
    };
    // The local day as the clock of New York reads it, one tick per real second. When the
    // clock falls back, the boundaries of the hour it shows again are written again.
    const QTimeZone newYork("America/New_York");
    for (const Case& c : {Case{"an ordinary day", QDate(2024, 3, 5), 288u, 288u},
                          Case{"spring forward", QDate(2024, 3, 10), 276u, 276u},
                          Case{"fall back", QDate(2024, 11, 3), 299u, 288u}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(CsvPath());
        const auto local = [&](qint64 epoch) {
            const QDateTime t = QDateTime::fromSecsSinceEpoch(epoch, newYork);
            return platform::DateSerial(t.date().year(), t.date().month(), t.date().day()) +
                   platform::TimeSerial(t.time().hour(), t.time().minute(), t.time().second());
        };
        const qint64 start = QDateTime(c.day, QTime(0, 0), newYork).toSecsSinceEpoch();
        const qint64 end = QDateTime(c.day.addDays(1), QTime(0, 0), newYork).toSecsSinceEpoch();
        clock_.Set(local(start), 0);
        scheduler_.ScheduleFirstTimes();
        for (qint64 second = start + 1; second <= end; ++second) {
            clock_.Set(local(second), static_cast<int32_t>(second - start) * 1000);
            scheduler_.RunScheduledLogging(platform::Now());
        }
        const std::vector<std::string> stamps = Stamps();
        EXPECT_EQ(stamps.size(), c.lines);
        EXPECT_EQ(std::set<std::string>(stamps.begin(), stamps.end()).size(), c.distinct);
        for (const std::string& stamp : stamps) {
            const bool repeated = std::count(stamps.begin(), stamps.end(), stamp) > 1;
            EXPECT_TRUE(!repeated || stamp.find(" 1:") != std::string::npos) << stamp;
        }
        for (const QString& line : CsvLines().mid(1)) {
            const QTime time = QTime::fromString(line.section(", ", 0, 0).section(' ', 1),
                                                 QStringLiteral("h:mm:ss AP"));
            EXPECT_EQ(time.second(), 0) << line.toStdString();
            EXPECT_EQ(time.minute() % 5, 0) << line.toStdString();
            // Never a time that the clock did not show.
            EXPECT_TRUE(c.day != QDate(2024, 3, 10) || time.hour() != 2) << line.toStdString();
        }
    }
}
