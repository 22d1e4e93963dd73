#pragma once

#include <functional>

namespace platform {

// Turns SIGTERM, SIGHUP and SIGINT (the system shutting down, the terminal going away, Ctrl+C)
// into a call on the event loop's thread, where the program can close its window as a shutdown
// does. The session manager's end of session calls the same handler. Install once, after the
// QApplication exists.
//
// A stop must not hang: from the first request on, the program has kShutdownDeadlineSeconds
// to end by itself; after that it ends at once (a save still running is then undone by the
// store, which keeps what it had).
inline constexpr unsigned kShutdownDeadlineSeconds = 4;
void OnShutdownRequest(std::function<void()> handler);

}  // namespace platform
