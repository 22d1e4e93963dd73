/*
 * Routes the listed URL schemes to one recording slot for the object's lifetime; constructor and
 * destructor walk the same list, so no handler outlives it.
 */
#include "OpenedUrls.h"

#include <QDesktopServices>

namespace {
const char* const kSchemes[] = {"http", "https", "file", "javascript", "smb"};
}

OpenedUrls::OpenedUrls() {
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

OpenedUrls::~OpenedUrls() {
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void OpenedUrls::Open(const QUrl& url) {
    Urls.append(url.toString());
}
