// Headless mode: one fetch run without a window.
#pragma once

namespace tessholm {

// Loads the configuration of ROOT, stops when a stored update deadline has
// passed (3) or no feed is configured (2), and otherwise performs one fetch
// run and prints its summary (0).
int run_cli();

}  // namespace tessholm
