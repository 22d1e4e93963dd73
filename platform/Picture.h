#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QSvgRenderer>

#include <map>
#include <tuple>

namespace platform {

// One picture, drawn from an SVG drawing at whatever size a widget or the tray asks for, so it
// stays sharp on every screen. Pictures are shared: image lists hand out the same object for a
// key every time, and widgets that show one can be asked which object they show.
class Picture {
public:
    // Reads the drawing (a file or a resource path); a file that is missing or not an SVG
    // drawing is an error naming the path.
    explicit Picture(const QString& svgPath);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The size the drawing was made for, in device-independent pixels.
    QSize Size() const { return size_; }
    // The drawing at Size, or at another size, for a screen of this pixel ratio.
    QPixmap Pixmap(qreal devicePixelRatio = 1.0) const { return Pixmap(size_, devicePixelRatio); }
    QPixmap Pixmap(const QSize& size, qreal devicePixelRatio = 1.0) const;
    // The drawing at the sizes a notification area uses (16 to 64 pixels square).
    const QIcon& Icon() const;

private:
    mutable QSvgRenderer renderer_;
    QSize size_;
    // Rendered once per size: the pages repaint their buttons many times while they slide.
    mutable std::map<std::tuple<int, int, qreal>, QPixmap> pixmaps_;
    mutable QIcon icon_;
};

}  // namespace platform
