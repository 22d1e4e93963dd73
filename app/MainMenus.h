#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class clsKillAWatt;
class frmMain;
namespace platform {
class ImageList;
}

// What the menus' items depend on, read each time a menu opens.
struct MenuConditions {
    int32_t Meters = 0;
    bool PortOpen = false;
    bool DemoMode = false;
    // The selected tab is a meter's own, not the Total's.
    bool RealMeterSelected = false;
};

// When a menu item can be chosen.
enum class MenuEnabling {
    Always,
    Never,
    Ready,          // a meter exists, and the port is open or demo mode is on
    Live,           // the port is open or demo mode is on
    LiveWithMeter,  // live, with a meter's own tab selected
};

bool IsMenuItemEnabled(MenuEnabling when, const MenuConditions& conditions);

// What the menus act on: the main window's routines, its outputs and the window itself.
class MenuTargets {
public:
    virtual ~MenuTargets() = default;
    virtual MenuConditions Conditions() const = 0;
    virtual std::shared_ptr<clsKillAWatt> GetSelectedKillAWatt(bool preferTotal) const = 0;
    // The meters in tab order.
    virtual std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const = 0;

    virtual bool WriteCSVLog(double when, bool useAverage, bool silent) = 0;
    virtual bool PostToPachube(double when, bool useAverage, bool silent) = 0;
    virtual bool PostToGoogleDocs(double when, bool useAverage, bool silent) = 0;
    virtual bool PostToPowerMeter(double when, bool useAverage, bool silent) = 0;
    virtual bool PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& meter,
                               const QString& message, bool silent) = 0;

    virtual void ShowPage(int16_t& page) = 0;
    virtual bool AlwaysOnTop() const = 0;
    virtual void SetAlwaysOnTop(bool onTop) = 0;

    virtual void AddKillAWatt() = 0;
    virtual void EditKillAWatt(const std::shared_ptr<clsKillAWatt>& meter) = 0;
    virtual void RemoveKillAWatt(const std::shared_ptr<clsKillAWatt>& meter) = 0;
    virtual void ResetKillAWattData(const std::shared_ptr<clsKillAWatt>& meter) = 0;
    virtual void CalibrateKillAWatt(const std::shared_ptr<clsKillAWatt>& meter) = 0;
    virtual void ResetKillAWattCalibration(const std::shared_ptr<clsKillAWatt>& meter) = 0;
    // The options dialog, modally over the window.
    virtual void ShowOptions() = 0;

    // Hidden, the program goes on in the tray; restored, the window is normal and visible.
    virtual void HideMainWindow() = 0;
    virtual void RestoreFromTray() = 0;
    virtual void BringToForeground() = 0;
    // Unloads the window as the program does (asking first where that applies).
    virtual void ExitProgram() = 0;
    virtual void ExitForUpdate() = 0;
};

// The main window's menu bar (File, Edit, View, Tools, Help), the tray icon's pop-up menu, its
// tip and picture, and the handling of its clicks. Each menu enables its items when it opens; an
// item chosen by its shortcut acts only while its condition holds. A left click on the tray icon
// pops the tray menu up half a second later unless a double click comes first, which restores
// the window instead; a right click pops it up at once. Where the desktop's tray reports no
// double click, the menu's first item restores the window.
class MainMenus : public QObject {
    Q_OBJECT
public:
    // The menus of Window, acting on Targets; the tray shows pictures of Icons.
    MainMenus(QMainWindow& window, MenuTargets& targets, const platform::ImageList& icons);
    // The menus of the main window, acting on its own routines.
    MainMenus(frmMain& window, const platform::ImageList& icons);
    ~MainMenus() override;

    // The main window's operations that the menus offer.
    void ShowAbout();
    void CheckForUpdates();
    void OpenURL(const QString& url);

    // The check marks that follow the window: the page shown (1 to 4), and AlwaysOnTop.
    void CheckPage(int16_t page);
    void CheckAlwaysOnTop(bool onTop);

    // The tray's tip and picture: the selected meter's power, today's usage and its cost, and
    // a picture of its load; or why there is none to show.
    void UpdateTrayIcon();

    // A mouse message of the tray icon (the classic message number).
    void TrayMessage(int message);
    void tmrLeftButtonClick_Timer();

private:
    struct Item;
    MainMenus(QMainWindow& window, std::unique_ptr<MenuTargets> targets,
              const platform::ImageList& icons);
    template <size_t N>
    QMenu* AddMenu(QMenu* menu, const char* name, const std::array<Item, N>& items,
                   std::array<QAction*, N>& actions);
    void UpdateEnabled(QMenu& menu);
    void PopUpTrayMenu();

    QMainWindow& window_;
    std::unique_ptr<MenuTargets> windowTargets_;  // when the menus act on the main window
    MenuTargets& targets_;
    const platform::ImageList& icons_;
    std::map<const QAction*, MenuEnabling> enabling_;
    std::array<QAction*, 8> mnuFileSub{};
    std::array<QAction*, 3> mnuEditSub{};
    std::array<QAction*, 6> mnuViewSub{};
    std::array<QAction*, 10> mnuToolsSub{};
    std::array<QAction*, 6> mnuHelpSub{};
    std::array<QAction*, 13> mnuSysTraySub{};
    QMenu* mnuSysTray = nullptr;
    QTimer tmrLeftButtonClick;
};
