#pragma once

#include <QString>

// Opening an address with the program the desktop chooses for it (the user's browser).
namespace platform {

// Opens an http or https address; any other address (file:, javascript:, smb:, a text that is
// no address) is refused and nothing is opened. False when refused or when the desktop could
// not open it.
bool ShellOpenURL(const QString& url);

// True for an address that ShellOpenURL accepts: http or https with a host (blanks around it
// ignored), as the internet transfer control takes it too.
bool IsWebAddress(const QString& url);

}  // namespace platform
