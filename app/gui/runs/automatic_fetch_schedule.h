// When the window fetches by itself. The next run is due at a wall-clock
// time, which a timer checks once a minute: a computer that slept through
// several intervals finds the run due once when it wakes, not once for each
// interval missed.
#pragma once

#include "settings/automatic_fetch_settings.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace tessholm {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

class AutomaticFetchSchedule : public QObject {
    Q_OBJECT

public:
    // minute: how long one minute of the settings lasts (tests shorten it).
    AutomaticFetchSchedule(std::chrono::milliseconds minute, WallClock clock, QObject* parent = nullptr);

    // Off, or the next run due one interval from now; settings that leave
    // it on with the same interval change nothing.
    void apply(const AutomaticFetchSettings& settings);
    // When the next run is due; none while automatic fetching is off.
    std::optional<std::chrono::system_clock::time_point> next_due() const { return due_; }

signals:
    // A run is due; the next one is due an interval later, whether this one
    // starts or not.
    void due();

private:
    void _check();

    std::chrono::milliseconds minute_;
    WallClock clock_;
    std::chrono::milliseconds interval_{};
    std::optional<std::chrono::system_clock::time_point> due_;
    QTimer* timer_ = nullptr;
};

}  // namespace tessholm
