/*
 * Shows a read-only text in a modal dialog that lives for one call: InfoBox builds it on the
 * stack, Fill sets text, title and buttons, and exec blocks until the box is closed. Printing and
 * saving run inside Reported, which turns a ProgramError into a message instead of letting it
 * escape into Qt's event loop. The constructor loads the stored window settings and done writes
 * them back.
 */
#include "frmInfoBox.h"

#include "platform/MessageBox.h"
#include "platform/ProgramError.h"
#include "platform/Random.h"
#include "platform/Twips.h"
#include "support/RtfWriter.h"
#include "support/modForm.h"
#include "support/modMsgBox.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kPrinterError = 482;

// The size is a minimum, not fixed, so a button can still grow with a longer caption. The parent
// owns the button.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(platform::TwipsToPixels(1155), platform::TwipsToPixels(315));
    return button;
}

// One in ten for each of the five others, "Close" for the rest.
QString DrawCloseCaption() {
    static const QString captions[] = {QStringLiteral("Darn!"), QStringLiteral("Whatever..."),
                                       QStringLiteral("Oh Well"), QStringLiteral("Dang"),
                                       QStringLiteral("Bah!")};
    // A draw of 0.37 gives n = 3 and "Dang"; 0.5 and above give 5 to 9 and "Close". The range test
    // also guards the array index.
    const int n = static_cast<int>(platform::Rnd() * 10);
    return n >= 0 && n < 5 ? captions[n] : QStringLiteral("Close");
}

// Cancelling a dialog ends the action silently; every other failure is shown, and the box
// stays open.
template <typename Action>
void Reported(Action action) {
    // An action that returns early, as on a cancelled dialog, passes through here without a
    // message; failure is signalled by throwing.
    try {
        action();
    } catch (const ProgramError& e) {
        modMsgBox::ShowMessage(QStringLiteral("Error #%1:%2").arg(e.Number()).arg(e.Description()),
                               platform::vbOKOnly);
    }
}

}  // namespace

frmInfoBox::frmInfoBox() {
    setObjectName(QStringLiteral("frmInfoBox"));
    rtbInfo = new QTextEdit(this);
    rtbInfo->setObjectName(QStringLiteral("rtbInfo"));
    rtbInfo->setReadOnly(true);
    rtbInfo->setAcceptRichText(false);
    cmdSave = MakeButton(this, "cmdSave", QStringLiteral("Save As..."));
    cmdPrint = MakeButton(this, "cmdPrint", QStringLiteral("Print..."));
    cmdClose = MakeButton(this, "cmdClose", QStringLiteral("Close"));
    // Enter closes the box as long as no other button has the focus.
    cmdClose->setDefault(true);
    connect(cmdSave, &QPushButton::clicked, this, &frmInfoBox::cmdSave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmInfoBox::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmInfoBox::cmdClose_Click);

    // The text fills the box; the buttons keep to the bottom right, 105 twips apart, so a
    // hidden button leaves no gap.
    const int margin = platform::TwipsToPixels(75);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(platform::TwipsToPixels(105));
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(rtbInfo, 1);
    layout->addLayout(buttons);

    resize(platform::TwipsToPixels(5310), platform::TwipsToPixels(2970));
    modForm::SetStartUpPosition(this, modForm::vbStartUpScreen);
    // Loaded last, so that the settings an earlier box stored in done can replace the default size
    // and position set just before.
    modForm::LoadWindowSettings(this, modForm::vbNormal);
}

void frmInfoBox::InfoBox(const QString& prompt, int16_t infoBoxStyle, const QString& title) {
    // A fresh box for each call, so no text, hidden button or drawn caption carries over from the
    // last one.
    frmInfoBox box;
    box.Fill(prompt, infoBoxStyle, title);
    box.exec();
}

void frmInfoBox::Fill(const QString& prompt, int16_t infoBoxStyle, const QString& title) {
    setWindowTitle(title.isEmpty() ? platform::ProgramTitle() : title);
    // A CR LF pair is one line break, as a rich-text box takes it.
    rtbInfo->setPlainText(QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // Each bit is tested on its own: a style of 18 is 2 + 16, which shows Save, hides Print and
    // draws the caption.
    cmdPrint->setVisible(infoBoxStyle & ShowPrint);
    cmdSave->setVisible(infoBoxStyle & ShowSave);
    if (infoBoxStyle & RandomCloseCaption) cmdClose->setText(DrawCloseCaption());
}

QString frmInfoBox::Text() const {
    // The raw text marks breaks with Unicode separators, which are replaced below, and keeps
    // no-break spaces that toPlainText would turn into ordinary ones.
    QString text = rtbInfo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void frmInfoBox::cmdClose_Click() {
    // Closing a visible QDialog rejects it, which leads to done, so the settings are saved on this
    // way too.
    close();
}

void frmInfoBox::done(int result) {
    // Saved before the base class hides the window and ends exec, while the box still stands as
    // the user left it.
    modForm::SaveWindowSettings(this);
    QDialog::done(result);
}

void frmInfoBox::cmdPrint_Click() {
    Reported([this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Print"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        // Has to happen before exec: with a selection the dialog offers that choice and starts on
        // it.
        if (rtbInfo->textCursor().hasSelection()) {
            dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
            printer.setPrintRange(QPrinter::Selection);
        }
        if (dialog.exec() != QDialog::Accepted) return;
        // The selected text only when the printer's range says so, else the whole text.
        rtbInfo->print(&printer);
        // QTextEdit::print returns nothing, so the printer's state is the only sign of failure
        // here. The exception goes to Reported.
        if (printer.printerState() == QPrinter::Error)
            throw ProgramError(kPrinterError, QStringLiteral("frmInfoBox"),
                               QStringLiteral("Printer error"));
    });
}

void frmInfoBox::cmdSave_Click() {
    Reported([this] {
        QFileDialog dialog(this, QStringLiteral("Save As"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // An accepted dialog without a file name counts as cancelled, which also keeps constFirst
        // off an empty list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        RtfWriter::SavePlainText(Text(), dialog.selectedFiles().constFirst());
    });
}
