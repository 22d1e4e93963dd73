#pragma once

#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

// The program's one notification-area (tray) icon. Mouse events on the icon reach the window
// that owns it as a TrayMessageEvent carrying the classic mouse message number; the icon has
// no menu of its own (the owner pops up its menu on those messages).
namespace modSysTray {

// The messages the owner receives.
inline constexpr int WM_MOUSEMOVE = 0x200;
inline constexpr int WM_LBUTTONDOWN = 513;
inline constexpr int WM_LBUTTONDBLCLK = 515;
inline constexpr int WM_RBUTTONUP = 517;

// The tip's field holds 64 characters: the tip and a NUL, padded with blanks, or the first 64
// characters of a longer tip; the shell shows what stands before the NUL, at most 63.
inline constexpr int TipLength = 64;

// The program-wide record that every tray operation fills before it acts.
struct TrayIconData {
    uint32_t cbSize = 0;
    QPointer<QWidget> hWnd;  // the owner window
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    QIcon hIcon;  // null when the icon is deleted
    QString szTip;
};
const TrayIconData& TrayIcon();

// Sent to the owner window for a mouse event on the icon.
class TrayMessageEvent : public QEvent {
public:
    explicit TrayMessageEvent(int message) : QEvent(EventType()), message_(message) {}
    static QEvent::Type EventType();
    int Message() const { return message_; }

private:
    int message_;
};

// Shows the icon. Failures are passed over.
void AddTrayIcon(QWidget* form, const QString& tip, const QIcon& icon);
// Replaces the icon's tip and picture.
void ModifyTrayIcon(QWidget* form, const QString& tip, const QIcon& icon);
// Removes the icon.
void DeleteTrayIcon(QWidget* form);

// The tip as the shell shows it, from the record's field.
QString ShownTip(const TrayIconData& data);

// False where the desktop has no notification area: hiding the main window to the tray would
// leave the program unreachable there, so the window then behaves as a normal one.
bool IsTrayAvailable();

}  // namespace modSysTray
