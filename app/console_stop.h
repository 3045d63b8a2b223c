// Ctrl+C in a terminal, on Linux also SIGTERM and SIGHUP (a service manager,
// a logout, a closed terminal), and on Windows also Ctrl+Break, closing the
// console, logoff and shutdown stop a headless fetch run instead of killing
// the process, so that the run can save what it has.
#pragma once

#include "tessholm/net/stop_signal.h"

namespace tessholm {

// While it lives, the first of these requests sets stop instead of ending the
// process; on Linux a second one ends it at once.
class ConsoleStop {
public:
    explicit ConsoleStop(StopSignal& stop);
    // Restores what these requests did before; on Windows also lets a console
    // that is being closed end the process now that the run is done.
    ~ConsoleStop();
    ConsoleStop(const ConsoleStop&) = delete;
    ConsoleStop& operator=(const ConsoleStop&) = delete;
};

}  // namespace tessholm
