#include "modSysTray.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

namespace modSysTray {
namespace {

constexpr uint32_t kRecordSize = 88;
constexpr uint32_t kIconId = 1;
constexpr uint32_t kMessageIconTip = 7;

TrayIconData& Record() {
    static TrayIconData record;
    return record;
}

// The icon belongs to its owner window: it then goes before the application object does, as
// an icon still docked when the application goes can crash the program at exit.
QPointer<QSystemTrayIcon>& Icon() {
    static QPointer<QSystemTrayIcon> icon;
    return icon;
}

QString TipField(const QString& tip) {
    return (tip + QChar(u'\0')).leftJustified(TipLength, QLatin1Char(' '), true);
}

void Fill(QWidget* form, const QString& tip, const QIcon& icon) {
    TrayIconData& data = Record();
    data.cbSize = kRecordSize;
    data.hWnd = form;
    data.uID = kIconId;
    data.uFlags = kMessageIconTip;
    data.uCallbackMessage = WM_MOUSEMOVE;
    data.hIcon = icon;
    data.szTip = TipField(tip);
}

int MessageOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return WM_LBUTTONDOWN;
        case QSystemTrayIcon::DoubleClick:
            return WM_LBUTTONDBLCLK;
        case QSystemTrayIcon::Context:
            return WM_RBUTTONUP;
        default:
            return 0;
    }
}

// The shell is told only what changed: the tick refills the record every second, and every
// change of the icon is sent to the notification area and drawn there again.
void Apply(QSystemTrayIcon* icon) {
    const TrayIconData& data = Record();
    if (icon->icon().cacheKey() != data.hIcon.cacheKey()) icon->setIcon(data.hIcon);
    // Tool tips break lines at "\n"; a carriage return would show as a character.
    const QString tip = ShownTip(data).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (icon->toolTip() != tip) icon->setToolTip(tip);
}

void Deliver(int message) {
    const TrayIconData& data = Record();
    if (message == 0 || !data.hWnd) return;
    TrayMessageEvent event(message);
    QCoreApplication::sendEvent(data.hWnd, &event);
}

}  // namespace

QEvent::Type TrayMessageEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

const TrayIconData& TrayIcon() {
    return Record();
}

QString ShownTip(const TrayIconData& data) {
    const qsizetype nul = data.szTip.indexOf(QChar(u'\0'));
    return data.szTip.left(nul >= 0 ? nul : TipLength - 1);
}

void AddTrayIcon(QWidget* form, const QString& tip, const QIcon& icon) {
    Fill(form, tip, icon);
    delete Icon();
    auto* trayIcon = new QSystemTrayIcon(form);
    QObject::connect(trayIcon, &QSystemTrayIcon::activated, trayIcon,
                     [](QSystemTrayIcon::ActivationReason reason) { Deliver(MessageOf(reason)); });
    Icon() = trayIcon;
    Apply(trayIcon);
    trayIcon->show();
}

// Without an icon (never added, or deleted) the shell has nothing to change: the record is
// filled all the same and nothing else happens.
void ModifyTrayIcon(QWidget* form, const QString& tip, const QIcon& icon) {
    Fill(form, tip, icon);
    if (QSystemTrayIcon* trayIcon = Icon()) Apply(trayIcon);
}

void DeleteTrayIcon(QWidget* form) {
    Fill(form, QString(), QIcon());
    delete Icon();
}

bool IsTrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace modSysTray
