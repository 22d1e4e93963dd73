/*
 * Draws a panel with an optional picture and caption, and turns mouse and key input into one set
 * of signals. Setters store a value and ask for a repaint; paintEvent then lays out the picture
 * first and gives the caption the room to its right. Presses are tracked in pressed_, doubleClick_
 * and keyPressed_, so that a double click or a held key does not report extra presses or clicks.
 */
#include "platform/ElasticPanel.h"

#include "platform/Twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <utility>

namespace platform {

namespace {
constexpr int PictureCaptionGap = 3;

bool IsPressKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
           event->key() == Qt::Key_Enter;
}
}  // namespace

ElasticPanel::ElasticPanel(QWidget* parent) : QFrame(parent) {}

void ElasticPanel::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void ElasticPanel::SetCaptionAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void ElasticPanel::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    update();
}

void ElasticPanel::SetPicture(std::shared_ptr<const platform::Picture> picture) {
    if (picture == picture_) return;
    picture_ = std::move(picture);
    // The picture's size enters minimumSizeHint, so a layout has to ask for it again.
    updateGeometry();
    update();
}

void ElasticPanel::SetLeft(int32_t twips) {
    // The twips are kept beside the pixel position, because converting x() back could give a
    // slightly different value.
    left_ = twips;
    move(TwipsToPixels(twips), y());
}

int32_t ElasticPanel::Left() const {
    // Moved by other means (setGeometry, a layout), the panel's edge is where it now stands.
    return TwipsToPixels(left_) == x() ? left_ : static_cast<int32_t>(PixelsToTwips(x()));
}

QSize ElasticPanel::minimumSizeHint() const {
    // The caption asks for one line of height and no width, since it is elided or wrapped to fit.
    QSize content(0, fontMetrics().height());
    if (picture_) content = content.expandedTo(picture_->Size());
    // The frame and the margins around the contents.
    return content + (size() - contentsRect().size());
}

void ElasticPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    QRect area = contentsRect();
    if (picture_) {
        QSize size = picture_->Size();
        // Pictures are only ever shrunk: 40 by 20 in an area of 20 by 20 becomes 20 by 10, while a
        // smaller one keeps its size.
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        const QRect place = QStyle::alignedRect(layoutDirection(), alignment_, size, area);
        painter.drawPixmap(place, picture_->Pixmap(size, devicePixelRatioF()));
        if (caption_.isEmpty()) return;
        // right() is the last pixel within the picture, hence the 1: a picture on pixels 0 to 15
        // puts the caption at 19.
        area.setLeft(place.right() + 1 + PictureCaptionGap);
    }
    QString text = caption_;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Without wrapping, only the text before the first line break is shown.
    if (!wordWrap_)
        text = fontMetrics().elidedText(text.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight,
                                        area.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, static_cast<int>(alignment_) | (wordWrap_ ? Qt::TextWordWrap : 0), text);
}

void ElasticPanel::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    doubleClick_ = false;
    emit MouseDown(event->button());
}

void ElasticPanel::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    emit MouseUp(event->button());
    // A release outside the panel cancels the click, and the release that ends a double click adds
    // none after DblClick.
    if (event->button() == Qt::LeftButton && !doubleClick_ &&
        rect().contains(event->position().toPoint()))
        emit Click();
    doubleClick_ = false;
}

// The second press of a double click comes as this event, after a press event of its own or
// in its place: the panel reports one MouseDown for it either way, then the double click.
void ElasticPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!pressed_) emit MouseDown(event->button());
    pressed_ = true;
    doubleClick_ = true;
    if (event->button() == Qt::LeftButton) emit DblClick();
}

void ElasticPanel::keyPressEvent(QKeyEvent* event) {
    if (!IsPressKey(event) || focusPolicy() == Qt::NoFocus) {
        QFrame::keyPressEvent(event);
        return;
    }
    // Repeats of a held key are dropped, as is Enter pressed while Space is down, so one MouseDown
    // goes with one MouseUp.
    if (!event->isAutoRepeat() && !keyPressed_) {
        keyPressed_ = true;
        emit MouseDown(Qt::LeftButton);
    }
}

void ElasticPanel::keyReleaseEvent(QKeyEvent* event) {
    // A key that went down while another widget had the focus is released here without a click.
    if (!IsPressKey(event) || event->isAutoRepeat() || !keyPressed_) {
        QFrame::keyReleaseEvent(event);
        return;
    }
    keyPressed_ = false;
    emit MouseUp(Qt::LeftButton);
    emit Click();
}

}  // namespace platform
