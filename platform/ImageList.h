#pragma once

#include "platform/Picture.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {

// Pictures fetched by key. Each key stands for one picture object for the list's whole life:
// callers compare what a widget shows with a list's picture by identity.
class ImageList {
public:
    // Adds the picture under a key; a key already present is an error (KeyNotUnique). Keys match
    // with their case, as written.
    void Add(const QString& key, std::shared_ptr<const Picture> picture);
    // The picture of a key; an unknown key is an error (ElementNotFound).
    const std::shared_ptr<const Picture>& ListImages(const QString& key) const;
    int Count() const { return static_cast<int>(images_.size()); }
    // The keys in the order they were added.
    QStringList Keys() const;

private:
    struct Image {
        QString key;
        std::shared_ptr<const Picture> picture;
    };
    const Image* Find(const QString& key) const;

    std::vector<Image> images_;
};

}  // namespace platform
