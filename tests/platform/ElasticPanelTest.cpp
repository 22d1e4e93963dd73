/*
 * Checks a panel widget that keeps its left edge in twips, paints a picture object and turns mouse
 * and key input into MouseDown, MouseUp, Click and DblClick signals. For most input tests a
 * Recorder is attached to a fresh panel, Send or QTest delivers events straight to it, and the
 * recorded names are compared with the expected order. That works on a hidden panel; a window is
 * shown only where move events or the stacking of two panels matter.
 */
#include "platform/ElasticPanel.h"
#include "tests/fixtures/SquarePictures.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Records the panel's mouse reports in the order they come.
class Recorder {
public:
    // The lambdas capture this and have no context object, so they stay connected until the panel
    // dies. A Recorder must not be moved, and its panel must not report after it is gone;
    // declaring it right after the panel keeps to this.
    explicit Recorder(ElasticPanel& panel) {
        QObject::connect(&panel, &ElasticPanel::MouseDown, [this](Qt::MouseButton b) {
            events << (b == Qt::LeftButton ? "down" : "down-other");
        });
        QObject::connect(&panel, &ElasticPanel::MouseUp, [this](Qt::MouseButton b) {
            events << (b == Qt::LeftButton ? "up" : "up-other");
        });
        QObject::connect(&panel, &ElasticPanel::Click, [this] { events << "click"; });
        QObject::connect(&panel, &ElasticPanel::DblClick, [this] { events << "dblclick"; });
    }
    QStringList events;
};

// For a release the set of held buttons is empty, as Qt reports the state after the change.
// sendEvent delivers at once, so the signals are recorded when Send returns.
void Send(QWidget& widget, QEvent::Type type, QPoint at = {5, 5},
          Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace

// One pixel is 15 twips. -4500 lands on pixel -300; -4501 is -300.07 and stays there; -4508 is
// -300.53 and rounds to -301. Reading Left back from the pixel would give -4515 in the last case,
// so the given value is kept until something else moves the widget.
TEST(ElasticPanel, LeftEdgeIsKeptInTwipsNotReadBackFromPixels) {
    ElasticPanel window;
    window.resize(300, 200);
    auto* strip = new ElasticPanel(&window);
    strip->setGeometry(0, 10, 1200, 150);

    strip->SetLeft(-4500);
    EXPECT_EQ(strip->Left(), -4500);
    EXPECT_EQ(strip->pos(), QPoint(-300, 10));

    // A position between pixels is kept as given; the widget shows the nearest pixel.
    strip->SetLeft(-4501);
    EXPECT_EQ(strip->Left(), -4501);
    EXPECT_EQ(strip->x(), -300);
    strip->SetLeft(-4508);
    EXPECT_EQ(strip->Left(), -4508);
    EXPECT_EQ(strip->x(), -301);

    // A slide of 300 steps of 15 twips arrives exactly.
    strip->SetLeft(-4500);
    for (int step = 0; step < 300; ++step) strip->SetLeft(strip->Left() + 15);
    EXPECT_EQ(strip->Left(), 0);
    EXPECT_EQ(strip->pos(), QPoint(0, 10));

    // Placed by other means, shown or not, the panel takes its edge from where it stands.
    strip->move(-7, 10);
    EXPECT_EQ(strip->Left(), -105);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    strip->SetLeft(-4508);
    strip->setGeometry(20, 10, 1200, 150);
    EXPECT_EQ(strip->Left(), 300);
    // Now that the window is shown, the move made by SetLeft also reaches the panel as an event.
    // It must not be taken for a move from outside, which would turn -4508 into -4515.
    strip->SetLeft(-4508);
    EXPECT_EQ(strip->Left(), -4508);
}

TEST(ElasticPanel, ShowsThePictureObjectItWasGiven) {
    SquarePictures pictures;
    const auto red = pictures.Square("#ff0000", 20);
    ElasticPanel panel;
    panel.resize(40, 20);
    EXPECT_EQ(panel.Picture(), nullptr);
    panel.SetPicture(red);
    EXPECT_EQ(panel.Picture(), red);
    const QImage shown = panel.grab().toImage();
    EXPECT_EQ(shown.pixelColor(20, 10), QColor("#ff0000"));
    panel.SetPicture(nullptr);
    EXPECT_NE(panel.grab().toImage().pixelColor(20, 10), QColor("#ff0000"));
}

TEST(ElasticPanel, ReportsClicksAndDoubleClicks) {
    struct Case {
        const char* name;
        std::vector<QEvent::Type> events;
        QPoint releaseAt;
        Qt::MouseButton button;
        QStringList expected;
    };
    using E = QEvent;
    // A Click needs a left-button release inside the panel, 40 pixels wide, so a release at x 80
    // gives only the up. The release that ends a double click gives no click either, and its
    // second press is reported down once, whether or not a press event came for it.
    const Case cases[] = {
        {"click",
         {E::MouseButtonPress, E::MouseButtonRelease},
         {5, 5},
         Qt::LeftButton,
         {"down", "up", "click"}},
        {"released outside",
         {E::MouseButtonPress, E::MouseButtonRelease},
         {80, 5},
         Qt::LeftButton,
         {"down", "up"}},
        {"right button",
         {E::MouseButtonPress, E::MouseButtonRelease},
         {5, 5},
         Qt::RightButton,
         {"down-other", "up-other"}},
        // A double click comes with or without a press event for its second press.
        {"double click",
         {E::MouseButtonPress, E::MouseButtonRelease, E::MouseButtonPress, E::MouseButtonDblClick,
          E::MouseButtonRelease},
         {5, 5},
         Qt::LeftButton,
         {"down", "up", "click", "down", "dblclick", "up"}},
        {"double click without second press",
         {E::MouseButtonPress, E::MouseButtonRelease, E::MouseButtonDblClick,
          E::MouseButtonRelease},
         {5, 5},
         Qt::LeftButton,
         {"down", "up", "click", "down", "dblclick", "up"}},
        {"click after a double click",
         {E::MouseButtonDblClick, E::MouseButtonRelease, E::MouseButtonPress,
          E::MouseButtonRelease},
         {5, 5},
         Qt::LeftButton,
         {"down", "dblclick", "up", "down", "up", "click"}},
    };
    for (const Case& c : cases) {
        ElasticPanel panel;
        panel.resize(40, 20);
        Recorder recorder(panel);
        for (QEvent::Type type : c.events)
            Send(panel, type, type == QEvent::MouseButtonRelease ? c.releaseAt : QPoint(5, 5),
                 c.button);
        EXPECT_EQ(recorder.events, c.expected) << c.name;
    }
}

TEST(ElasticPanel, ClickDoesNotReachThePanelBelow) {
    ElasticPanel window;
    window.resize(100, 100);
    auto* button = new ElasticPanel(&window);
    button->setGeometry(10, 10, 40, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy windowDoubleClicks(&window, &ElasticPanel::DblClick);
    QSignalSpy buttonDoubleClicks(button, &ElasticPanel::DblClick);
    QTest::mouseDClick(button, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(buttonDoubleClicks.count(), 1);
    EXPECT_EQ(windowDoubleClicks.count(), 0);
    // The window does report a double click on its own ground, so the count of zero above comes
    // from the button keeping its events.
    QTest::mouseDClick(&window, Qt::LeftButton, {}, {80, 80});
    EXPECT_EQ(windowDoubleClicks.count(), 1);
}

TEST(ElasticPanel, APictureButtonIsPressedWithSpaceOrEnter) {
    // QTest hands the key straight to the widget, so here the focus policy decides whether it acts
    // as a button. The press gives the down, the release gives up and click together, and the two
    // repeats in between add nothing.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        ElasticPanel button;
        button.setFocusPolicy(Qt::StrongFocus);
        Recorder recorder(button);
        QTest::keyPress(&button, key);
        QTest::keyPress(&button, key, Qt::NoModifier, -1);  // held down: no second press
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&button, &repeat);
        QTest::keyRelease(&button, key);
        EXPECT_EQ(recorder.events, QStringList({"down", "up", "click"})) << key;
    }
    // A panel that takes no focus (a page, a frame) is no button.
    ElasticPanel page;
    Recorder recorder(page);
    QTest::keyClick(&page, Qt::Key_Space);
    EXPECT_TRUE(recorder.events.isEmpty());
}
