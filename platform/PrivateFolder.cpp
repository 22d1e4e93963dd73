#include "PrivateFolder.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

#include <cerrno>

namespace platform {

int MakePrivateFolders(const QString& path) {
    QString partial;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        partial += u'/' + part;
        const QByteArray native = QFile::encodeName(partial);
        if (::mkdir(native.constData(), 0700) == 0) continue;
        if (errno != EEXIST) return errno;
        // What is there already must be a folder (or a link to one).
        struct stat info {};
        if (::stat(native.constData(), &info) != 0) return errno;
        if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    }
    return 0;
}

}  // namespace platform
