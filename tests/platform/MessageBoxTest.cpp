/*
 * Drives the real modal box that MsgBox opens. Each check is scheduled before the call, because
 * MsgBox blocks until the box is closed: its event loop lets the timer find the box, inspect it
 * and press a button, and the call then returns the matching vb constant. Styles that MsgBox does
 * not know must throw instead.
 */
#include "platform/MessageBox.h"
#include "platform/ProgramError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Runs Inspect on the real box once it is up; Inspect clicks one of its buttons.
void WhenBoxShows(std::function<void(QMessageBox&)> inspect) {
    auto* poll = new QTimer;
    // The closure holds its own copy of inspect, since WhenBoxShows returns before the first tick.
    // The timer stops before inspect runs, so a later tick cannot inspect again.
    QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            inspect(*box);
        }
    });
    poll->start(5);
}

}  // namespace

TEST(MsgBox, RealBoxShowsPlainTextWithTheStyle) {
    const QString reply = QStringLiteral("<b>Error=BadAuthentication</b>");
    WhenBoxShows([&](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.text(), reply);
        EXPECT_EQ(box.windowTitle(), "Pellucor");
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        EXPECT_NE(box.button(QMessageBox::Yes), nullptr);
        EXPECT_EQ(box.button(QMessageBox::Cancel), nullptr);
        box.button(QMessageBox::Yes)->click();
    });
    // The empty title gives the default caption expected above. The second of Yes and No is the
    // default, yet the result follows the click.
    EXPECT_EQ(MsgBox(reply, vbYesNo | vbQuestion | vbDefaultButton2, QString()), vbYes);

    WhenBoxShows([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Reset");
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Ok));
        box.button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(MsgBox("Reset?", vbOKCancel | vbCritical, "Reset"), vbCancel);

    WhenBoxShows([](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
        box.reject();  // Escape
    });
    // Dismissing a box that has a Cancel button counts as Cancel.
    EXPECT_EQ(MsgBox("Save?", vbYesNoCancel | vbDefaultButton3, "Save"), vbCancel);
}

TEST(MsgBox, UnknownStyleIsAnInvalidCall) {
    EXPECT_THROW(MsgBox("x", 6, QString()), ProgramError);
    EXPECT_THROW(MsgBox("x", vbOKOnly | 80, QString()), ProgramError);
}
