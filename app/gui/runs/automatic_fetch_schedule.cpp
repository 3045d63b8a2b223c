#include "runs/automatic_fetch_schedule.h"

#include <QTimer>

#include <utility>

namespace tessholm {

AutomaticFetchSchedule::AutomaticFetchSchedule(std::chrono::milliseconds minute, WallClock clock, QObject* parent)
    : QObject(parent), minute_(minute), clock_(std::move(clock)), timer_(new QTimer(this)) {
    timer_->setInterval(minute_);
    connect(timer_, &QTimer::timeout, this, &AutomaticFetchSchedule::_check);
}

void AutomaticFetchSchedule::apply(const AutomaticFetchSettings& settings) {
    if (!settings.enabled) {
        timer_->stop();
        due_.reset();
        return;
    }
    const std::chrono::milliseconds interval = minute_ * settings.every_minutes;
    if (due_ && interval == interval_) return;  // on as it was: the wait goes on
    interval_ = interval;
    due_ = clock_() + interval_;
    timer_->start();
}

void AutomaticFetchSchedule::_check() {
    if (!due_) return;
    const auto now = clock_();
    if (now >= *due_) {
        due_ = now + interval_;
        emit due();
    } else if (*due_ - now > interval_) {
        // The clock was put back: wait one interval from the new time, not the old one.
        due_ = now + interval_;
    }
}

}  // namespace tessholm
