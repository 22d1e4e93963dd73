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

// Tab walks through the controls of the page in the window, and no further: a control on a
// page out of sight would take the focus unseen, and Space would press it there.
TEST_F(MainWindowTest, TheKeyboardReachesEveryPictureButtonOfThePageShown) {
    frmMain& w = StartWith(1, true);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto buttons = [](const QString& selector, int count) {
        QStringList names;
        for (int i = 0; i < count; ++i) names << QStringLiteral("%1_%2").arg(selector).arg(i);
        return names;
    };
    const QStringList pageButtons[] = {
        buttons("elaCurrentUnit", 4) + buttons("elaCurrentInterval", 6),
        buttons("elaRecentUnit", 4) + buttons("elaRecentInterval", 6),
        buttons("elaTotalUnit", 4) + QStringList{"elaReset"},
        {},
    };
    for (int16_t page = 1; page <= 4; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        int16_t shown = page;
        w.ShowPage(shown);
        QWidget* start = &Panel(w, "elaNavigation_", 0);
        start->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), start);
        QStringList reached;
        for (int stop = 0; stop < 60; ++stop) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(focus->isVisible()) << focus->objectName().toStdString();
            for (int other = 0; other < 4; ++other) {
                if (other == page - 1) continue;
                EXPECT_FALSE(Panel(w, "elaPage_", other).isAncestorOf(focus))
                    << focus->objectName().toStdString() << " of page " << other + 1;
            }
            if (qobject_cast<platform::ElasticPanel*>(focus)) reached << focus->objectName();
            QTest::keyClick(focus, Qt::Key_Tab);
            if (QApplication::focusWidget() == start) break;
        }
        EXPECT_EQ(QApplication::focusWidget(), start) << "Tab does not come round";
        QStringList expected =
            QStringList{"elaNavigation_0", "elaNavigation_1"} + pageButtons[page - 1];
        reached.sort();
        expected.sort();
        EXPECT_EQ(reached, expected);
    }

    // Space presses the button that has the focus, Enter too.
    int16_t graph = 2;
    w.ShowPage(graph);
    Panel(w, "elaRecentUnit_", 2).setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(w.GetRecentUnit(), DisplayUnit::Cost);
    Panel(w, "elaNavigation_", 1).setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.GetCurrentPage(), 3);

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
    w.Commands().RemoveKillAWatt(w.GetSelectedKillAWatt(false));
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].owner, &w);

    // Hidden, the window owns no box: it would open where nobody sees it.
    w.hide();
    boxes_.Answer(platform::vbCancel);
    w.Commands().RemoveKillAWatt(w.GetSelectedKillAWatt(false));
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(boxes_.Shown()[1].owner, nullptr);
}
