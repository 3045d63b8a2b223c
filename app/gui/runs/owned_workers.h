// The window's worker threads: each piece of work runs on a thread of its
// own, which this object owns. Destroying it waits until every thread has
// returned, so that no worker outlives the window that started it: whoever
// destroys it first asks long work to stop (a fetch run has its stop signal).
#pragma once

#include <QObject>

#include <cstddef>
#include <functional>
#include <vector>

class QThread;

namespace tessholm {

class OwnedWorkers : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~OwnedWorkers() override;

    // Runs the work on a new thread. The work reports only through what it captured.
    void start(std::function<void()> work);

    // The threads started and not yet seen to have returned.
    std::size_t running() const { return threads_.size(); }

    // Waits until every thread has returned.
    void wait_for_all();

private:
    std::vector<QThread*> threads_;
};

}  // namespace tessholm
