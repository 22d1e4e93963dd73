/*
 * Creates and places the forms' controls; a parent given here owns the new control.
 */
#include "Controls.h"

#include <QLabel>
#include <QPushButton>

namespace platform {

void Place(QWidget* control, double left, double top, double width, double height) {
    control->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // By default a label guesses whether its text is markup, and a text with tags would be shown
    // formatted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace platform
