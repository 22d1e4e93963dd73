/*
 * Builds a window's row of panels and finds them again by key. The key is kept as the panel's
 * objectName, so the duplicate check in AddPanel and the lookup in Panels both depend on that name
 * staying unchanged.
 */
#include "platform/StatusBar.h"

#include "platform/ProgramError.h"

namespace platform {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    // The windows that carry it have a fixed size.
    setSizeGripEnabled(false);
}

ElasticPanel& StatusBar::AddPanel(const QString& key, int width) {
    if (Find(key)) throw ProgramError::KeyNotUnique(QStringLiteral("StatusBar"));
    // The bar is the panel's parent and owns it, which is why panels_ holds plain pointers.
    auto* panel = new ElasticPanel(this);
    panel->setObjectName(key);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->SetCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->SetWordWrap(false);
    panel->setContentsMargins(2, 0, 2, 0);
    if (width > 0) panel->setFixedWidth(width);
    addWidget(panel, width > 0 ? 0 : 1);
    connect(panel, &ElasticPanel::Click, this, [this, key] { emit PanelClick(key); });
    panels_.push_back(panel);
    return *panel;
}

ElasticPanel& StatusBar::Panels(const QString& key) const {
    if (ElasticPanel* panel = Find(key)) return *panel;
    throw ProgramError::ElementNotFound(QStringLiteral("StatusBar: ") + key);
}

ElasticPanel* StatusBar::Find(const QString& key) const {
    for (ElasticPanel* panel : panels_)
        if (panel->objectName() == key) return panel;
    // Null lets AddPanel test for a free key without an exception.
    return nullptr;
}

}  // namespace platform
