#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {
class ElasticPanel;
class ImageList;
}  // namespace platform

// A row of picture buttons of which one at a time shows its "_SELECTED" picture. It keeps no
// state of its own: the value is the index of the button that shows the very picture object
// of its key followed by "_SELECTED", so what the user sees is what the getter answers.
class Selector : public QObject {
    Q_OBJECT
public:
    // One button per key, named Name + "_" + index; Redraw runs after every click.
    Selector(QWidget* parent, const QString& name, QStringList keys,
             const platform::ImageList& images, std::function<void()> redraw);

    // The index of the first selected button; 0 when none is.
    int32_t Get() const;
    // A valid index acts as a click on that button; any other value changes nothing.
    void Set(int32_t value);
    void Click(int index);

    const std::vector<platform::ElasticPanel*>& Buttons() const { return buttons_; }

private:
    QStringList keys_;
    const platform::ImageList& images_;
    std::function<void()> redraw_;
    std::vector<platform::ElasticPanel*> buttons_;
};
