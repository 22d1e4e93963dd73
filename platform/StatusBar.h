#pragma once

#include "platform/ElasticPanel.h"

#include <QStatusBar>
#include <QString>

#include <vector>

namespace platform {

// The status bar of a window: keyed panels from left to right, each with a text and a picture,
// and a report of the panel clicked.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Appends a panel. A width of 0 makes it take the width the others leave; otherwise it is
    // that many pixels wide. Its objectName is the key. A key already present is an error.
    ElasticPanel& AddPanel(const QString& key, int width = 0);
    // The panel of a key; an unknown key is an error (ElementNotFound).
    ElasticPanel& Panels(const QString& key) const;

signals:
    void PanelClick(const QString& key);

private:
    ElasticPanel* Find(const QString& key) const;

    std::vector<ElasticPanel*> panels_;
};

}  // namespace platform
