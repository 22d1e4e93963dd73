#pragma once

#include "platform/MessageBox.h"

#include <QString>

#include <cstdint>

// The one way the program shows a message box.
namespace modMsgBox {

// Shows Prompt modally with the style's buttons, icon and default button and returns the
// button chosen (platform::vbOK, vbYes, vbNo, ...). Without a title the box carries the
// program's title, "Pellucor".
int32_t ShowMessage(const QString& prompt, int32_t buttons = platform::vbOKOnly,
                    const QString& title = QString());

}  // namespace modMsgBox
