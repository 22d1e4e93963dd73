#pragma once

#include <functional>

namespace platform {

// Turns SIGTERM and SIGHUP (the system shutting down, the terminal going away) into a call on
// the event loop's thread, where the program can close its window as a shutdown does. The
// session manager's end of session calls the same handler. Install once, after the
// QApplication exists.
void OnShutdownRequest(std::function<void()> handler);

}  // namespace platform
