#pragma once

class QWidget;

// The program's loaded windows, as the classic Forms collection counts them: every window of
// the program that exists, shown or hidden (the main window in the tray, a dialog, a notice),
// but no menu, tooltip or drop-down list, and not the notification area's own icon window.
namespace platform::Forms {

int Count();
bool IsForm(const QWidget* widget);

}  // namespace platform::Forms
