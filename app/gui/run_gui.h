// The window mode: one window per logon session, refused while a stored update
// deadline has passed.
#pragma once

#include "alert_app.h"

namespace tessholm {

// Runs the window until it is destroyed. Returns 0 (window closed, or another
// instance runs already) or 3 (an update is required; no window was shown).
// Uses the running QApplication if there is one, else creates its own.
int run_gui(const AlertAppOptions& options);

}  // namespace tessholm
