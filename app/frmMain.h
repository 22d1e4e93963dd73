#pragma once

#include "app/KillAWattCollection.h"
#include "app/ProgramSettings.h"
#include "meters/SerialInput.h"
#include "platform/ImageList.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class Alarms;
class CurrentConditionsPage;
class PacketChartPage;
class QAction;
class RecentGraphPage;
class Selector;
class TotalsGridPage;
namespace platform {
class ElasticPanel;
class StatusBar;
class TabStrip;
}  // namespace platform

// The classic reasons a window is closed.
enum UnloadMode : int16_t {
    vbFormControlMenu = 0,  // the user closed it from its title bar
    vbFormCode = 1,         // the program unloads it (Exit)
    vbAppWindows = 2,       // the desktop session ends, or the program is told to stop
    vbAppTaskManager = 3,
};

// The main window: the meter tabs, the four sliding pages with their selectors, the status
// bar, the tray icon and the one-second tick that drives everything periodic. It owns the
// meter collection, the Total meter and the serial input for as long as it is loaded.
class frmMain : public QMainWindow, public SerialInputHost {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    // --- start-up and shutdown
    // Reads the settings and the meters and builds the window, hidden. Failures are shown
    // once, in one box.
    void Form_Load();
    void StartLogging();
    void Form_QueryUnload(bool& cancel, int16_t unloadMode);
    void Form_Unload();
    // Unloads the window as the mode says (the question, the saves); false when cancelled.
    bool Unload(int16_t unloadMode);
    // Asks for an unload once no dialog or message box is waiting any more: a request that
    // arrives inside such a wait runs when the wait has unwound.
    void RequestUnload(int16_t unloadMode);
    void ExitForUpdate();
    // The meters and the Total as the exit saves them, in one transaction; false when the
    // store kept what it had.
    bool SaveKillAWatts();
    void tmrSave_Timer();

    // --- the tick, the status bar and the tray
    void tmrUpdate_Timer();
    void RefreshDisplay() override;
    void LogError(const QString& message, double& when, bool silent);
    void SetStatusText(const QString& text);
    void sbStatusBar_PanelClick(const QString& key);
    void UpdateTrayIcon();

    // --- meters and tabs
    std::shared_ptr<clsKillAWatt> GetSelectedKillAWatt(bool preferTotal) const;
    // The Total (when a meter exists) followed by every meter in tab order.
    std::vector<std::shared_ptr<clsKillAWatt>> GetAllKillAWatts() const;
    void BuildKillAWattTabs();
    void InitTotalKillAWatt();
    void AddKillAWatt();
    void EditKillAWatt(const std::shared_ptr<clsKillAWatt>& meter);
    void RemoveKillAWatt(const std::shared_ptr<clsKillAWatt>& meter);
    void ResetKillAWattData(const std::shared_ptr<clsKillAWatt>& meter);
    void ResetKillAWattCalibration(const std::shared_ptr<clsKillAWatt>& meter);
    void CalibrateKillAWatt(const std::shared_ptr<clsKillAWatt>& meter);
    void picMeter_DblClick();
    void tabKillAWatt_Click();
    void tabKillAWatt_DblClick();

    // --- pages and selectors
    int16_t GetCurrentPage() const;
    void ShowPage(int16_t& page);
    int32_t GetCurrentUnit() const;
    void SetCurrentUnit(int32_t value);
    int32_t GetCurrentInterval() const;
    void SetCurrentInterval(int32_t value);
    int32_t GetRecentUnit() const;
    void SetRecentUnit(int32_t value);
    int32_t GetRecentInterval() const;
    void SetRecentInterval(int32_t value);
    int32_t GetTotalUnit() const;
    void SetTotalUnit(int32_t value);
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

    // --- state shared with the serial input and the outputs
    bool AlwaysOnTop = false;
    QString ErrorLog;
    // The list of meters changed: the next CSV line starts with a header.
    bool WriteCSVHeader = false;
    KillAWattCollection colKillAWatts;
    std::shared_ptr<clsKillAWatt> TotalKillAWatt;

    // --- controls
    QTimer tmrUpdate;
    QTimer tmrSave;  // the periodic save of the accounts
    platform::ImageList imlIcons;
    platform::ImageList imlUnits;
    platform::ImageList imlIntervals;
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
    std::array<QAction*, 4> mnuViewSub;
    SerialInput serial;

    // SerialInputHost
    bool Busy() const override { return busy_; }
    void SetBusy(bool busy) override { busy_ = busy; }
    void SetCommPicture(const QString& key) override;
    void LogError(const QString& message) override;
    std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const override {
        return colKillAWatts.Items();
    }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    PortSettings CurrentPortSettings() const;
    // In use: at least one meter, and the port open or demo mode on.
    bool InUse() const;
    // Hiding to the tray needs a tray to come back from.
    bool HidesToTray() const;
    void RestoreFromTray();
    void ShowMessageBox(const QString& text, const QString& title);

    bool busy_ = false;
    void tmrPendingUnload_Timer();

    bool loading_ = false;
    bool unloaded_ = false;
    int16_t pendingUnload_ = -1;
    QTimer tmrPendingUnload;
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
};
