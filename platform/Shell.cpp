/*
 * Hands an address to the desktop only once a strict parse has found an http or https scheme and a
 * non-empty host.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {

QUrl Parsed(const QString& url) {
    // Check and opening both parse here, so they see the same trimmed address.
    return QUrl(url.trimmed(), QUrl::StrictMode);
}

}  // namespace

bool IsWebAddress(const QString& url) {
    const QUrl address = Parsed(url);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == u"http" || scheme == u"https") &&
           !address.host().isEmpty();
}

bool ShellOpenURL(const QString& url) {
    if (!IsWebAddress(url)) return false;
    return QDesktopServices::openUrl(Parsed(url));
}

}  // namespace platform
