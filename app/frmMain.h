#pragma once

#include "app/DisplayUnit.h"
#include "app/KillAWattCollection.h"
#include "app/KillAWattStore.h"
#include "app/MeterCommands.h"
#include "app/ProgramSettings.h"
#include "app/RecentErrors.h"
#include "meters/SerialInput.h"
#include "options/OptionsHost.h"
#include "platform/ImageList.h"
#include "publish/PublishHost.h"
#include "publish/Publisher.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class Alarms;
class CurrentConditionsPage;
class MainMenus;
class PacketChartPage;
class RecentGraphPage;
class Selector;
class TotalsGridPage;
namespace platform {
class ElasticPanel;
class StatusBar;
class TabStrip;
}  // namespace platform

// The classic reasons a window is closed.
enum class UnloadMode : int16_t {
    vbFormControlMenu = 0,  // the user closed it from its title bar
    vbFormCode = 1,         // the program unloads it (Exit)
    vbAppWindows = 2,       // the desktop session ends, or the program is told to stop
    vbAppTaskManager = 3,
};

// The main window: the meter tabs, the four sliding pages with their selectors, the status
// bar, the tray icon and the one-second tick that drives everything periodic. It owns the
// meter collection, the Total meter and the serial input for as long as it is loaded.
class frmMain : public QMainWindow,
                public SerialInputHost,
                public PublishHost,
                public OptionsHost,
                public MeterCommandsHost {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    // --- start-up and shutdown
    // Reads the settings and the meters and builds the window, hidden. Failures are shown
    // once, in one box.
    void Form_Load();
    void StartLogging();
    // Unloads the window as the mode says (the question, the saves); false when cancelled.
    bool Unload(UnloadMode unloadMode);
    // Asks for an unload once no request, dialog or message box is waiting any more: a
    // request that arrives inside such a wait runs when the wait has unwound. A shutdown's
    // unload cancels the requests and closes the dialogs, so that it runs at once.
    void RequestUnload(UnloadMode unloadMode);
    // The user chose to download an update: the timer stops, the port closes and the window
    // unloads as an Exit does, but asks nothing and waits for nothing, as a shutdown's.
    void ExitForUpdate();
    // The window as the tray brings it back: normal, visible and in front.
    void RestoreFromTray();
    // The periodic save of the meters and the Total; a save the store did not keep is logged.
    void tmrSave_Timer();

    // --- the tick and the status bar
    void tmrUpdate_Timer();
    void RefreshDisplay() override;
    void LogError(const QString& message, double& when, bool silent) override;
    void SetStatusText(const QString& text) override;
    void sbStatusBar_PanelClick(const QString& key);

    // --- meters and tabs
    std::shared_ptr<clsKillAWatt> GetSelectedKillAWatt(bool preferTotal) const override;
    // The Total (when a meter exists) followed by every meter in tab order.
    std::vector<std::shared_ptr<clsKillAWatt>> GetAllKillAWatts() const;
    // Add, edit, remove, reset and calibrate, on the meters and their tabs.
    MeterCommands& Commands() { return *commands_; }
    void tabKillAWatt_Click();
    void tabKillAWatt_DblClick();

    // --- pages and selectors
    int16_t GetCurrentPage() const;
    void ShowPage(int16_t& page);
    // A unit selector given a number that is no unit keeps its selection.
    DisplayUnit GetCurrentUnit() const;
    void SetCurrentUnit(DisplayUnit value);
    int32_t GetCurrentInterval() const;
    void SetCurrentInterval(int32_t value);
    DisplayUnit GetRecentUnit() const;
    void SetRecentUnit(DisplayUnit value);
    int32_t GetRecentInterval() const;
    void SetRecentInterval(int32_t value);
    DisplayUnit GetTotalUnit() const;
    void SetTotalUnit(DisplayUnit value);
    void elaNavigation_MouseDown(int index);
    void elaNavigation_MouseUp(int index);
    void elaReset_MouseDown();
    void elaReset_MouseUp();
    void elaWindow_DblClick();

    // --- the pages' contents, of the selected meter
    void UpdateCurrentConditions();
    void UpdateRecentGraph();
    void UpdateTotalsGrid();
    void UpdatePacketChart();
    void chtRecent_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, double x,
                             double y);

    // --- alarms
    void CheckAlarms(double when);

    // --- the serial port, with the settings as they stand (it stays closed in demo mode)
    void OpenPort() override;
    void ClosePort() override;
    bool PortOpen() const;

    // --- state shared with the serial input, the outputs, the menus and the options
    bool AlwaysOnTop() const { return alwaysOnTop_; }
    // Holds the window above the others, or lets it go.
    void SetAlwaysOnTop(bool onTop);
    // The list of meters changed: the next CSV line starts with a header.
    bool WriteCSVHeader() const override { return writeCSVHeader_; }
    void SetWriteCSVHeader(bool write) override { writeCSVHeader_ = write; }
    void ClearGoogleAuthToken() override;
    // The meters in tab order, and the Total; both live from the load to the unload.
    const KillAWattCollection& colKillAWatts() const { return colKillAWatts_; }
    const std::shared_ptr<clsKillAWatt>& TotalKillAWatt() const override { return totalKillAWatt_; }
    // The scheduled outputs and their HTTP channels, which the menus and the options use too.
    Publisher& Outputs() { return publisher; }

    // SerialInputHost and PublishHost
    bool Busy() const override { return busy_; }
    void SetBusy(bool busy) override { busy_ = busy; }
    void SetCommPicture(const QString& key) override;
    void LogError(const QString& message) override;
    std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const override {
        return colKillAWatts_.Items();
    }
    QTimer& UpdateTimer() override { return tmrUpdate; }
    QWidget* MainWindow() override { return this; }

protected:
    // What a window made for a test reads beside the controls: the error log, which the window
    // shows only in a box, and the pictures its controls show, by key.
    QString ErrorLog() const { return errorLog_.Text(); }
    const platform::ImageList& imlIcons() const { return imlIcons_; }
    const platform::ImageList& imlUnits() const { return imlUnits_; }
    const platform::ImageList& imlIntervals() const { return imlIntervals_; }
    // Redraws page N (1 to 4) from the selected meter.
    void UpdatePage(int16_t page);

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    void Form_QueryUnload(bool& cancel, UnloadMode unloadMode);
    void Form_Unload();
    void BuildKillAWattTabs() override;
    // Whether the hourly update check is due now; a next check more than an hour ahead
    // becomes an hour from now first.
    bool UpdateCheckDue();
    PortSettings CurrentPortSettings() const;
    // In use: at least one meter, and the port open or demo mode on.
    bool InUse() const;
    // Hiding to the tray needs a tray to come back from.
    bool HidesToTray() const;
    void ShowMessageBox(const QString& text, const QString& title);
    void tmrPendingUnload_Timer();
    // Whether page N (1 to 4) can be seen: the window shown and not minimised, the pages not
    // hidden behind a message, and the page the one in the window (or passing by in a slide).
    bool PageInSight(int16_t page) const;
    // Only what can be seen is drawn, so a window in the tray costs next to nothing; a page is
    // brought up to date as it comes into sight.
    void UpdatePageInSight();

    // --- state
    bool alwaysOnTop_ = false;
    RecentErrors errorLog_;
    bool writeCSVHeader_ = false;
    bool busy_ = false;
    KillAWattCollection colKillAWatts_;
    std::shared_ptr<clsKillAWatt> totalKillAWatt_;
    KillAWattStore store_;
    bool unloaded_ = false;        // from the moment the unload goes ahead
    bool updateAccepted_ = false;  // the user chose to download an update: the exit asks nothing
    UnloadMode unloadMode_ = UnloadMode::vbFormControlMenu;
    std::optional<UnloadMode> pendingUnload_;  // asked for while a wait ran
    double nextUpdateCheck_ = 0;               // the hourly update check runs after this time

    // --- controls
    QTimer tmrUpdate;
    QTimer tmrSave;  // the periodic save of the accounts
    QTimer tmrPendingUnload;
    platform::ImageList imlIcons_;
    platform::ImageList imlUnits_;
    platform::ImageList imlIntervals_;
    platform::TabStrip* tabKillAWatt;
    platform::StatusBar* sbStatusBar;
    platform::ElasticPanel* elaHeader;
    platform::ElasticPanel* elaWindow;
    platform::ElasticPanel* elaScroller;
    std::array<platform::ElasticPanel*, 4> elaPage;
    platform::ElasticPanel* elaPageIndicator;
    std::array<platform::ElasticPanel*, 4> shpPage;
    std::array<platform::ElasticPanel*, 2> elaNavigation;
    platform::ElasticPanel* elaReset;
    MainMenus* menus_;
    SerialInput serial;
    Publisher publisher;  // the scheduler, the CSV log and the HTTP channels
    std::unique_ptr<Selector> currentUnit_;
    std::unique_ptr<Selector> currentInterval_;
    std::unique_ptr<Selector> recentUnit_;
    std::unique_ptr<Selector> recentInterval_;
    std::unique_ptr<Selector> totalUnit_;
    std::unique_ptr<CurrentConditionsPage> currentConditions_;
    std::unique_ptr<RecentGraphPage> recentGraph_;
    std::unique_ptr<TotalsGridPage> totalsGrid_;
    std::unique_ptr<PacketChartPage> packetChart_;
    std::unique_ptr<Alarms> alarms_;
    std::unique_ptr<MeterCommands> commands_;
};
