#pragma once

#include <QString>

#include <cstdint>

class QMargins;
class QPoint;
class QRect;
class QSize;
class QWidget;

// Window placement: keeping a window on top of all others, remembering its position, size and
// state between runs (section "WindowSettings", one value per form named by its objectName),
// and bringing it forward. Positions and sizes are in twips of the outer window.
namespace modForm {

// The classic window states, as stored.
inline constexpr int16_t vbNormal = 0;
inline constexpr int16_t vbMinimized = 1;
inline constexpr int16_t vbMaximized = 2;

// Who places a form when it is shown: the program (manual), or the platform (centred on its
// owner or the screen, or where the window manager puts it). A form keeps it as the property
// "StartUpPosition"; without it, the form is placed manually.
enum StartUpPosition : int {
    vbStartUpManual = 0,
    vbStartUpOwner = 1,
    vbStartUpScreen = 2,
    vbStartUpWindowsDefault = 3,
};
void SetStartUpPosition(QWidget* form, StartUpPosition position);

// Sets or clears the window's stay-on-top flag in place: the window is not hidden and shown
// again, as changing a widget's own flags would do.
void SetAlwaysOnTop(QWidget* form, bool onTop);

// Restores the form's stored placement and state; a missing or damaged text centres it on the
// primary screen in DefaultState. A form the program places is kept wholly on the screen it
// lands on, and its outer frame is put at the stored position again once the window manager
// has framed it (see FramedClientPosition). Never fails.
void LoadWindowSettings(QWidget* form, int16_t defaultState);

// Where a window of this outer frame goes so that the whole of it stands on the available area
// of a screen (the screen less its panels): moved in from the edges it passes, and to the
// area's top left corner where it is larger than the area.
QPoint KeepOnScreen(const QRect& frame, const QRect& available);

// Where the client area of a framed window goes so that its outer frame, Margins around a
// client area of ClientSize, stands at Frame, or as near it as the whole frame stands on
// Available. A stored Frame is the outer frame's position, so the client area lies inside it
// by the frame's left and top margins.
QPoint FramedClientPosition(const QPoint& frame, const QSize& clientSize, const QMargins& margins,
                            const QRect& available);

// Stores the form's placement and state. While the form is minimised or maximised, the stored
// position and size stay those of its last normal state. False when the store refused it.
bool SaveWindowSettings(QWidget* form);

// Raises the window above the others and gives it the keyboard focus.
void BringToForeground(QWidget* form);

}  // namespace modForm
