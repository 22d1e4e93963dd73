#include "platform/FittedLabel.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Sizes are tried in quarter points; below the smallest one no text is read anyway.
constexpr qreal kStep = 0.25;
constexpr qreal kSmallest = 1;

qreal TextWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).size(0, text).width();
}

}  // namespace

FittedLabel::FittedLabel(const QString& text, const QFont& designed, QWidget* parent)
    : QLabel(text, parent), designed_(designed) {
    // Fitted once the label has its place (a resize comes before it is first shown).
    setFont(designed_);
}

void FittedLabel::SetText(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    Fit();
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void FittedLabel::Fit() {
    const qreal room = contentsRect().width() - 2 * margin();
    QFont font = designed_;
    const qreal wide = TextWidth(font, text());
    if (wide > room && room > 0) {
        // Text widths grow about in proportion to the size: start there and step down until
        // the hinted glyphs fit too.
        qreal size = std::floor(designed_.pointSizeF() * room / wide / kStep) * kStep;
        size = std::clamp(size, kSmallest, designed_.pointSizeF());
        font.setPointSizeF(size);
        while (size > kSmallest && TextWidth(font, text()) > room) {
            size -= kStep;
            font.setPointSizeF(size);
        }
    }
    // Only the size changes; a new font lays the label out again.
    if (font.pointSizeF() != this->font().pointSizeF()) setFont(font);
}

}  // namespace platform
