/*
 * Checks how ShowMessage turns a style number, a text and an optional title into a message box
 * request, with scripted answers in place of real boxes. Answers are queued before the call, used
 * up in order, and each request is kept for inspection. The script itself is tested as well, since
 * it must fail a test whose boxes and answers do not match.
 */
#include "support/modMsgBox.h"
#include "tests/fixtures/ScriptedMessageBoxes.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace platform;

TEST(ShowMessage, TitleStyleAndAnswer) {
    ScriptedMessageBoxes boxes;
    // Both answers are queued up front: the first box gets vbNo, the second vbOK.
    boxes.Answer(vbNo).Answer(vbOK);
    EXPECT_EQ(modMsgBox::ShowMessage("Are you sure you want to exit Pellucor?",
                                     vbYesNo | vbQuestion | vbDefaultButton2),
              vbNo);
    EXPECT_EQ(modMsgBox::ShowMessage("A Kill-A-Watt with that XBee address is already defined",
                                     vbOKOnly | vbExclamation, "Duplicate ID"),
              vbOK);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    const MessageBoxRequest& exit = boxes.Shown()[0];
    EXPECT_EQ(exit.title, "Pellucor");
    // The style is one number made of three parts, the set of buttons, the icon and the default
    // button; each must come out separately. Without a default button flag the first button is the
    // default, as the second box shows.
    EXPECT_EQ(exit.buttons, vbYesNo);
    EXPECT_EQ(exit.icon, vbQuestion);
    EXPECT_EQ(exit.defaultButton, 2);
    const MessageBoxRequest& duplicate = boxes.Shown()[1];
    EXPECT_EQ(duplicate.title, "Duplicate ID");
    EXPECT_EQ(duplicate.icon, vbExclamation);
    EXPECT_EQ(duplicate.defaultButton, 1);
}

TEST(ScriptedMessageBoxes, UnexpectedBoxesAndAnswersFailTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBoxes boxes;
            modMsgBox::ShowMessage("Remove this Kill-A-Watt?", vbOKCancel | vbDefaultButton2);
        },
        "without a scripted answer");
    // The refused answer still counts as used; the macro accepts exactly one failure, so a further
    // one for an unused answer would break this check.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBoxes boxes;
            boxes.Answer(vbYes);
            modMsgBox::ShowMessage("Saved.");
        },
        "is no button of the box");
    // The inner braces matter: the leftover answer is only noticed when boxes is destroyed, and
    // that has to happen while the macro is still collecting failures.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBoxes boxes;
            boxes.Answer(vbOK);
        },
        "unused");
}
