#include "app/frmNotice.h"

#include "platform/Controls.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "support/modForm.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kWidth = 3270;
constexpr int32_t kLabelLeft = 240;
constexpr int32_t kLabelWidth = 2790;
constexpr int32_t kHeaderTop = 285;
constexpr int32_t kLinkLeft = 1200;
constexpr int32_t kLinkTop = 2220;
constexpr int kSlideStep = 5;  // twips per millisecond of a slide

const QColor kLinkBlue(0, 0, 255);
const QColor kLinkRed(255, 0, 0);

using platform::Px;

double Twips(int pixels) {
    return platform::PixelsToTwips(pixels);
}

// The notice's texts stand on the information background, and the pointer's moves over them
// hold or release the notice.
QLabel* NewNoticeLabel(QWidget* parent, const QString& name, const QString& text, bool bold,
                       bool wrap) {
    QLabel* label = platform::NewLabel(parent, name, text);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    label->setPalette(palette);
    label->setMouseTracking(true);
    return label;
}

// A label that sizes to its text: its own width when it does not wrap, else the given one.
void SizeToText(QLabel* label, int32_t left, double top, int32_t width) {
    if (label->wordWrap()) {
        label->setGeometry(Px(left), Px(top), Px(width), label->heightForWidth(Px(width)));
    } else {
        label->move(Px(left), Px(top));
        label->adjustSize();
    }
}

}  // namespace

frmNotice::frmNotice()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      tmrScrollForm(this) {
    setObjectName(QStringLiteral("frmNotice"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    shpBorder = new QFrame(this);
    shpBorder->setObjectName(QStringLiteral("shpBorder"));
    shpBorder->setFrameShape(QFrame::Box);
    shpBorder->setAutoFillBackground(true);
    platform::Place(shpBorder, 0, 0, kWidth, 2700);
    shpBorder->setMouseTracking(true);
    lblNoticeHeader = NewNoticeLabel(this, QStringLiteral("lblNoticeHeader"),
                                     QStringLiteral("Notice Header"), true, true);
    lblNoticeText = NewNoticeLabel(this, QStringLiteral("lblNoticeText"),
                                   QStringLiteral("Notice text will go here..."), false, true);
    lblClickText = NewNoticeLabel(this, QStringLiteral("lblClickText"),
                                  QStringLiteral("Click Text"), true, false);
    QFont link = lblClickText->font();
    link.setUnderline(true);
    lblClickText->setFont(link);
    lblClickText->setCursor(Qt::PointingHandCursor);
    SetLinkColor(kLinkBlue);
    for (QWidget* w :
         std::initializer_list<QWidget*>{shpBorder, lblNoticeHeader, lblNoticeText, lblClickText})
        w->installEventFilter(this);
    tmrScrollForm.setObjectName(QStringLiteral("tmrScrollForm"));
    tmrScrollForm.setSingleShot(true);
    connect(&tmrScrollForm, &QTimer::timeout, this, &frmNotice::tmrScrollForm_Timer);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& height) {
        // The bottom edge stays on the work area's bottom.
        top_ += height_ - height.toDouble();
        height_ = height.toDouble();
        Place();
    });
    connect(&slide_, &QVariantAnimation::finished, this, &frmNotice::slide_Finished);

    // The work area's own edges, so that a panel at the top or the left, or a screen beside
    // the primary one, does not move the notice off the corner.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    left_ = Twips(area.x() + area.width()) - kWidth;
    top_ = Twips(area.y() + area.height());
    height_ = 0;
    Place();
}

void frmNotice::ScrollNotice(const QString& noticeHeader, const QString& noticeText,
                             const QString& clickText, const QString& clickURL,
                             const QColor& background, int32_t delay, QWidget* parent) {
    const auto lines = [](QString text) { return text.replace(QStringLiteral("\r\n"), "\n"); };
    lblNoticeHeader->setText(lines(noticeHeader));
    lblNoticeText->setText(lines(noticeText));
    lblClickText->setText(clickText);
    lblClickText->setVisible(!clickText.isEmpty());
    lblClickText->setProperty("Tag", clickURL);
    parent_ = parent;
    QPalette palette = shpBorder->palette();
    palette.setColor(QPalette::Window, background);
    shpBorder->setPalette(palette);

    SizeToText(lblNoticeHeader, kLabelLeft, kHeaderTop, kLabelWidth);
    const double bodyTop = kHeaderTop + Twips(lblNoticeHeader->height()) + 205;
    SizeToText(lblNoticeText, kLabelLeft, bodyTop, kLabelWidth);
    const double linkTop = std::max(bodyTop + Twips(lblNoticeText->height()), double{kLinkTop});
    SizeToText(lblClickText, kLinkLeft, linkTop, 0);
    // Where the user's font is wider than the design's, the link still ends inside the notice.
    const int linkRight = Px(kWidth - kLabelLeft / 2);
    if (lblClickText->geometry().right() > linkRight)
        lblClickText->move(std::max(Px(kLabelLeft), linkRight - lblClickText->width()),
                           lblClickText->y());
    TargetHeight = static_cast<float>(linkTop + Twips(lblClickText->height()) + 240);
    platform::Place(shpBorder, 0, 0, kWidth, TargetHeight);

    tmrScrollForm.setInterval(delay);
    ScrollUp(kSlideStep);
}

void frmNotice::ScrollUp(int step) {
    if (step == 0) return;
    show();
    modForm::SetAlwaysOnTop(this, true);
    SlideTo(TargetHeight, step);
}

void frmNotice::ScrollDown(int step) {
    // One slide only: a timer event that comes during it, or after, finds it under way. A
    // slide up still running turns round where it is.
    if (step == 0 || slidingDown_ || unloaded_) return;
    slidingDown_ = true;
    tmrScrollForm.stop();
    SlideTo(0, step);
}

void frmNotice::SlideTo(double height, int step) {
    slide_.stop();
    slide_.setStartValue(height_);
    slide_.setEndValue(height);
    slide_.setDuration(static_cast<int>(std::ceil(std::abs(height - height_) / step)));
    slide_.start();
}

void frmNotice::slide_Finished() {
    if (slidingDown_) {
        Unload();
    } else {
        tmrScrollForm.start();
    }
}

void frmNotice::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    slide_.stop();
    tmrScrollForm.stop();
    close();  // deletes the notice once the event loop has it
}

void frmNotice::Place() {
    platform::Place(this, left_, top_, kWidth, height_);
}

void frmNotice::SetLinkColor(const QColor& color) {
    QPalette palette = lblClickText->palette();
    palette.setColor(QPalette::WindowText, color);
    lblClickText->setPalette(palette);
}

void frmNotice::PointerOffLink() {
    SetLinkColor(kLinkBlue);
    if (!slidingDown_ && !unloaded_) tmrScrollForm.start();
}

void frmNotice::tmrScrollForm_Timer() {
    ScrollDown(kSlideStep);
}

void frmNotice::lblClickText_Click() {
    const QString url = lblClickText->property("Tag").toString();
    if (!url.isEmpty()) {
        platform::ShellOpenURL(url);
    } else if (parent_) {
        parent_->setWindowState(parent_->windowState() & ~(Qt::WindowMinimized));
        parent_->show();
    }
}

void frmNotice::mouseMoveEvent(QMouseEvent* event) {
    PointerOffLink();
    QWidget::mouseMoveEvent(event);
}

bool frmNotice::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == lblClickText) {
            SetLinkColor(kLinkRed);
            tmrScrollForm.stop();  // the notice stays while the pointer rests on its link
        } else if (watched == lblNoticeText || watched == shpBorder) {
            PointerOffLink();
        }
        return true;  // a move over the header changes nothing, not even behind it
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == lblClickText) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && lblClickText->rect().contains(mouse->pos()))
            lblClickText_Click();
    }
    return QWidget::eventFilter(watched, event);
}
