#pragma once

#include "platform/ProcessMemory.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Visual styles for the program's windows. Where the platform's theme library is loaded, the
// common controls are initialised and the library's routine that paints a parent's background
// behind a themed control is fixed in this process's copy of it; when the fix cannot be made,
// theming is switched off for the program and its windows are drawn in the classic style.
// Runs once at start-up, before any window exists. Where no such library is loaded (always on
// Linux) nothing is done and the look comes from Qt's style.
namespace modXPStyle {

// The result of InitVisualStyles.
enum InitResult : int32_t {
    Fixed = 0,
    NoCommonControls = 1,
    NoThemeLibrary = 2,
    NoRoutine = 3,
    NoPattern = 4,
};

// Whether the platform's theme library is loaded into the process.
bool IsThemeLoaded(platform::ProcessMemory& process = platform::CurrentProcess());

// Initialises the common controls and fixes the routine; switches theming off when the fix
// cannot be made (but not when the common controls could not be initialised).
int32_t InitVisualStyles(platform::ProcessMemory& process = platform::CurrentProcess());

// 0 when the bytes of Pattern (hexadecimal text) do not occur in Code, else the 1-based
// position of their first occurrence plus Offset.
int32_t FindCodePattern(const QByteArray& code, const QString& pattern, int32_t offset);

// The displacement that makes the near jump whose 32-bit displacement starts at the 0-based
// JumpOffset land on the instruction that prepares the routine's last call: the "8D" three
// bytes before the last near call ahead of the first "leave, return". 0 when there is none.
int32_t GetPatchDisplacement(const QByteArray& code, int32_t jumpOffset);

// The bytes of a text of hexadecimal digit pairs, in order; a digit that is no hexadecimal
// digit is a type mismatch.
QByteArray HexToBytes(const QString& hex);

}  // namespace modXPStyle
