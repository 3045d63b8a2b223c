// The window mode: one window per logon session, refused while a stored update
// deadline has passed.
#pragma once

#include "exit_status.h"
#include "window/alert_app.h"

namespace tessholm {

// Runs the window until it is destroyed. Returns success (window closed, or
// another instance runs already) or update_required (no window was shown).
// Uses the running QApplication if there is one, else creates its own.
ExitStatus run_gui(const AlertAppOptions& options);

}  // namespace tessholm
