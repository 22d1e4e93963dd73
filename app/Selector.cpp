/*
 * Runs a row of picture buttons of which one is shown as selected. The choice is stored nowhere
 * else: Get finds it by comparing each button's picture with the selected one of its key. Clicks
 * and Set both end in Click, which swaps all the pictures before it calls redraw, so a Get from
 * there sees the new choice.
 */
#include "Selector.h"

#include "app/HandlerEdge.h"
#include "platform/ElasticPanel.h"
#include "platform/ImageList.h"

Selector::Selector(QWidget* parent, const QString& name, QStringList keys,
                   const platform::ImageList& images, std::function<void()> redraw)
    : QObject(parent), keys_(std::move(keys)), images_(images), redraw_(std::move(redraw)) {
    // All buttons start unselected, and Get answers 0 until a choice is made.
    for (int i = 0; i < keys_.size(); ++i) {
        auto* button = new platform::ElasticPanel(parent);
        button->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        button->SetPicture(images_.ListImages(keys_[i] + QStringLiteral("_UNSELECTED")));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &platform::ElasticPanel::Click, this,
                [this, i] { HandlerEdge::Run([&] { Click(i); }, HandlerEdge::ShowFailure); });
        buttons_.push_back(button);
    }
}

int32_t Selector::Get() const {
    for (int i = 0; i < keys_.size(); ++i) {
        if (buttons_[i]->Picture() == images_.ListImages(keys_[i] + QStringLiteral("_SELECTED")))
            return i;
    }
    return 0;
}

void Selector::Set(int32_t value) {
    // A value out of range keeps the present choice and causes no redraw.
    if (value >= 0 && value < keys_.size()) Click(value);
}

void Selector::Click(int index) {
    for (int j = 0; j < keys_.size(); ++j) {
        buttons_[j]->SetPicture(images_.ListImages(
            keys_[j] + (j == index ? QStringLiteral("_SELECTED") : QStringLiteral("_UNSELECTED"))));
    }
    if (redraw_) redraw_();
}
