#include "modMain.h"

#include "app/frmMain.h"
#include "app/frmSoftwareUpdate.h"
#include "app/modXPStyle.h"
#include "platform/App.h"
#include "platform/Picture.h"
#include "platform/ShutdownSignals.h"
#include "support/modPrevInstance.h"
#include "support/modRegistry.h"
#include "support/modVersion.h"

#include <QApplication>

#include <cstdio>

namespace modMain {

int Main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window carries the program's picture, and the desktop matches them to its entry.
    QApplication::setWindowIcon(
        platform::Picture(QStringLiteral(":/pictures/killawatt.svg")).Icon());
    QGuiApplication::setDesktopFileName(QStringLiteral("pellucor"));
    modVersion::VersionFlags = 128;
    if (platform::App::PrevInstance()) {
        modPrevInstance::ActivatePrevInstance();
        return 0;
    }
    if (modXPStyle::IsThemeLoaded()) modXPStyle::InitVisualStyles();
    modRegistry::ConvertSettings(QStringLiteral("Pellucor"), false);
    // The user links the radio's device into the dosdevices folder, which a fresh home does
    // not have. Without it the program still runs: its ports are then the system's devices.
    if (const QString failure = platform::App::MakeProgramFolders(); !failure.isEmpty())
        std::fprintf(stderr, "Pellucor could not make its folder %s\n", qPrintable(failure));

    // The window goes before the application object, and with it the tray icon.
    auto form = std::make_unique<frmMain>();
    platform::OnShutdownRequest(
        [window = form.get()] { window->RequestUnload(UnloadMode::vbAppWindows); });
    if (!StartProgram(*form)) return 0;
    const int result = QApplication::exec();
    form.reset();
    return result;
}

bool StartProgram(frmMain& form) {
    form.Form_Load();
    if (Settings.AutoUpdate && frmSoftwareUpdate::SoftwareUpdate(
                                   frmSoftwareUpdate::UpdateInformationURL(), false, false)) {
        form.ExitForUpdate();
        return false;
    }
    form.StartLogging();
    return true;
}

}  // namespace modMain
