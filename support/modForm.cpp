#include "modForm.h"

#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "support/StoredText.h"
#include "support/modRegistry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace modForm {
namespace {

const QString kSection = QStringLiteral("WindowSettings");
const char kStartUpPosition[] = "StartUpPosition";

// A stored field as a single-precision number; nullopt when it is none (or too large).
std::optional<float> ToSingle(const QString& field) {
    bool ok = false;
    const double value = StoredText::ParseNumber(field.trimmed(), &ok);
    const auto single = static_cast<float>(value);
    if (!ok || !std::isfinite(single)) return std::nullopt;
    return single;
}

// A stored field as a 16-bit integer, halves rounded to the even neighbour.
std::optional<int16_t> ToInteger(const QString& field) {
    bool ok = false;
    const double value = std::nearbyint(StoredText::ParseNumber(field.trimmed(), &ok));
    if (!ok || !(value >= std::numeric_limits<int16_t>::min() &&
                 value <= std::numeric_limits<int16_t>::max()))
        return std::nullopt;
    return static_cast<int16_t>(value);
}

QStringList StoredFields(const QWidget* form) {
    return modRegistry::GetSetting(platform::ProgramTitle(), kSection, form->objectName(),
                                   QString())
        .split(QLatin1Char(','));
}

// The screen that holds the middle of the frame, else the primary one.
const QScreen* ScreenOf(const QRect& frame) {
    if (const QScreen* screen = QGuiApplication::screenAt(frame.center())) return screen;
    return QGuiApplication::primaryScreen();
}

QSize ScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

int16_t WindowState(const QWidget* form) {
    const Qt::WindowStates state = form->window()->windowState();
    if (state & Qt::WindowMinimized) return vbMinimized;
    if (state & Qt::WindowMaximized) return vbMaximized;
    return vbNormal;
}

void SetWindowState(QWidget* form, int16_t state) {
    Qt::WindowStates flags = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (state) {
        case vbNormal:
            break;
        case vbMinimized:
            flags |= Qt::WindowMinimized;
            break;
        case vbMaximized:
            flags |= Qt::WindowMaximized;
            break;
        default:
            return;  // no such state: left as it is
    }
    form->setWindowState(flags);
}

bool IsSizable(const QWidget* form) {
    return form->minimumSize() != form->maximumSize();
}

// Puts the outer frame of a window that the program places at its stored position once the
// window manager has framed it. Until then the frame is unknown: Qt takes a position given
// before the first show as the frame's only while nothing resizes the window before it is
// framed (the main window's layout settles just after the show, and from then on the position
// is the client area's), and a window manager may place a new window where it likes. So the
// place is set once more at the window's first exposure in the normal state, as the client
// area's position inside the frame's real margins; a window already there stays put. Later
// exposures leave the window where the user moved it.
class FramePlacement final : public QObject {
public:
    static constexpr char kName[] = "modForm::FramePlacement";

    FramePlacement(QWidget* form, const QPoint& frame) : QObject(form), form_(form), frame_(frame) {
        setObjectName(QLatin1String(kName));
        form->installEventFilter(this);
        if (QWindow* window = form->windowHandle()) window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWindow* window = form_->windowHandle();
        if (watched == form_ && event->type() == QEvent::Show && window) {
            window->installEventFilter(this);  // the native window exists once it is shown
        } else if (watched == window && event->type() == QEvent::Expose && window->isExposed() &&
                   WindowState(form_) == vbNormal) {
            Place(*window);
            window->removeEventFilter(this);
            form_->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    void Place(const QWindow& window) {
        const QMargins margins = window.frameMargins();
        const QSize size = form_->size();
        const QScreen* screen = ScreenOf(QRect(frame_, size.grownBy(margins)));
        if (!screen) return;
        form_->setGeometry(
            QRect(FramedClientPosition(frame_, size, margins, screen->availableGeometry()), size));
    }

    QWidget* form_;
    QPoint frame_;
};

// Places the form's outer frame at Frame once it is framed; a placement still waiting from an
// earlier load gives way. A window already on the screen is framed, and was moved by its frame.
void PlaceFrameWhenFramed(QWidget* form, const QPoint& frame) {
    delete form->findChild<QObject*>(QLatin1String(FramePlacement::kName),
                                     Qt::FindDirectChildrenOnly);
    if (const QWindow* window = form->windowHandle(); window && window->isExposed()) return;
    new FramePlacement(form, frame);
}

}  // namespace

void SetStartUpPosition(QWidget* form, StartUpPosition position) {
    form->setProperty(kStartUpPosition, int(position));
}

void SetAlwaysOnTop(QWidget* form, bool onTop) {
    QWidget* window = form->window();
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (QWindow* handle = window->windowHandle()) {
        // Told to the window system through the native window; the widget only records it.
        handle->setFlags(flags);
        window->overrideWindowFlags(flags);
    } else {
        window->setWindowFlags(flags);  // no native window yet: applies when it is shown
    }
}

// Sizes are the window's own, without the frame that the window manager adds: before a
// window is shown its frame is unknown, and a size stored with it would grow by the frame
// at every start. Positions are those of the outer frame, as QWidget::frameGeometry() gives
// them; a position taken for the client area's would move the window by its title bar at
// every start.
void LoadWindowSettings(QWidget* form, int16_t defaultState) {
    const QStringList fields = StoredFields(form);
    float left = -1, top = -1, width = 0, height = 0;
    int16_t state = 0;
    if (fields.size() == 5) {
        left = ToSingle(fields[0]).value_or(left);
        top = ToSingle(fields[1]).value_or(top);
        width = ToSingle(fields[2]).value_or(width);
        height = ToSingle(fields[3]).value_or(height);
        state = ToInteger(fields[4]).value_or(state);
    } else {
        state = defaultState;
    }
    if (width == 0) width = float(platform::PixelsToTwips(form->width()));
    if (height == 0) height = float(platform::PixelsToTwips(form->height()));

    const QSize screen = ScreenSize();
    const auto screenWidth = float(platform::PixelsToTwips(screen.width()));
    const auto screenHeight = float(platform::PixelsToTwips(screen.height()));
    if (left >= screenWidth) left = screenWidth - width;
    if (top >= screenHeight) top = screenHeight - height;
    // A stored -1 is centred too.
    if (left == -1)
        left = screenWidth / 2 - float(platform::PixelsToTwips(form->frameGeometry().width())) / 2;
    if (top == -1)
        top = screenHeight / 2 - float(platform::PixelsToTwips(form->frameGeometry().height())) / 2;

    const QSize size(platform::TwipsToPixels(width), platform::TwipsToPixels(height));
    QPoint position(platform::TwipsToPixels(left), platform::TwipsToPixels(top));
    const QRect frame(position, IsSizable(form) ? size : form->frameGeometry().size());
    if (const QScreen* landing = ScreenOf(frame))
        position = KeepOnScreen(frame, landing->availableGeometry());
    if (form->property(kStartUpPosition).toInt() != vbStartUpManual) {
        form->resize(size);  // the platform places it
    } else {
        form->move(position);
        if (IsSizable(form)) form->resize(size);
        PlaceFrameWhenFramed(form, position);
    }
    SetWindowState(form, state);
}

QPoint KeepOnScreen(const QRect& frame, const QRect& available) {
    const auto fit = [](int start, int length, int areaStart, int areaLength) {
        if (length >= areaLength) return areaStart;
        return std::clamp(start, areaStart, areaStart + areaLength - length);
    };
    return {fit(frame.x(), frame.width(), available.x(), available.width()),
            fit(frame.y(), frame.height(), available.y(), available.height())};
}

QPoint FramedClientPosition(const QPoint& frame, const QSize& clientSize, const QMargins& margins,
                            const QRect& available) {
    const QPoint place = KeepOnScreen(QRect(frame, clientSize.grownBy(margins)), available);
    return place + QPoint(margins.left(), margins.top());
}

bool SaveWindowSettings(QWidget* form) {
    // A stored field that does not convert counts as 0, as a missing text does; only a
    // hand-edited text can hold one, and the form's own values replace it when it is normal.
    const QStringList fields = StoredFields(form);
    float stored[4] = {0, 0, 0, 0};
    if (fields.size() == 5) {
        for (int i = 0; i < 4; ++i) stored[i] = ToSingle(fields[i]).value_or(0);
    }
    const int16_t state = WindowState(form);
    if (state == vbNormal) {
        const QRect frame = form->frameGeometry();
        stored[0] = float(platform::PixelsToTwips(frame.x()));
        stored[1] = float(platform::PixelsToTwips(frame.y()));
        stored[2] = float(platform::PixelsToTwips(form->width()));
        stored[3] = float(platform::PixelsToTwips(form->height()));
    }
    QStringList text;
    for (const float value : stored) text << StoredText::FormatNumber(value);
    text << QString::number(state);
    return modRegistry::SaveSetting(platform::ProgramTitle(), kSection, form->objectName(),
                                    text.join(QLatin1Char(',')));
}

void BringToForeground(QWidget* form) {
    QWidget* window = form->window();
    window->raise();
    window->activateWindow();
}

}  // namespace modForm
