/*
 * Checks the tray functions against a real QSystemTrayIcon that lives as a child of an owner
 * window. The effects show in three places: the shared TrayIconData record, the icon that
 * findChild returns, and the messages an Owner collects in event() once the icon emits activated.
 * The record outlives a test, so tests whose owner survives delete their icon at the end.
 */
#include "support/modSysTray.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace modSysTray;

// An owner window that records the tray messages it is sent.
class Owner : public QWidget {
public:
    std::vector<int> messages;

protected:
    // The type is compared first because the static_cast holds for tray events alone; other events
    // go on to QWidget.
    bool event(QEvent* e) override {
        if (e->type() == TrayMessageEvent::EventType()) {
            messages.push_back(static_cast<TrayMessageEvent*>(e)->Message());
            return true;
        }
        return QWidget::event(e);
    }
};

QIcon Picture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::green);
    return QIcon(pixmap);
}

TEST(SysTray, RecordTipAndIcon) {
    Owner owner;
    AddTrayIcon(&owner, QStringLiteral("Pellucor"), Picture());
    // Bound by reference so that the checks below see what later modify and delete calls do to the
    // record.
    const TrayIconData& data = TrayIcon();
    EXPECT_EQ(data.cbSize, 88u);
    EXPECT_EQ(data.hWnd, &owner);
    EXPECT_EQ(data.uID, 1u);
    EXPECT_EQ(data.uFlags, 7u);
    EXPECT_EQ(data.uCallbackMessage, 0x200u);
    // The tip fills a fixed 64 characters: 8 of text, the NUL and 55 blanks.
    EXPECT_EQ(data.szTip,
              QStringLiteral("Pellucor") + QChar(u'\0') + QString(55, QLatin1Char(' ')));
    auto* icon = owner.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->contextMenu() == nullptr);  // the owner pops up its own menu
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Pellucor"));

    // Tips as the shell shows them: up to the NUL, at most 63 characters.
    const QString two = QStringLiteral("Current Power: 1,234 W\r\nToday: 5.6 kWh ($0.67)");
    // 63 characters just leave room for the NUL, 64 and 100 must be cut, and a null string must
    // show as an empty tip.
    for (const QString& tip : {QString(63, QLatin1Char('a')), QString(64, QLatin1Char('b')),
                               QString(100, QLatin1Char('c')), two, QString()}) {
        ModifyTrayIcon(&owner, tip, Picture());
        EXPECT_EQ(data.szTip.size(), TipLength);
        EXPECT_EQ(ShownTip(data), tip.left(63));
        EXPECT_EQ(icon->toolTip(),
                  QString(tip.left(63)).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
    ModifyTrayIcon(&owner, QString(100, QLatin1Char('c')), Picture());
    EXPECT_EQ(data.szTip, QString(64, QLatin1Char('c')));  // a long tip loses its NUL

    DeleteTrayIcon(&owner);
    EXPECT_EQ(owner.findChild<QSystemTrayIcon*>(), nullptr);
    EXPECT_TRUE(data.hIcon.isNull());
    EXPECT_EQ(ShownTip(data), QString());
    ModifyTrayIcon(&owner, QStringLiteral("after"), Picture());  // no icon: nothing to change
    EXPECT_EQ(owner.findChild<QSystemTrayIcon*>(), nullptr);
}

TEST(SysTray, ClicksReachTheOwnerAsMouseMessages) {
    Owner owner;
    AddTrayIcon(&owner, QStringLiteral("Pellucor"), Picture());
    auto* icon = owner.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    // Five reasons go in and three messages come out: the middle click and the unknown reason send
    // nothing.
    for (const auto reason :
         {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context,
          QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
        emit icon->activated(reason);
    EXPECT_EQ(owner.messages, (std::vector<int>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONUP}));
    DeleteTrayIcon(&owner);
}

TEST(SysTray, IconGoesWithItsOwner) {
    auto owner = std::make_unique<Owner>();
    AddTrayIcon(owner.get(), QStringLiteral("Pellucor"), Picture());
    // QPointer turns null when its object is destroyed, which makes the icon's end visible after
    // the owner is gone.
    QPointer<QSystemTrayIcon> icon = owner->findChild<QSystemTrayIcon*>();
    owner.reset();
    EXPECT_TRUE(icon.isNull());
    EXPECT_TRUE(TrayIcon().hWnd.isNull());
    DeleteTrayIcon(nullptr);  // the unload after the window went: harmless
}

TEST(SysTray, OffscreenHasNoNotificationArea) {
    // Holds while the tests run on a platform without a system tray, such as Qt's offscreen
    // plugin.
    EXPECT_FALSE(IsTrayAvailable());
}

}  // namespace
