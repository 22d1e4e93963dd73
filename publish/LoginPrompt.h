#pragma once

#include <QString>

#include <cstdint>

class QWidget;

// Asks for a service's account with the login prompt, as the spreadsheet and Twitter posts do
// when theirs is missing or rejected.
namespace LoginPrompt {

inline constexpr int32_t Confirmed = 1;
inline constexpr int32_t Cancelled = 2;

// Silent: Cancelled at once, nothing shown. Otherwise the prompt titled Caption, filled with
// Username and Password, modal over Owner (a window of its own without one); after OK
// the two texts replace Username and Password and the result is Confirmed, else Cancelled.
int32_t PromptLogin(QWidget* owner, const QString& caption, QString& username, QString& password,
                    bool silent);

}  // namespace LoginPrompt
