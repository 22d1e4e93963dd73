#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

class QResizeEvent;

namespace platform {

// A label of a fixed place that always shows its text whole: at the point size it was designed
// with while the text fits, and at the largest smaller size at which it fits otherwise. The
// pages are designed in "Tahoma", which most systems lack; its stand-ins are wider, and a long
// value cut at both ends reads as another number ("l3,140 kWh" for "13,140 kWh").
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    FittedLabel(const QString& text, const QFont& designed, QWidget* parent = nullptr);

    // Shows the text at the size that fits it. (QLabel::setText would leave the size as it was.)
    void SetText(const QString& text);
    const QFont& DesignedFont() const { return designed_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    QFont designed_;
};

}  // namespace platform
