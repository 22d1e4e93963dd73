/*
 * Turns a style number into a modal box and the user's click back into an answer number. MsgBox
 * has Describe split the style into a request, then passes it to the installed responder or, when
 * there is none, to ShowQtBox. ButtonResults fixes the order of the buttons, and the default
 * button is counted in that order.
 */
#include "MessageBox.h"

#include "platform/ProgramError.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace platform {

namespace {

// Holds the one responder of the process; it is returned by reference, so that MsgBox can test it
// and SetMessageBoxResponder can replace it.
MessageBoxResponder& Responder() {
    static MessageBoxResponder responder;
    return responder;
}

[[noreturn]] void BadStyle() {
    throw ProgramError::InvalidProcedureCall(QStringLiteral("MsgBox"));
}

// A modal dialog comes first, because a box opened over another window could end up behind it. The
// last resort skips popups, tool tips and the like, which are top-level widgets too.
QWidget* Owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog)) return window;
    }
    return nullptr;
}

MessageBoxRequest Describe(const QString& prompt, int32_t style, const QString& title) {
    MessageBoxRequest request;
    request.owner = Owner();
    request.text = prompt;
    request.title = title.isEmpty() ? ProgramTitle() : title;
    // Style 292 (4 + 32 + 256) splits into button set 4, icon 32 and, from 256 >> 8 = 1, default
    // button 2.
    request.buttons = style & 0x7;
    request.icon = style & 0x70;
    request.defaultButton = ((style & 0x300) >> 8) + 1;
    // The masks still let through sets 6 and 7 and icons 80, 96 and 112, which have no meaning
    // here.
    if (request.buttons > vbRetryCancel || request.icon > vbInformation) BadStyle();
    return request;
}

QMessageBox::StandardButton QtButton(int32_t result) {
    switch (result) {
        case vbOK:
            return QMessageBox::Ok;
        case vbCancel:
            return QMessageBox::Cancel;
        case vbAbort:
            return QMessageBox::Abort;
        case vbRetry:
            return QMessageBox::Retry;
        case vbIgnore:
            return QMessageBox::Ignore;
        case vbYes:
            return QMessageBox::Yes;
        default:
            return QMessageBox::No;
    }
}

QMessageBox::Icon QtIcon(int32_t icon) {
    switch (icon) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int32_t ShowQtBox(const MessageBoxRequest& request) {
    QMessageBox box(QtIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                    request.owner);
    box.setTextFormat(Qt::PlainText);
    std::vector<std::pair<QPushButton*, int32_t>> answers;
    for (const int32_t result : ButtonResults(request.buttons)) {
        answers.emplace_back(box.addButton(QtButton(result)), result);
    }
    // A default beyond the set falls back to the first button, as the classic box does.
    const auto defaultIndex = static_cast<size_t>(request.defaultButton - 1);
    // vbDefaultButton3 on a vbYesNo box gives index 2 for two buttons, so Yes becomes the default.
    box.setDefaultButton(answers[defaultIndex < answers.size() ? defaultIndex : 0].first);
    box.exec();
    for (const auto& [button, result] : answers) {
        if (box.clickedButton() == button) return result;
    }
    // Closed without a button answers Cancel, which no caller takes for consent.
    return vbCancel;
}

}  // namespace

std::vector<int32_t> ButtonResults(int32_t buttons) {
    switch (buttons) {
        case vbOKOnly:
            return {vbOK};
        case vbOKCancel:
            return {vbOK, vbCancel};
        case vbAbortRetryIgnore:
            return {vbAbort, vbRetry, vbIgnore};
        case vbYesNoCancel:
            return {vbYes, vbNo, vbCancel};
        case vbYesNo:
            return {vbYes, vbNo};
        case vbRetryCancel:
            return {vbRetry, vbCancel};
        default:
            BadStyle();
    }
}

int32_t MsgBox(const QString& prompt, int32_t style, const QString& title) {
    const MessageBoxRequest request = Describe(prompt, style, title);
    // The style has been checked by now, so a bad one throws even while a responder answers.
    if (Responder()) return Responder()(request);
    return ShowQtBox(request);
}

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder) {
    return std::exchange(Responder(), std::move(responder));
}

}  // namespace platform
