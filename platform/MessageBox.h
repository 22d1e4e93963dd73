#pragma once

#include <QString>

class QWidget;

#include <cstdint>
#include <functional>
#include <vector>

// The modal message box with the classic style flags and answers. Every text is shown as
// plain text, never as markup: some carry replies of remote servers.
namespace platform {

// Button sets.
inline constexpr int32_t vbOKOnly = 0;
inline constexpr int32_t vbOKCancel = 1;
inline constexpr int32_t vbAbortRetryIgnore = 2;
inline constexpr int32_t vbYesNoCancel = 3;
inline constexpr int32_t vbYesNo = 4;
inline constexpr int32_t vbRetryCancel = 5;
// Icons.
inline constexpr int32_t vbCritical = 16;
inline constexpr int32_t vbQuestion = 32;
inline constexpr int32_t vbExclamation = 48;
inline constexpr int32_t vbInformation = 64;
// Default buttons.
inline constexpr int32_t vbDefaultButton1 = 0;
inline constexpr int32_t vbDefaultButton2 = 256;
inline constexpr int32_t vbDefaultButton3 = 512;
inline constexpr int32_t vbDefaultButton4 = 768;

// Answers.
inline constexpr int32_t vbOK = 1;
inline constexpr int32_t vbCancel = 2;
inline constexpr int32_t vbAbort = 3;
inline constexpr int32_t vbRetry = 4;
inline constexpr int32_t vbIgnore = 5;
inline constexpr int32_t vbYes = 6;
inline constexpr int32_t vbNo = 7;

// The caption of a box that is given no title.
inline QString ProgramTitle() {
    return QStringLiteral("Pellucor");
}

// One box as it is shown: its style split into button set, icon and default button.
struct MessageBoxRequest {
    QString text;
    QString title;
    int32_t buttons = vbOKOnly;  // vbOKOnly .. vbRetryCancel
    int32_t icon = 0;            // 0 or vbCritical .. vbInformation
    int32_t defaultButton = 1;   // 1 = the first button of the set
    // The window the box opens over: the dialog in front, else the program's window that is
    // shown; none while no window of the program is shown.
    QWidget* owner = nullptr;
};

// The answers of a button set in the order the buttons stand (vbYesNo: vbYes, vbNo).
std::vector<int32_t> ButtonResults(int32_t buttons);

// Shows the box (an empty title becomes ProgramTitle()) and returns the answer. Unknown
// button sets or icons are an invalid procedure call.
int32_t MsgBox(const QString& prompt, int32_t style, const QString& title);

// Answers the boxes in place of the user while installed (tests); returns the one it
// replaces. An empty responder shows real boxes again.
using MessageBoxResponder = std::function<int32_t(const MessageBoxRequest&)>;
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

}  // namespace platform
