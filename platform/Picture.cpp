/*
 * Loads an SVG drawing once and renders it on demand, keeping each result. Icon is built from
 * Pixmap, so its renderings land in the same cache.
 */
#include "platform/Picture.h"

#include "platform/ProgramError.h"

#include <QPainter>

namespace platform {

namespace {
// "Invalid picture", the classic runtime's number for a file that holds no picture.
constexpr int InvalidPicture = 481;
}  // namespace

Picture::Picture(const QString& svgPath) : renderer_(svgPath) {
    if (!renderer_.isValid())
        throw ProgramError(InvalidPicture, QStringLiteral("Picture"),
                           QStringLiteral("Invalid picture: %1").arg(svgPath));
    size_ = renderer_.defaultSize();
}

QPixmap Picture::Pixmap(const QSize& size, qreal devicePixelRatio) const {
    // A new key gets a null pixmap, which is the sign that it still has to be drawn.
    auto& pixmap = pixmaps_[{size.width(), size.height(), devicePixelRatio}];
    if (pixmap.isNull()) {
        // The bitmap is sized in device pixels, while the painter below works in logical ones: 16
        // x 16 at ratio 2 has 32 x 32 pixels.
        pixmap = QPixmap(size * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer_.render(&painter, QRectF(QPointF(0, 0), size));
    }
    return pixmap;
}

const QIcon& Picture::Icon() const {
    if (icon_.isNull()) {
        for (int side : {16, 22, 24, 32, 48, 64})
            icon_.addPixmap(Pixmap(size_.scaled(side, side, Qt::KeepAspectRatio)));
    }
    return icon_;
}

}  // namespace platform
