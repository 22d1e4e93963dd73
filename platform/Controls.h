#pragma once

#include "platform/Twips.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The forms' controls as a form designer lays them out: each is named as its member (its
// objectName), so that it is found by name, and is placed in twips.
namespace platform {

// A length in twips, in pixels: the forms give every place in twips.
inline int Px(double twips) {
    return TwipsToPixels(twips);
}

// Places Control at Left, Top with Width and Height within its parent, all in twips.
void Place(QWidget* control, double left, double top, double width, double height);

// A label that shows Text as it is: a text from a user or a server is never read as markup.
// Without a parent, a layout takes it.
QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text);

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption);

}  // namespace platform
