#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool ShellOpenURL(const QString& url) {
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        return false;
    return QDesktopServices::openUrl(address);
}

}  // namespace platform
