#include "platform/ElasticPanel.h"

#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace platform {

namespace {
constexpr int PictureCaptionGap = 3;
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
    update();
}

void ElasticPanel::SetLeft(int32_t twips) {
    left_ = twips;
    move(TwipsToPixels(twips), y());
}

int32_t ElasticPanel::Left() const {
    // Moved by other means (setGeometry, a layout), the panel's edge is where it now stands.
    return TwipsToPixels(left_) == x() ? left_ : static_cast<int32_t>(PixelsToTwips(x()));
}

void ElasticPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    QRect area = contentsRect();
    if (picture_) {
        QSize size = picture_->Size();
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        const QRect place = QStyle::alignedRect(layoutDirection(), alignment_, size, area);
        painter.drawPixmap(place, picture_->Pixmap(size, devicePixelRatioF()));
        if (caption_.isEmpty()) return;
        area.setLeft(place.right() + 1 + PictureCaptionGap);
    }
    QString text = caption_;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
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

}  // namespace platform
