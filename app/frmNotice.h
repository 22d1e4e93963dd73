#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdint>

class QFrame;
class QLabel;

// A small borderless notice that slides up at the bottom right of the screen's work area,
// stays for a while and slides down again, then unloads itself. Its link pauses it while the
// pointer rests on it and, when clicked, opens its address or brings the parent window back.
// Nothing keeps a reference to a notice; it lives and goes by itself.
class frmNotice : public QWidget {
    Q_OBJECT
public:
    // Loads the notice as a zero-height strip on the bottom edge of the work area, at its
    // right end.
    frmNotice();

    // Shows the texts and starts the notice's slide up, then returns; once it is up, the
    // display timer runs for Delay milliseconds.
    void ScrollNotice(const QString& noticeHeader, const QString& noticeText,
                      const QString& clickText, const QString& clickURL, const QColor& background,
                      int32_t delay, QWidget* parent);

public slots:
    void lblClickText_Click();
    void tmrScrollForm_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ScrollUp(int step);
    void ScrollDown(int step);
    // Slides the notice's top edge to the height, Step twips a millisecond.
    void SlideTo(double height, int step);
    // The slide has ended: the notice is up, or it goes.
    void slide_Finished();
    void Unload();
    // Places the window at its position and height in twips.
    void Place();
    void SetLinkColor(const QColor& color);
    // The pointer is over the background or the body text: the notice may go.
    void PointerOffLink();

    QFrame* shpBorder;
    QLabel* lblNoticeHeader;
    QLabel* lblNoticeText;
    QLabel* lblClickText;
    QTimer tmrScrollForm;

    // The height (twips) the notice grows to.
    float TargetHeight = 0;
    QPointer<QWidget> parent_;
    double left_ = 0, top_ = 0, height_ = 0;
    // The slide runs on the event loop's animation timer, so that ticks, serial input and
    // user commands run between its steps, and never inside one.
    QVariantAnimation slide_;
    bool slidingDown_ = false;
    bool unloaded_ = false;
};
