#include "runs/owned_workers.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace tessholm {
namespace {

class WorkThread : public QThread {
public:
    explicit WorkThread(std::function<void()> work) : work_(std::move(work)) {}

protected:
    void run() override { work_(); }

private:
    std::function<void()> work_;
};

}  // namespace

OwnedWorkers::~OwnedWorkers() { wait_for_all(); }

void OwnedWorkers::start(std::function<void()> work) {
    auto* thread = new WorkThread(std::move(work));
    // Told on this object's thread as the work returns; the thread may still
    // be ending then. One that wait_for_all has taken is its to delete.
    connect(thread, &QThread::finished, this, [this, thread] {
        if (std::erase(threads_, thread) == 0) return;
        thread->wait();
        delete thread;
    });
    threads_.push_back(thread);
    thread->start();
}

void OwnedWorkers::wait_for_all() {
    for (QThread* thread : std::exchange(threads_, {})) {
        thread->wait();
        delete thread;
    }
}

}  // namespace tessholm
