#pragma once

#include "app/frmMain.h"
#include "platform/Registry.h"
#include "platform/TabStrip.h"
#include "support/RegionalSettings.h"
#include "support/ServiceHosts.h"
#include "support/modRegistry.h"
#include "tests/fixtures/NextModal.h"
#include "tests/fixtures/ScopedClock.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/ScopedLocale.h"
#include "tests/fixtures/ScopedRegistryStore.h"
#include "tests/fixtures/ScriptedMessageBoxes.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class MainMenus;
class QAction;
class clsKillAWatt;
namespace platform {
class CommControl;
class ElasticPanel;
class StatusBar;
}  // namespace platform

// Fails the test when a modal window opens while it lives, and closes that window so that
// the test does not hang in it.
class NoModalExpected {
public:
    NoModalExpected();
    ~NoModalExpected();
    NoModalExpected(const NoModalExpected&) = delete;
    NoModalExpected& operator=(const NoModalExpected&) = delete;

private:
    QTimer timer_;
};

// The main window as a test reads it: beside its controls, the error log and the pictures the
// controls show.
class MainWindowUnderTest : public frmMain {
public:
    using frmMain::ErrorLog;
    using frmMain::imlIcons;
    using frmMain::imlIntervals;
    using frmMain::imlUnits;
    using frmMain::UpdatePage;
};

// The window's controls, found by name as a user's view of them.
platform::TabStrip& Tabs(const frmMain& w);
platform::StatusBar& StatusBar(const frmMain& w);
platform::CommControl& Port(const frmMain& w);
// The window's menus, its tray's tip and picture among them.
MainMenus& Menus(const frmMain& w);
QTimer& Timer(const frmMain& w, const char* name);
platform::ElasticPanel& Panel(const frmMain& w, const QString& name);
// Controls of an array: "elaNavigation_", 1 is elaNavigation_1.
platform::ElasticPanel& Panel(const frmMain& w, const QString& prefix, int index);
QAction& Action(const frmMain& w, const QString& prefix, int index);

// The main window on its own registry, clock, locale and settings folders, started as the
// program starts it. Port 3 leads to kNoDevice unless a test links it, so no serial port of
// the machine is ever opened.
class MainWindowTest : public testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // Where port 3 leads unless a test links it elsewhere: a device that is not there.
    static const QString kNoDevice;

    // The start-up's date-time: a Tuesday morning.
    static double StartTime();

    // Writes a meter as the exit writes it, under "KillAWatts\" + subkey (the name by default).
    static void StoreMeter(const clsKillAWatt& meter, const QString& subkey = {});
    static std::shared_ptr<clsKillAWatt> StoreMeter(const QString& name, int16_t address);
    static void StoreSetting(const QString& name, const QString& text);
    static QString StoredSetting(const QString& name);
    static bool SectionStored(const QString& section);
    // Removes a stored section with its subkeys; one that was never stored is as gone.
    static void DeleteStoredSection(const QString& section);
    // The subkeys of "KillAWatts", sorted.
    static QStringList StoredMeterKeys();
    // The meter stored under that subkey; a failure of the test when it is not there.
    static std::shared_ptr<clsKillAWatt> LoadStoredMeter(const QString& subkey);

    // Makes port number N open the device, through the store's configuration folder.
    void LinkPort(int port, const QString& device);

    // A new main window, loaded and started as the program does it; the previous one goes first.
    MainWindowUnderTest& Start();
    // The same with demo mode on or off and, in place of any stored before, meters A, B, C ...
    // at addresses 1, 2, 3 ...
    MainWindowUnderTest& StartWith(int meters, bool demo = true);
    frmMain& Window() { return *window_; }

    // The captions of all tabs, and which of them are visible, as "Total|A" and "-++".
    std::string Captions() const;
    std::string Visibility() const;

    // Adds a meter through the add dialog, entering name and address and answering OK (and
    // Cancel when OK is refused).
    void AddThroughDialog(const QString& name, int address);

    QTemporaryDir dataHome_;
    ScopedEnvironment dataEnvironment_;
    ScopedRegistryStore store_;
    ScopedLocale locale_{"en_US"};
    ScopedClock clock_;
    ScriptedMessageBoxes boxes_;
    // The update check that start-ups and ticks run reaches no server unless a test names one.
    ServiceHostTable previousHosts_;
    std::unique_ptr<frmMain> window_;
};
