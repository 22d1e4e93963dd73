#pragma once

#include <QTimer>

// Stops a timer while it lives and gives it back the state it found: a nested pause finds it
// stopped and leaves it stopped, the outer one starts it again.
class TimerPause {
public:
    explicit TimerPause(QTimer& timer) : timer_(timer), wasActive_(timer.isActive()) {
        timer_.stop();
    }
    ~TimerPause() {
        if (wasActive_) {
            timer_.start();
        } else {
            timer_.stop();
        }
    }
    TimerPause(const TimerPause&) = delete;
    TimerPause& operator=(const TimerPause&) = delete;

private:
    QTimer& timer_;
    bool wasActive_;
};
