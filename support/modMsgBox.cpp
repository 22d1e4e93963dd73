/*
 * Passes message box requests straight to platform::MsgBox and returns its answer.
 */
#include "modMsgBox.h"

namespace modMsgBox {

int32_t ShowMessage(const QString& prompt, int32_t buttons, const QString& title) {
    return platform::MsgBox(prompt, buttons, title);
}

}  // namespace modMsgBox
