/*
 * Stores pictures in a vector in the order added; adding and fetching share one linear,
 * case-sensitive key search.
 */
#include "platform/ImageList.h"

#include "platform/ProgramError.h"

#include <utility>

namespace platform {

void ImageList::Add(const QString& key, std::shared_ptr<const Picture> picture) {
    // Both checks come before the insertion, so a refused Add leaves the list unchanged.
    if (Find(key)) throw ProgramError::KeyNotUnique(QStringLiteral("ImageList"));
    if (!picture) throw ProgramError::InvalidProcedureCall(QStringLiteral("ImageList"));
    images_.push_back({key, std::move(picture)});
}

const std::shared_ptr<const Picture>& ImageList::ListImages(const QString& key) const {
    // The reference points into the vector: a later Add may reallocate and invalidate it, so copy
    // the pointer to keep it.
    if (const Image* image = Find(key)) return image->picture;
    throw ProgramError::ElementNotFound(QStringLiteral("ImageList: ") + key);
}

QStringList ImageList::Keys() const {
    QStringList keys;
    for (const Image& image : images_) keys << image.key;
    return keys;
}

const ImageList::Image* ImageList::Find(const QString& key) const {
    for (const Image& image : images_)
        if (image.key == key) return &image;
    return nullptr;
}

}  // namespace platform
