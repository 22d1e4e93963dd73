#pragma once

// The program's start: one instance, the visual styles, the one-time copy of old settings, the
// main window and its logging; then the event loop until the window is unloaded.
namespace modMain {

int Main(int argc, char** argv);

}  // namespace modMain
