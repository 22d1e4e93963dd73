// The main window as a desktop user meets it: the page window's messages, pictures at the size
// they were drawn for, the keyboard, and message boxes that open over the window.

#include "MainWindowFixture.h"

#include "platform/ElasticPanel.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

TEST_F(MainWindowTest, TheFirstMeterTakesThePageWindowsMessageAway) {
    frmMain& w = StartWith(0, true);
    w.tmrUpdate_Timer();
    ASSERT_EQ(Panel(w, "elaWindow").Caption(),
              "No Kill-A-Watts have been added\r\nDouble click to add...");
    AddThroughDialog("Fridge", 1);
    EXPECT_FALSE(Panel(w, "elaScroller").isHidden());
    EXPECT_EQ(Panel(w, "elaWindow").Caption(), "");
}

TEST_F(MainWindowTest, TheFirstStartCentresTheWindowByItsOwnSize) {
    frmMain& w = Start();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_GT(w.width(), 250);  // the laid-out size, not a default one
    EXPECT_NEAR(w.frameGeometry().center().x(), screen.center().x(), 3);  // twips round
    EXPECT_NEAR(w.frameGeometry().center().y(), screen.center().y(), 3);
}

TEST_F(MainWindowTest, EveryPictureHasRoomForItsDesignedSize) {
    frmMain& w = StartWith(1, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));  // laid out as shown
    int pictures = 0;
    for (const platform::ElasticPanel* panel : w.findChildren<platform::ElasticPanel*>()) {
        if (!panel->Picture()) continue;
        ++pictures;
        const QSize room = panel->contentsRect().size();
        const QSize size = panel->Picture()->Size();
        EXPECT_TRUE(room.width() >= size.width() && room.height() >= size.height())
            << panel->objectName().toStdString() << ": " << room.width() << "x" << room.height()
            << " for " << size.width() << "x" << size.height();
    }
    EXPECT_GT(pictures, 20);
    EXPECT_EQ(Panel(w, "elaReset").size(), QSize(60, 20));
}

TEST_F(MainWindowTest, TheKeyboardReachesEveryPictureButton) {
    frmMain& w = StartWith(1, true);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Panel(w, "elaNavigation_", 0).setFocus();
    QStringList reached;
    for (int i = 0; i < 40; ++i) {
        if (auto* panel = qobject_cast<platform::ElasticPanel*>(QApplication::focusWidget()))
            if (!reached.contains(panel->objectName())) reached << panel->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList buttons = {"elaNavigation_0", "elaNavigation_1", "elaReset"};
    for (const auto& [selector, count] : {std::pair{"elaCurrentUnit", 4},
                                          {"elaCurrentInterval", 6},
                                          {"elaRecentUnit", 4},
                                          {"elaRecentInterval", 6},
                                          {"elaTotalUnit", 4}})
        for (int i = 0; i < count; ++i) buttons << QStringLiteral("%1_%2").arg(selector).arg(i);
    for (const QString& button : buttons)
        EXPECT_TRUE(reached.contains(button)) << button.toStdString();
    EXPECT_EQ(reached.size(), buttons.size());

    // Space presses the button that has the focus.
    Panel(w, "elaRecentUnit_", 2).setFocus();
    QTest::keyClick(&Panel(w, "elaRecentUnit_", 2), Qt::Key_Space);
    EXPECT_EQ(w.GetRecentUnit(), 2);
    Panel(w, "elaNavigation_", 1).setFocus();
    QTest::keyClick(&Panel(w, "elaNavigation_", 1), Qt::Key_Return);
    EXPECT_EQ(w.GetCurrentPage(), 2);

    // The View menu's pages are one group: one of them is marked at a time.
    QActionGroup* pages = Action(w, "mnuViewSub_", 0).actionGroup();
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isExclusive());
    EXPECT_EQ(pages->actions().size(), 4);
}

TEST_F(MainWindowTest, MessageBoxesOpenOverTheShownWindow) {
    frmMain& w = StartWith(1, true);
    ASSERT_TRUE(w.isVisible());
    boxes_.Answer(platform::vbCancel);
    w.RemoveKillAWatt(w.GetSelectedKillAWatt(false));
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].owner, &w);

    // Hidden, the window owns no box: it would open where nobody sees it.
    w.hide();
    boxes_.Answer(platform::vbCancel);
    w.RemoveKillAWatt(w.GetSelectedKillAWatt(false));
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(boxes_.Shown()[1].owner, nullptr);
}
