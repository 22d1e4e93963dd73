/*
 * Drives the modal text box frmInfoBox through its own widgets and compares what it shows, saves,
 * prints and stores. A test hands WithBox an action, which runs while the InfoBox call is still
 * blocked, and the box is closed afterwards so that the call can return. The style number chooses
 * the Save and Print buttons and the wording of Close. Message boxes raised by a failed save or
 * print get their answer before the box is opened. Saved and printed files are read back as text
 * and compared with the prompt in its bare newline form.
 */
#include "InfoBoxSave.h"

#include "app/frmInfoBox.h"

#include "platform/Registry.h"
#include "support/modRegistry.h"
#include "tests/fixtures/NextModal.h"
#include "tests/fixtures/RtfText.h"
#include "tests/fixtures/ScopedRandom.h"
#include "tests/fixtures/ScopedRegistryStore.h"
#include "tests/fixtures/ScriptedMessageBoxes.h"

#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens the box, runs Action on it while it is open, then closes it.
void WithBox(const QString& prompt, int16_t style, const QString& title,
             std::function<void(frmInfoBox*)> action) {
    // Has to be registered before InfoBox is called, because that call comes back only once the
    // box is closed; the click after the action is what ends it.
    OnNextModal<frmInfoBox>([action](frmInfoBox* box) {
        action(box);
        box->cmdClose->click();
    });
    frmInfoBox::InfoBox(prompt, style, title);
}

// A text with what could be markup, non-ASCII characters and both kinds of line end.
const QString kLog = QStringLiteral(
    "3/1/2010 10:15:00 AM: Pachube: 401 {\"error\": \"bad key \\\\ {x}\"}\r\n"
    "3/1/2010 10:16:00 AM: Grüße aus Köln, 12,50 € {\\rtf1 \\b not bold}\r\n"
    "end");
// The text edit, the saved file and the printout are all compared with bare newlines. The copy is
// needed because replace() works in place and kLog is const.
const QString kLogText = QString(kLog).replace(QLatin1String("\r\n"), QLatin1String("\n"));

class InfoBox : public testing::Test {
protected:
    QTemporaryDir dir_;
    // Closing a box stores its size, and the size test expects the designed size at its first
    // opening, so no size from an earlier test may be found here.
    ScopedRegistryStore store_;
};

TEST_F(InfoBox, CaptionTextAndButtonsByStyle) {
    struct Case {
        int16_t style;
        bool save;
        bool print;
    };
    // Bit 1 brings Print and bit 2 brings Save, so 3 shows both and 0 leaves only Close.
    for (const Case& c :
         {Case{0, false, false}, Case{2, true, false}, Case{3, true, true}, Case{1, false, true}}) {
        WithBox(kLog, c.style, QString(), [&](frmInfoBox* box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Pellucor"));
            EXPECT_EQ(box->rtbInfo->toPlainText(), kLogText);
            EXPECT_EQ(box->cmdSave->isVisible(), c.save) << c.style;
            EXPECT_EQ(box->cmdPrint->isVisible(), c.print) << c.style;
            EXPECT_EQ(box->cmdClose->text(), QStringLiteral("Close"));
            EXPECT_TRUE(box->cmdClose->isDefault());
            // Right to left: Close, Print, Save, 105 twips (7 pixels) apart with no gap left by a
            // hidden button.
            int right = box->cmdClose->x();
            // Walks leftwards, with right holding the x of the last visible button. QRect's
            // right() is x + width - 1, so a button at 100 that is 80 wide gives 179, and 179 + 1
            // + 7 puts its neighbour at 187. With style 2 Print is skipped and Save must sit
            // directly beside Close.
            for (QPushButton* button : {box->cmdPrint, box->cmdSave}) {
                if (!button->isVisible()) continue;
                EXPECT_EQ(button->geometry().right() + 1 + 7, right)
                    << button->objectName().toStdString();
                right = button->x();
            }
        });
    }
    WithBox(QString(), 2, QStringLiteral("Errors!"),
            [](frmInfoBox* box) { EXPECT_EQ(box->windowTitle(), QStringLiteral("Errors!")); });
}

TEST_F(InfoBox, CloseCaptionDrawnFromTheRandomSource) {
    struct Case {
        double r;
        const char* caption;
    };
    // The captions change by tenths of the drawn number: 0.19 is still in the second tenth, 0.2
    // starts the third, and from 0.5 upwards the plain Close remains.
    for (const Case& c :
         {Case{0.0, "Darn!"}, Case{0.19, "Whatever..."}, Case{0.2, "Oh Well"}, Case{0.35, "Dang"},
          Case{0.49, "Bah!"}, Case{0.5, "Close"}, Case{0.999, "Close"}}) {
        ScopedRandom random([&] { return c.r; });
        // 2 shows Save as before; the added 16 is what turns on the drawn caption.
        WithBox(kLog, 2 + 16, QString(), [&](frmInfoBox* box) {
            EXPECT_EQ(box->cmdClose->text(), QString::fromLatin1(c.caption)) << c.r;
        });
    }
    int draws = 0;
    // Counts each draw and returns 0.0, which would give "Darn!" if it were used. Without the 16,
    // the caption must stay plain and the source must not be asked at all.
    ScopedRandom random([&] { return ++draws, 0.0; });
    WithBox(kLog, 2, QString(),
            [](frmInfoBox* box) { EXPECT_EQ(box->cmdClose->text(), QStringLiteral("Close")); });
    EXPECT_EQ(draws, 0);
}

TEST_F(InfoBox, SaveWritesTheTextAsRichText) {
    const QString path = dir_.filePath(QStringLiteral("errors"));  // as typed: no extension added
    WithBox(kLog, 2, QStringLiteral("Errors!"), [&](frmInfoBox* box) {
        SaveInfoBoxAs(box, path);
        EXPECT_TRUE(box->isVisible());
    });
    // Braces and backslashes are markup in RTF, so the piece of kLog that looks like RTF comes
    // back literally only if it was escaped when written.
    EXPECT_EQ(RtfFileText(path).toStdString(), kLogText.toStdString());
}

TEST_F(InfoBox, CancelledOrFailedSave) {
    ScriptedMessageBoxes boxes;
    // A name that leads into a missing folder (the dialog itself does not let the user pick
    // one, and permissions do not hold for every user).
    const QString unwritable = dir_.filePath(QStringLiteral("errors.rtf"));
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("missing/errors.rtf")), unwritable));
    boxes.Answer(platform::vbOK);
    WithBox(kLog, 2, QString(), [&](frmInfoBox* box) {
        // An empty path is the cancelled case. It must raise no message, which leaves the prepared
        // answer for the failing save below.
        SaveInfoBoxAs(box, QString());
        EXPECT_TRUE(boxes.Shown().empty());
        SaveInfoBoxAs(box, unwritable);
        EXPECT_TRUE(box->isVisible());  // the box stays open after the message
    });
    // A link whose target does not exist is listed only with QDir::System. Finding just that link
    // shows that neither attempt left a file behind.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System),
              QStringList{QStringLiteral("errors.rtf")});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const platform::MessageBoxRequest& shown = boxes.Shown()[0];
    EXPECT_TRUE(shown.text.startsWith(QLatin1String("Error #75:"))) << shown.text.toStdString();
    EXPECT_EQ(shown.title, QStringLiteral("Pellucor"));
    EXPECT_EQ(shown.buttons, platform::vbOKOnly);
    EXPECT_EQ(shown.icon, 0);
}

// Prints through the printer dialog to the PDF file Path; returns the file's text.
QString PrintToPdf(frmInfoBox* box, const QString& path) {
    // Registered before the click on Print, which opens the dialog modally. The path goes to the
    // printer and, if the dialog has a file name field, there too, so that both agree when it is
    // accepted.
    OnNextModal<QPrintDialog>([path](QPrintDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print"));
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        dialog->printer()->setOutputFileName(path);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(path);
        dialog->accept();
    });
    box->cmdPrint->click();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // The output is complete only after the process has ended. If pdftotext cannot run, the text
    // is empty and the caller's comparison fails.
    pdftotext.waitForFinished();
    // Without the page number that printing puts at the foot of every page.
    static const QRegularExpression pageNumber(QStringLiteral("\\s*\\d+\\s*\\f"));
    // pdftotext ends a page with a form feed, so a tail such as "end", blank lines, "1" and the
    // form feed is reduced to "end".
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(pageNumber).trimmed();
}

TEST_F(InfoBox, PrintsTheTextOrTheSelectionToAPdfFile) {
    WithBox(kLog, 1, QString(), [&](frmInfoBox* box) {
        EXPECT_EQ(PrintToPdf(box, dir_.filePath(QStringLiteral("all.pdf"))).toStdString(),
                  kLogText.toStdString());

        QTextCursor cursor = box->rtbInfo->textCursor();
        const qsizetype start = kLogText.indexOf(QStringLiteral("Grüße"));
        cursor.setPosition(int(start));
        // "Grüße aus Köln" has 14 characters. A paragraph break counts as one position in the
        // document, just like the newline in kLogText, so the index found there fits the cursor.
        cursor.setPosition(int(start + 14), QTextCursor::KeepAnchor);
        box->rtbInfo->setTextCursor(cursor);
        EXPECT_EQ(PrintToPdf(box, dir_.filePath(QStringLiteral("part.pdf"))).toStdString(),
                  "Grüße aus Köln");
    });
}

TEST_F(InfoBox, FailedPrintIsReported) {
    ScriptedMessageBoxes boxes;
    boxes.Answer(platform::vbOK);
    const QString unwritable =
        dir_.filePath(QStringLiteral("errors.pdf"));  // into a missing folder
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("missing/errors.pdf")), unwritable));
    WithBox(kLog, 1, QString(), [&](frmInfoBox* box) {
        // The returned text is ignored, since no PDF can come of this; what counts is the message
        // and that the box stays open.
        PrintToPdf(box, unwritable);
        EXPECT_TRUE(box->isVisible());
    });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, QStringLiteral("Error #482:Printer error"));
}

TEST_F(InfoBox, RemembersItsSizeButNotItsPlace) {
    WithBox(kLog, 2, QString(), [](frmInfoBox* box) {
        EXPECT_EQ(box->size(), QSize(354, 198));  // 5310 x 2970 twips
        box->resize(500, 300);
    });
    const QStringList stored =
        modRegistry::GetSetting(QStringLiteral("Pellucor"), QStringLiteral("WindowSettings"),
                                QStringLiteral("frmInfoBox"), QString())
            .split(QLatin1Char(','));
    ASSERT_EQ(stored.size(), 5);
    // Skips the first two fields, the place. The size is stored in twips, 15 to a pixel: 500 x 300
    // becomes 7500 x 4500.
    EXPECT_EQ(stored.mid(2),
              (QStringList{QStringLiteral("7500"), QStringLiteral("4500"), QStringLiteral("0")}));

    // 9000 x 6000 twips must reopen as 600 x 400 pixels, while the stored place 0,0 must be
    // ignored.
    ASSERT_TRUE(
        modRegistry::SaveSetting(QStringLiteral("Pellucor"), QStringLiteral("WindowSettings"),
                                 QStringLiteral("frmInfoBox"), QStringLiteral("0,0,9000,6000,0")));
    WithBox(kLog, 2, QString(), [](frmInfoBox* box) {
        EXPECT_EQ(box->size(), QSize(600, 400));
        EXPECT_NE(box->pos(), QPoint(0, 0));  // centred by the platform
    });
}

}  // namespace
