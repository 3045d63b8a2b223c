/*
 * Gives every caller in the process a reference to the same mutex.
 */
#include "tessholm/store/config_lock.h"

namespace tessholm {

std::mutex& config_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace tessholm
