#pragma once

#include <QString>

// What the desktop shell does for the program.
namespace platform {

// Opens a web address in the user's browser, as the shell's "open" verb does. Only http and
// https addresses are opened; anything else (a file, a command) is refused with false.
bool ShellOpenURL(const QString& url);

}  // namespace platform
