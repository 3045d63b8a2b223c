// Worker threads of the window: detached, so that closing the window never
// waits for a fetch run or an update check. Their inputs are copies and their
// only output is a message on a queue they share with the window.
#pragma once

#include <functional>

namespace tessholm {

// Runs the work on a new detached thread.
void start_background_work(std::function<void()> work);

// True while some work started above has not returned yet.
bool background_work_running();

// Ends the process at once with the status, after flushing standard output and
// error output. Used when the window has closed while workers still run: the
// normal exit would destroy static objects (libraries' global state among them)
// under their feet. Every file the workers write is replaced atomically, so
// whatever they were writing keeps its previous complete content.
[[noreturn]] void end_process_now(int status);

}  // namespace tessholm
