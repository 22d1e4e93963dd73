/*
 * Drives a StatusBar inside a shown main window and checks panel layout, stored and painted
 * content, click reports and key errors. SetUp adds INFO and then COMM, and the tests reach them
 * by key through Panels. Errors arrive as ProgramError and are told apart by their number.
 */
#include "platform/ProgramError.h"
#include "platform/StatusBar.h"
#include "tests/fixtures/SquarePictures.h"

#include <QImage>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The main window's bar: a wide text panel and a narrow picture panel.
class StatusBarTest : public testing::Test {
protected:
    void SetUp() override {
        window_.resize(311, 282);
        // The window owns the bar, so bar_ is a plain pointer that is not deleted here.
        bar_ = new StatusBar(&window_);
        window_.setStatusBar(bar_);
        bar_->AddPanel("INFO");
        // 24 is a fixed width; INFO, given none, takes most of the 287 pixels left of the window's
        // 311.
        bar_->AddPanel("COMM", 24);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    QMainWindow window_;
    StatusBar* bar_ = nullptr;
};

}  // namespace

TEST_F(StatusBarTest, PanelsStandInTheirOrderAndKeepTheirTextAndPicture) {
    ElasticPanel& info = bar_->Panels("INFO");
    ElasticPanel& comm = bar_->Panels("COMM");
    EXPECT_LT(info.geometry().left(), comm.geometry().left());
    EXPECT_GT(info.width(), 200);
    EXPECT_EQ(comm.width(), 24);
    EXPECT_EQ(info.objectName(), "INFO");

    info.SetCaption("Click here to view errors...");
    EXPECT_EQ(bar_->Panels("INFO").Caption(), "Click here to view errors...");
    SquarePictures pictures;
    const auto receiving = pictures.Square("#00ff00");
    comm.SetPicture(receiving);
    EXPECT_EQ(bar_->Panels("COMM").Picture(), receiving);
    // Grabbing renders the panel, so this checks what is painted and not just what is stored.
    const QImage shown = comm.grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor("#00ff00"));
}

TEST_F(StatusBarTest, ClickOnAPanelReportsItsKey) {
    QSignalSpy clicks(bar_, &StatusBar::PanelClick);
    QTest::mouseClick(&bar_->Panels("COMM"), Qt::LeftButton);
    QTest::mouseClick(&bar_->Panels("INFO"), Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 2);
    // Reports come in the order of the clicks, not of the panels; the signal's first argument is
    // the key.
    EXPECT_EQ(clicks[0][0].toString(), "COMM");
    EXPECT_EQ(clicks[1][0].toString(), "INFO");
}

TEST_F(StatusBarTest, UnknownOrRepeatedKeyIsAnError) {
    try {
        // Keys are matched with case, so "info" doesn't find INFO. The next line is reached only
        // if nothing was thrown.
        bar_->Panels("info");
        ADD_FAILURE();
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.Number(), ErrorNumber::ElementNotFound);
    }
    try {
        bar_->AddPanel("COMM");
        ADD_FAILURE();
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.Number(), ErrorNumber::KeyNotUnique);
    }
}
