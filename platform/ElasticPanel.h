#pragma once

#include "platform/Picture.h"

#include <QFrame>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

// The sizing panel the windows are built of: pages, the frames around them, picture buttons
// and status-bar panels. It shows a caption and a picture and reports the mouse. A panel that
// slides (a page strip) keeps its left edge in twips as its own value: the edge is never read
// back from the pixel position, which rounds.
class ElasticPanel : public QFrame {
    Q_OBJECT
public:
    explicit ElasticPanel(QWidget* parent = nullptr);

    // The caption is drawn behind the panel's children; carriage return and line feed break
    // lines. It is centred and wrapped unless told otherwise.
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    void SetCaptionAlignment(Qt::Alignment alignment);
    void SetWordWrap(bool wrap);

    // The picture object shown, or none. It is drawn at its own size (smaller when the panel
    // is), placed by the caption's alignment; a caption goes to its right.
    const std::shared_ptr<const platform::Picture>& Picture() const { return picture_; }
    void SetPicture(std::shared_ptr<const platform::Picture> picture);

    // The left edge in twips relative to the parent: exactly as set, while the panel stands
    // at the pixel nearest to it; a move by other means sets it from the new pixel position.
    int32_t Left() const;
    void SetLeft(int32_t twips);

    // Room for the picture at its own size (or a line of the caption), so that a layout never
    // squeezes it.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

signals:
    // A press of any button and its release. Click follows a left press released over the
    // panel; the second left press of a double click raises DblClick, and its release no Click.
    // A panel that takes the keyboard focus (a picture button) is pressed with Space or Enter
    // as with the left button, and shows that it has the focus.
    void MouseDown(Qt::MouseButton button);
    void MouseUp(Qt::MouseButton button);
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    bool wordWrap_ = true;
    std::shared_ptr<const platform::Picture> picture_;
    int32_t left_ = 0;
    bool pressed_ = false;
    bool keyPressed_ = false;
    // The release that ends a double click makes no Click.
    bool doubleClick_ = false;
};

}  // namespace platform
