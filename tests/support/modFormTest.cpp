#include "support/modForm.h"

#include "platform/Registry.h"
#include "support/modRegistry.h"
#include "tests/fixtures/ScopedRegistryStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace modForm;

class WindowSettings : public testing::Test {
protected:
    void SetUp() override {
        form_.setObjectName(QStringLiteral("frmTest"));
        form_.resize(300, 200);
    }
    static void Store(const QString& text) {
        ASSERT_TRUE(modRegistry::SaveSetting(QStringLiteral("Pellucor"),
                                             QStringLiteral("WindowSettings"),
                                             QStringLiteral("frmTest"), text));
    }
    static QString Stored() {
        return modRegistry::GetSetting(QStringLiteral("Pellucor"), QStringLiteral("WindowSettings"),
                                       QStringLiteral("frmTest"), QString());
    }

    ScopedRegistryStore store_;
    QWidget form_;
};

TEST_F(WindowSettings, LoadPlacesTheForm) {
    struct Case {
        const char* stored;
        int16_t defaultState;
        QPoint pos;
        QSize size;
        Qt::WindowStates state;
    };
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QSize own(300, 200);
    const QPoint centred(screen.width() / 2 - 150, screen.height() / 2 - 100);
    // Stored beyond the right and bottom edges of the screen.
    const QByteArray beyond = QByteArray::number(screen.width() * 15) + "," +
                              QByteArray::number(screen.height() * 15 + 15) + ",6000,4500,0";
    const Case cases[] = {
        {"", 0, centred, own, Qt::WindowNoState},
        {"", 1, centred, own, Qt::WindowMinimized},
        {"garbage", 2, centred, own, Qt::WindowMaximized},
        {"1500,750,6000,4500", 0, centred, own, Qt::WindowNoState},  // four fields
        {"1500,750,6000,4500,0", 1, {100, 50}, {400, 300}, Qt::WindowNoState},
        {" 1500 , 750 ,6000,4500, 2", 0, {100, 50}, {400, 300}, Qt::WindowMaximized},
        {beyond.constData(),
         0,
         {screen.width() - 400, screen.height() - 300},
         {400, 300},
         Qt::WindowNoState},
        {"-1500,-750,6000,4500,0",
         0,
         {0, 0},
         {400, 300},
         Qt::WindowNoState},  // left of it: brought back onto it
        {"-1,-1,6000,4500,0",
         0,
         centred,
         {400, 300},
         Qt::WindowNoState},  // centred by the old size
        {"1500,750,0,0,0", 0, {100, 50}, own, Qt::WindowNoState},
        {"0,0,0,0,1", 0, {0, 0}, own, Qt::WindowMinimized},
        {"x,750,6000,4500,1",
         0,
         {centred.x(), 50},
         {400, 300},
         Qt::WindowMinimized},  // one bad field
        {"1500,750,6000,4500,x", 2, {100, 50}, {400, 300}, Qt::WindowNoState},
        {"1500,750,6000,4500,7", 0, {100, 50}, {400, 300}, Qt::WindowNoState},  // no such state
        {"1500,750,6000,4500,1.5",
         0,
         {100, 50},
         {400, 300},
         Qt::WindowMaximized},  // halves to even
    };
    for (const Case& c : cases) {
        QWidget form;
        form.setObjectName(QStringLiteral("frmTest"));
        form.resize(own);
        Store(QString::fromLatin1(c.stored));
        LoadWindowSettings(&form, c.defaultState);
        EXPECT_EQ(form.pos(), c.pos) << c.stored;
        EXPECT_EQ(form.size(), c.size) << c.stored;
        EXPECT_EQ(form.windowState(), c.state) << c.stored;
    }
}

TEST(KeepOnScreen, TheWholeWindowStandsOnTheAvailableArea) {
    const QRect full(0, 0, 800, 600);
    const QRect panelBelow(0, 0, 800, 560);
    const QRect panelLeft(48, 0, 752, 600);
    const QRect secondScreen(800, 0, 1024, 768);
    const struct {
        QRect frame;
        QRect available;
        QPoint place;
    } cases[] = {
        {{100, 100, 300, 200}, full, {100, 100}},        // inside: stays
        {{100, 400, 300, 200}, panelBelow, {100, 360}},  // its bottom under the panel
        {{0, 0, 300, 200}, panelLeft, {48, 0}},          // behind a panel on the left
        {{700, -50, 300, 200}, full, {500, 0}},          // over two edges
        {{-300, 100, 300, 200}, full, {0, 100}},         // wholly off the screen
        {{10, 10, 900, 700}, full, {0, 0}},              // larger than the screen
        {{1500, 700, 300, 200}, secondScreen, {1500, 568}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeepOnScreen(c.frame, c.available), c.place)
            << c.frame.x() << "," << c.frame.y() << " on " << c.available.x();
    }
}

// The stored numbers are the outer frame's top left corner. A window manager frames the client
// area, so the client goes inside the frame by its left and top margins, and the frame that a
// save reads back is the stored one: the same stored place gives the same place on the screen,
// start after start (applied as the client's position, it would climb by the title bar).
TEST(FramedClientPosition, TheStoredFrameGivesTheSamePlaceStartAfterStart) {
    const QRect belowAPanel(0, 24, 1280, 1000);  // a 1280 x 1024 screen with a panel on top
    const QSize client(310, 299);
    const QMargins openbox(1, 20, 1, 1);
    const QMargins thick(4, 24, 4, 4);
    const struct {
        QPoint stored;
        QMargins margins;
        QPoint client;
    } cases[] = {
        {{200, 200}, openbox, {201, 220}},
        {{200, 200}, {}, {200, 200}},  // no window manager, no frame
        {{200, 200}, thick, {204, 224}},
        {{968, 704}, openbox, {969, 724}},       // the frame just fits the corner
        {{968, 800}, openbox, {969, 724}},       // its bottom under the screen's edge
        {{100, 0}, openbox, {101, 44}},          // its title bar under the panel
        {{-50, 300}, thick, {4, 324}},           // left of the screen
        {{1280 - 312, 24}, openbox, {969, 44}},  // the top right corner of the area
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.x() << "," << c.stored.y());
        QPoint stored = c.stored;
        for (int start = 1; start <= 3; ++start) {
            const QPoint placed = FramedClientPosition(stored, client, c.margins, belowAPanel);
            EXPECT_EQ(placed, c.client) << "start " << start;
            stored = placed - QPoint(c.margins.left(), c.margins.top());  // the frame saved
        }
    }
}

// The place is set again when the window is first on the screen, by the frame it then has.
TEST_F(WindowSettings, AShownFormStandsAtItsStoredPlace) {
    Store(QStringLiteral("1500,750,6000,4500,0"));
    for (const bool sizable : {false, true}) {
        QWidget form;
        form.setObjectName(QStringLiteral("frmTest"));
        if (sizable) {
            form.resize(300, 200);
        } else {
            form.setFixedSize(300, 200);
        }
        LoadWindowSettings(&form, 0);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(100, 50)) << sizable;
        EXPECT_EQ(form.size(), sizable ? QSize(400, 300) : QSize(300, 200));
    }
}

TEST_F(WindowSettings, LoadByBorderAndStartUpPosition) {
    Store(QStringLiteral("1500,750,6000,4500,0"));
    form_.setFixedSize(300, 200);  // a fixed border keeps its size
    LoadWindowSettings(&form_, 0);
    EXPECT_EQ(form_.pos(), QPoint(100, 50));
    EXPECT_EQ(form_.size(), QSize(300, 200));

    QWidget centredByThePlatform;
    centredByThePlatform.setObjectName(QStringLiteral("frmTest"));
    centredByThePlatform.move(7, 7);
    SetStartUpPosition(&centredByThePlatform, vbStartUpScreen);
    LoadWindowSettings(&centredByThePlatform, 0);
    EXPECT_EQ(centredByThePlatform.pos(), QPoint(7, 7));
    EXPECT_EQ(centredByThePlatform.size(), QSize(400, 300));
}

TEST_F(WindowSettings, SaveKeepsTheLastNormalPlace) {
    Store(QString());
    form_.show();
    form_.move(100, 50);
    form_.setWindowState(Qt::WindowMinimized);
    SaveWindowSettings(&form_);
    EXPECT_EQ(Stored(), QStringLiteral("0,0,0,0,1"));  // nothing stored yet

    form_.setWindowState(Qt::WindowNoState);
    SaveWindowSettings(&form_);
    EXPECT_EQ(Stored(), QStringLiteral("1500,750,4500,3000,0"));

    Store(QStringLiteral("3000,1500,6000,4500,0"));  // the last normal place, not the current one
    form_.setWindowState(Qt::WindowMaximized);
    SaveWindowSettings(&form_);
    EXPECT_EQ(Stored(), QStringLiteral("3000,1500,6000,4500,2"));

    Store(QStringLiteral("1500,bad,4500,3000,0"));  // edited by hand
    SaveWindowSettings(&form_);
    EXPECT_EQ(Stored(), QStringLiteral("1500,0,4500,3000,2"));
}

TEST(AlwaysOnTop, SetInPlaceOnTheShownWindow) {
    QWidget form;
    form.show();
    const WId native = form.winId();
    for (const bool onTop : {true, false}) {
        SetAlwaysOnTop(&form, onTop);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.winId(), native);  // not recreated
        EXPECT_EQ(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    }
    QWidget hidden;  // not shown yet: takes effect when it is
    SetAlwaysOnTop(&hidden, true);
    EXPECT_FALSE(hidden.isVisible());
    hidden.show();
    EXPECT_TRUE(hidden.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(BringToForeground, ActivatesTheWindow) {
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    second.activateWindow();
    QApplication::processEvents();
    BringToForeground(&first);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &first);
}

}  // namespace
