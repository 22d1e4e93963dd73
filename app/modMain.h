#pragma once

// The program's start: one instance, the visual styles, the one-time copy of old settings, the
// main window and its logging; then the event loop until the window is unloaded.
class frmMain;

namespace modMain {

int Main(int argc, char** argv);

// Loads the main window and starts its logging, after the update check when AutoUpdate is
// set; false when the user chose to download an update, and the program ends instead.
bool StartProgram(frmMain& form);

}  // namespace modMain
