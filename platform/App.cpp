/*
 * Answers for the build's identity, its file locations and its single running instance. Paths are
 * worked out afresh at each call, while the instance guard and the answer drawn from it are
 * function-local statics, made on first use and then kept.
 */
#include "App.h"

#include "platform/MessageBox.h"
#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>

namespace platform::App {

int Major() {
    return PELLUCOR_VERSION_MAJOR;
}

int Minor() {
    return PELLUCOR_VERSION_MINOR;
}

int Revision() {
    return PELLUCOR_VERSION_PATCH;
}

QString ProductName() {
    return QStringLiteral("Pellucor");
}

QString CompanyName() {
    return QStringLiteral("Brackwen");
}

QString LegalCopyright() {
    return QStringLiteral("Copyright \u00A9 Brackwen. All rights reserved.");
}

SingleInstance& Instance() {
    static SingleInstance instance(ProgramTitle());
    return instance;
}

bool PrevInstance() {
    // The static runs the claim once, so later calls repeat the first answer even if the other
    // instance has since ended.
    static const bool another = [] {
        const bool claimed = Instance().Claim();
        // The socket must close while the application's event dispatcher still exists.
        if (claimed) qAddPostRoutine([] { Instance().Release(); });
        return !claimed;
    }();
    return another;
}

QString Path() {
    return QCoreApplication::applicationDirPath();
}

QString DataFile(const QString& name) {
    const QString beside = Path() + u'/' + name;
    if (QFileInfo::exists(beside)) return beside;
    // Returned without a check that the file exists; from /usr/bin, cleanPath folds the ".." to
    // give /usr/share/pellucor/ plus the name.
    return QDir::cleanPath(Path() + QStringLiteral("/../share/pellucor/") + name);
}

QString DosDevicesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Brackwen/Pellucor/dosdevices");
}

QString MakeProgramFolders() {
    const QString folder = DosDevicesFolder();
    const int error = MakePrivateFolders(folder);
    if (error == 0) return {};
    // strerror words the error number in the locale's encoding, hence fromLocal8Bit.
    return folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace platform::App
