// The configuration lock: within the window process, every read of
// config.json and every read-modify-write of it (the window's save of the
// feed list, the update check's save of its keys) happens under this one lock,
// so that no writer overwrites another's keys with an older copy and no reader
// sees a half-written file. load_config and save_config do not take it
// themselves; headless mode, a single thread, never takes it.
#pragma once

#include <mutex>

namespace tessholm {

std::mutex& config_lock();

}  // namespace tessholm
