#include "platform/Forms.h"

#include <QApplication>
#include <QWidget>

namespace platform::Forms {

bool IsForm(const QWidget* widget) {
    if (!widget->isWindow()) return false;
    switch (widget->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
            // A window that bypasses the window manager is the tray's icon, not one of ours.
            return !widget->windowFlags().testFlag(Qt::BypassWindowManagerHint);
        default:
            return false;
    }
}

int Count() {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (IsForm(widget)) ++count;
    return count;
}

}  // namespace platform::Forms
