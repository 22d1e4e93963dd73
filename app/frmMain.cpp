#include "frmMain.h"

#include "app/Alarms.h"
#include "app/CurrentConditionsPage.h"
#include "app/HandlerEdge.h"
#include "app/MainMenus.h"
#include "app/PacketChartPage.h"
#include "app/RecentGraphPage.h"
#include "app/Selector.h"
#include "app/TotalsGridPage.h"
#include "app/frmInfoBox.h"
#include "app/frmSoftwareUpdate.h"
#include "options/frmOptions.h"
#include "platform/Chart.h"
#include "platform/Clock.h"
#include "platform/CommControl.h"
#include "platform/Controls.h"
#include "platform/ElasticPanel.h"
#include "platform/InternetTransfer.h"
#include "platform/LineBreak.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/StatusBar.h"
#include "platform/TabStrip.h"
#include "resources/MainWindowImages.h"
#include "support/StripSlide.h"
#include "support/modDate.h"
#include "support/modForm.h"
#include "support/modMsgBox.h"
#include "support/modPrevInstance.h"
#include "support/modString.h"
#include "support/modSysTray.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QShowEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

using enum UnloadMode;

namespace {

using platform::kCrLf;
const QString kExitSaveFailed = QStringLiteral(
    "Pellucor could not save its settings and Kill-A-Watts; the registry keeps what was saved "
    "before.");
const QString kSaveFailed = QStringLiteral(
    "The Kill-A-Watts could not be saved; the registry keeps the ones saved before.");

// The page geometry, in twips: each page is as wide as the window that shows it.
constexpr int32_t kPageWidth = 4500;
constexpr int32_t kPageHeight = 2985;
constexpr int32_t kSlideStep = 15;
constexpr int kPages = 4;
constexpr int kGraphPage = 2;

// The accounts are saved this often while the program runs, so a crash or a power cut loses
// minutes, not months.
constexpr int kSaveIntervalMs = 5 * 60 * 1000;

using platform::Place;
using platform::Px;

// Which of two unloads asked for meanwhile goes ahead: a stop of the program (the session
// ends, the system stops it), which asks nothing, outranks an Exit, and an Exit the close box.
int Precedence(UnloadMode mode) {
    switch (mode) {
        case vbFormControlMenu:
            return 0;
        case vbFormCode:
            return 1;
        case vbAppWindows:
        case vbAppTaskManager:
            return 2;
    }
    return 0;
}

// A failure of a handler that a timer or the mouse's moves start waits in the error log, as
// the tick's failures do.
auto InErrorLog(frmMain& w) {
    return [&w](const QString& failure) { w.LogError(failure); };
}

// Restores Busy and the timer whatever happens inside the tick; a window unloaded meanwhile
// gets no further tick.
class TickScope {
public:
    TickScope(QTimer& timer, SerialInputHost& host, const bool& unloaded)
        : timer_(timer), host_(host), unloaded_(unloaded) {
        timer_.stop();
        host_.SetBusy(true);
    }
    ~TickScope() {
        host_.SetBusy(false);
        if (restart_ && !unloaded_) timer_.start();
    }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

    // The program ends: no tick follows this one.
    void KeepStopped() { restart_ = false; }

private:
    QTimer& timer_;
    SerialInputHost& host_;
    const bool& unloaded_;
    bool restart_ = true;
};

}  // namespace

// The timers and the serial input are children of the window, so that they are found by name.
frmMain::frmMain()
    : tmrUpdate(this),
      tmrSave(this),
      tmrPendingUnload(this),
      serial(*this, this),
      publisher(*this) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(platform::ProgramTitle());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    tmrUpdate.setObjectName(QStringLiteral("tmrUpdate"));
    tmrUpdate.setInterval(1000);
    tmrUpdate.setSingleShot(true);  // every tick switches it on again when it ends
    connect(&tmrUpdate, &QTimer::timeout, this, &frmMain::tmrUpdate_Timer);
    tmrSave.setObjectName(QStringLiteral("tmrSave"));
    tmrSave.setInterval(kSaveIntervalMs);
    connect(&tmrSave, &QTimer::timeout, this, &frmMain::tmrSave_Timer);
    tmrPendingUnload.setSingleShot(true);
    connect(&tmrPendingUnload, &QTimer::timeout, this, &frmMain::tmrPendingUnload_Timer);
    MainWindowImages::FillImlIcons(imlIcons_);
    MainWindowImages::FillImlUnits(imlUnits_);
    MainWindowImages::FillImlIntervals(imlIntervals_);
    BuildWindow();
}

frmMain::~frmMain() {
    modPrevInstance::SetComeForwardHandler({});
}

void frmMain::BuildWindow() {
    menus_ = new MainMenus(*this, imlIcons_);

    tabKillAWatt = new platform::TabStrip(this);
    tabKillAWatt->setObjectName(QStringLiteral("tabKillAWatt"));
    tabKillAWatt->AddTab(QStringLiteral("Total"));
    connect(tabKillAWatt, &platform::TabStrip::Click, this, &frmMain::tabKillAWatt_Click);
    connect(tabKillAWatt, &platform::TabStrip::DblClick, this, &frmMain::tabKillAWatt_DblClick);
    setCentralWidget(tabKillAWatt);
    commands_ = std::make_unique<MeterCommands>(this, colKillAWatts_, *tabKillAWatt, *this);
    QWidget* client = tabKillAWatt->ClientArea();
    client->setFixedSize(Px(kPageWidth + 120), Px(kPageHeight + 495));

    // The header: back, the page dots, forward.
    elaHeader = new platform::ElasticPanel(client);
    elaHeader->setObjectName(QStringLiteral("elaHeader"));
    Place(elaHeader, 60, 60, kPageWidth, 375);
    for (int i = 0; i < 2; ++i) {
        elaNavigation[i] = new platform::ElasticPanel(elaHeader);
        elaNavigation[i]->setObjectName(QStringLiteral("elaNavigation_%1").arg(i));
        elaNavigation[i]->SetPicture(
            imlIcons_.ListImages(i == 0 ? QStringLiteral("BACKBW") : QStringLiteral("FORWARDBW")));
        Place(elaNavigation[i], i == 0 ? 0 : kPageWidth - 375, 0, 375, 375);
        connect(elaNavigation[i], &platform::ElasticPanel::MouseDown, this,
                [this, i] { elaNavigation_MouseDown(i); });
        connect(elaNavigation[i], &platform::ElasticPanel::MouseUp, this,
                [this, i] { elaNavigation_MouseUp(i); });
    }
    elaPageIndicator = new platform::ElasticPanel(elaHeader);
    elaPageIndicator->setObjectName(QStringLiteral("elaPageIndicator"));
    Place(elaPageIndicator, kPageWidth / 2 - 600, 60, 1200, 255);
    for (int i = 0; i < kPages; ++i) {
        shpPage[i] = new platform::ElasticPanel(elaPageIndicator);
        shpPage[i]->setObjectName(QStringLiteral("shpPage_%1").arg(i));
        shpPage[i]->SetPicture(imlIcons_.ListImages(QStringLiteral("PAGEDOT_UNSELECTED")));
        Place(shpPage[i], 120 + i * 255, 0, 240, 255);
    }

    // The page window and the strip of pages that slides behind it.
    elaWindow = new platform::ElasticPanel(client);
    elaWindow->setObjectName(QStringLiteral("elaWindow"));
    elaWindow->setFrameShape(QFrame::StyledPanel);
    Place(elaWindow, 60, 495, kPageWidth, kPageHeight);
    connect(elaWindow, &platform::ElasticPanel::DblClick, this, &frmMain::elaWindow_DblClick);
    elaScroller = new platform::ElasticPanel(elaWindow);
    elaScroller->setObjectName(QStringLiteral("elaScroller"));
    Place(elaScroller, 0, 0, kPageWidth * kPages, kPageHeight);
    elaScroller->SetLeft(0);
    for (int i = 0; i < kPages; ++i) {
        elaPage[i] = new platform::ElasticPanel(elaScroller);
        elaPage[i]->setObjectName(QStringLiteral("elaPage_%1").arg(i));
        Place(elaPage[i], i * kPageWidth, 0, kPageWidth, kPageHeight);
    }

    const QStringList units = {QStringLiteral("POWER"), QStringLiteral("ENERGY"),
                               QStringLiteral("COST"), QStringLiteral("CO2")};
    const QStringList intervals = {QStringLiteral("MIN"), QStringLiteral("HOUR"),
                                   QStringLiteral("DAY"), QStringLiteral("WEEK"),
                                   QStringLiteral("MON"), QStringLiteral("YEAR")};
    // Rows of buttons: units along the top of a page, intervals along its bottom.
    const auto row = [](const Selector& selector, int32_t top) {
        const auto& buttons = selector.Buttons();
        const int32_t width = kPageWidth / static_cast<int32_t>(buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i)
            Place(buttons[i], static_cast<int32_t>(i) * width, top, width, 375);
    };
    currentConditions_ = std::make_unique<CurrentConditionsPage>(elaPage[0]);
    recentGraph_ = std::make_unique<RecentGraphPage>(elaPage[1]);
    totalsGrid_ = std::make_unique<TotalsGridPage>(elaPage[2]);
    packetChart_ = std::make_unique<PacketChartPage>(elaPage[3]);
    alarms_ = std::make_unique<Alarms>(this);
    alarms_->PostToTwitter = std::bind_front(&OnlineServices::PostToTwitter, &publisher.services);
    connect(currentConditions_->picMeter, &platform::ElasticPanel::DblClick, this, [this] {
        HandlerEdge::Run([this] { commands_->picMeter_DblClick(); }, HandlerEdge::ShowFailure);
    });
    connect(recentGraph_->chtRecent, &platform::Chart::MouseMove, this,
            &frmMain::chtRecent_MouseMove);
    const auto currentConditions = [this] { UpdateCurrentConditions(); };
    const auto recentGraph = [this] { UpdateRecentGraph(); };
    currentUnit_ = std::make_unique<Selector>(elaPage[0], QStringLiteral("elaCurrentUnit"), units,
                                              imlUnits_, currentConditions);
    currentInterval_ = std::make_unique<Selector>(elaPage[0], QStringLiteral("elaCurrentInterval"),
                                                  intervals, imlIntervals_, currentConditions);
    recentUnit_ = std::make_unique<Selector>(elaPage[1], QStringLiteral("elaRecentUnit"), units,
                                             imlUnits_, recentGraph);
    recentInterval_ = std::make_unique<Selector>(elaPage[1], QStringLiteral("elaRecentInterval"),
                                                 intervals, imlIntervals_, recentGraph);
    totalUnit_ = std::make_unique<Selector>(elaPage[2], QStringLiteral("elaTotalUnit"), units,
                                            imlUnits_, [this] { UpdateTotalsGrid(); });
    row(*currentUnit_, 0);
    row(*currentInterval_, kPageHeight - 375);
    row(*recentUnit_, 0);
    row(*recentInterval_, kPageHeight - 375);
    row(*totalUnit_, 0);
    elaReset = new platform::ElasticPanel(elaPage[2]);
    elaReset->setObjectName(QStringLiteral("elaReset"));
    elaReset->SetPicture(imlIcons_.ListImages(QStringLiteral("RESETBW")));
    // At the size its picture was drawn for.
    Place(elaReset, kPageWidth - 960, kPageHeight - 360, 900, 300);
    connect(elaReset, &platform::ElasticPanel::MouseDown, this, &frmMain::elaReset_MouseDown);
    connect(elaReset, &platform::ElasticPanel::MouseUp, this, &frmMain::elaReset_MouseUp);

    sbStatusBar = new platform::StatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->AddPanel(QStringLiteral("INFO"));
    sbStatusBar->AddPanel(QStringLiteral("COMM"), 24)
        .SetPicture(imlIcons_.ListImages(QStringLiteral("KILLAWATT")));
    connect(sbStatusBar, &platform::StatusBar::PanelClick, this, &frmMain::sbStatusBar_PanelClick);
    setStatusBar(sbStatusBar);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The size is final before the window is placed: the placement centres it by its size.
    layout()->activate();

    // The picture buttons are reached with Tab and pressed with Space or Enter, in the order
    // a reader meets them: the arrows, each page's selectors, Reset.
    for (platform::ElasticPanel* button : {elaNavigation[0], elaNavigation[1]})
        button->setFocusPolicy(Qt::StrongFocus);
    for (const Selector* selector : {currentUnit_.get(), currentInterval_.get(), recentUnit_.get(),
                                     recentInterval_.get(), totalUnit_.get()})
        for (platform::ElasticPanel* button : selector->Buttons())
            button->setFocusPolicy(Qt::StrongFocus);
    elaReset->setFocusPolicy(Qt::StrongFocus);
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

void frmMain::Form_Load() {
    QString failures;
    const auto report = [&failures](const QString& text) { modString::AppendLine(failures, text); };
    QStringList skipped;
    HandlerEdge::Run(
        [&] {
            {
                // One read of the store, so that the meters load in one unit, and so that a store
                // that cannot be read at all (damaged, locked, not ours to read) is told apart from
                // an empty one: its meters and settings must not be overwritten by the saves.
                platform::RegistryTransaction read;
                report(ProgramSettingsStore::LoadSettings(alwaysOnTop_));
                const long unlisted = store_.LoadKillAWatts(colKillAWatts_, failures, skipped);
                totalKillAWatt_ = store_.LoadTotalKillAWatt(colKillAWatts_, failures);
                SetCurrentUnit(
                    ProgramSettingsStore::LoadDisplayUnit(QStringLiteral("CurrentUnit"), failures));
                SetCurrentInterval(ProgramSettingsStore::LoadDisplaySelection(
                    QStringLiteral("CurrentInterval"), failures));
                SetRecentUnit(
                    ProgramSettingsStore::LoadDisplayUnit(QStringLiteral("RecentUnit"), failures));
                SetRecentInterval(ProgramSettingsStore::LoadDisplaySelection(
                    QStringLiteral("RecentInterval"), failures));
                SetTotalUnit(
                    ProgramSettingsStore::LoadDisplayUnit(QStringLiteral("TotalUnit"), failures));
                modForm::LoadWindowSettings(this, modForm::vbNormal);
                const long committed = read.Commit();
                if (const long error = unlisted ? unlisted : committed)
                    failures = store_.SetStoreUnread(error);
            }
            BuildKillAWattTabs();
            int16_t first = 1;
            ShowPage(first);
            ProgramSettingsStore::ClampIntervals();
            SetAlwaysOnTop(alwaysOnTop_);
            modSysTray::AddTrayIcon(this, platform::ProgramTitle(),
                                    imlIcons_.ListImages(QStringLiteral("KILLAWATT"))->Icon());
        },
        report);
    // Whatever failed, the window has what the tick and the unload need.
    if (!totalKillAWatt_) totalKillAWatt_ = std::make_shared<clsKillAWatt>();
    // The boxes come after the read, which must not hold the store while a box waits.
    if (!skipped.isEmpty()) {
        modMsgBox::ShowMessage(QStringLiteral("Not all the Kill-A-Watts were loaded") + kCrLf +
                                   QStringLiteral("Not loaded, their XBee address is in use: ") +
                                   skipped.join(QStringLiteral(", ")),
                               platform::vbExclamation | platform::vbOKOnly,
                               QStringLiteral("Duplicate ID"));
    }
    if (!failures.isEmpty()) ShowMessageBox(failures, QStringLiteral("Error!"));
    modPrevInstance::SetComeForwardHandler([this] {
        HandlerEdge::Run([this] { RestoreFromTray(); }, HandlerEdge::ShowFailure);
        return true;
    });
}

bool frmMain::UpdateCheckDue() {
    // A next check more than an hour ahead was set before the clock was put back (a time sync,
    // a change by hand): waited for, no check would run for as long as the clock went back.
    const double now = platform::Now();
    nextUpdateCheck_ = std::min(nextUpdateCheck_, modDate::DateAddEx(QStringLiteral("h"), 1, now));
    return now > nextUpdateCheck_;
}

void frmMain::StartLogging() {
    OpenPort();
    publisher.scheduler.ScheduleFirstTimes();
    nextUpdateCheck_ = modDate::DateAddEx(QStringLiteral("h"), 1, platform::Now());
    // Without a tray the window is the only way to the program.
    if (Settings.ShowAtLaunch || !modSysTray::IsTrayAvailable()) {
        RefreshDisplay();
        show();
    }
    tmrUpdate.start();
    tmrSave.start();
}

void frmMain::Form_QueryUnload(bool& cancel, UnloadMode unloadMode) {
    switch (unloadMode) {
        case vbFormControlMenu:
            if (InUse() && HidesToTray()) {
                cancel = true;
                hide();
            }
            break;
        case vbFormCode:
            // A chosen update has had its answer: the program ends for it.
            if (InUse() && !updateAccepted_) {
                const int32_t answer = modMsgBox::ShowMessage(
                    QStringLiteral("Are you sure you want to exit ") + platform::ProgramTitle() +
                        QStringLiteral("?"),
                    platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2,
                    platform::ProgramTitle());
                if (answer == platform::vbNo) cancel = true;
            }
            break;
        default:
            break;
    }
}

void frmMain::Form_Unload() {
    DisplaySelections selections;
    selections.CurrentUnit = GetCurrentUnit();
    selections.CurrentInterval = GetCurrentInterval();
    selections.RecentUnit = GetRecentUnit();
    selections.RecentInterval = GetRecentInterval();
    selections.TotalUnit = GetTotalUnit();
    QString failures;
    {
        // Every write of the exit is one unit: all of it is kept, or none.
        platform::RegistryTransaction transaction;
        bool written = true;
        // What start-up could not read it does not overwrite either.
        if (!store_.StoreUnread()) {
            written = ProgramSettingsStore::SaveSettings(alwaysOnTop_, selections, failures);
            if (!store_.WriteKillAWatts(colKillAWatts_, totalKillAWatt_.get())) {
                written = false;
                modString::AppendLine(failures, kSaveFailed);
            }
        }
        if (!modForm::SaveWindowSettings(this)) {
            written = false;
            modString::AppendLine(failures,
                                  QStringLiteral("The window's position could not be written."));
        }
        if (!written || transaction.Commit() != platform::RegistryError::Success)
            modString::AppendLine(failures, kExitSaveFailed);
    }
    modSysTray::DeleteTrayIcon(this);
    serial.ClosePort();
    tmrUpdate.stop();
    tmrSave.stop();
    if (failures.isEmpty()) return;
    if (unloadMode_ == vbAppWindows) {
        // The session is ending or the program was told to stop: nobody is there to answer a box.
        std::fprintf(stderr, "%s\n",
                     qPrintable(QString(failures).replace(kCrLf, QStringLiteral("\n"))));
    } else {
        ShowMessageBox(failures, QStringLiteral("Error!"));
    }
}

void frmMain::tmrSave_Timer() {
    HandlerEdge::Run(
        [&] {
            if (!store_.SaveKillAWatts(colKillAWatts_, totalKillAWatt_.get()))
                LogError(kSaveFailed);
        },
        InErrorLog(*this));
}

bool frmMain::Unload(UnloadMode unloadMode) {
    if (unloaded_) return true;
    bool cancel = false;
    Form_QueryUnload(cancel, unloadMode);
    if (cancel) return false;
    unloadMode_ = unloadMode;
    // From here on the window is going: nothing that returns to it (a tick, a second request)
    // starts its work again.
    unloaded_ = true;
    Form_Unload();
    hide();
    QApplication::quit();
    return true;
}

void frmMain::RequestUnload(UnloadMode unloadMode) {
    if (!pendingUnload_ || Precedence(unloadMode) > Precedence(*pendingUnload_))
        pendingUnload_ = unloadMode;
    tmrPendingUnload_Timer();
}

void frmMain::tmrPendingUnload_Timer() {
    HandlerEdge::Run(
        [&] {
            if (!pendingUnload_) return;
            // Inside a wait (a request, a dialog, a message box) the unload waits until it has
            // unwound. An unload that asks nothing does not wait on a server or a user: the
            // requests are cancelled and the dialogs closed, so that the waits unwind now.
            if (platform::InternetTransfer::RunningWaits() > 0 ||
                QApplication::activeModalWidget()) {
                // First, so that a box a cancelled request opens is closed in its turn.
                tmrPendingUnload.start(10);
                if (pendingUnload_ == vbAppWindows || updateAccepted_) {
                    platform::InternetTransfer::CancelWaits();
                    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
                }
                return;
            }
            tmrPendingUnload.stop();
            Unload(*std::exchange(pendingUnload_, std::nullopt));
        },
        InErrorLog(*this));
}

void frmMain::ExitForUpdate() {
    // The download is the browser's now, and the update needs the program to end: it ends
    // saved, without a further question.
    updateAccepted_ = true;
    tmrUpdate.stop();
    serial.ClosePort();
    RequestUnload(vbFormCode);
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        event->accept();
        return;
    }
    event->ignore();  // the unload decides, and ends the program itself
    RequestUnload(vbFormControlMenu);
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Restored from the task bar: the page has not been drawn while the window was minimised.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        HandlerEdge::Run([this] { UpdatePageInSight(); }, InErrorLog(*this));
    // Minimised, the window leaves the task bar and lives in the tray, where there is one.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && HidesToTray()) {
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) hide();
        });
    }
}

// Shown again (from the tray, at start-up): the page has not been drawn while the window was
// hidden.
void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    HandlerEdge::Run([this] { UpdatePageInSight(); }, InErrorLog(*this));
}

bool frmMain::event(QEvent* event) {
    if (event->type() == modSysTray::TrayMessageEvent::EventType()) {
        menus_->TrayMessage(static_cast<modSysTray::TrayMessageEvent*>(event)->Message());
        return true;
    }
    return QMainWindow::event(event);
}

void frmMain::RestoreFromTray() {
    modForm::BringToForeground(this);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------------------------
// The tick, the status bar and the error log

void frmMain::SetAlwaysOnTop(bool onTop) {
    alwaysOnTop_ = onTop;
    modForm::SetAlwaysOnTop(this, onTop);
    menus_->CheckAlwaysOnTop(onTop);
}

void frmMain::tmrUpdate_Timer() {
    // The tick goes on next second; a failure waits in the error log.
    HandlerEdge::Run(
        [this] {
            TickScope scope(tmrUpdate, *this, unloaded_);
            const double t = platform::Now();
            const int32_t tick = platform::GetTickCount();
            if (Settings.DemoMode) {
                for (const auto& meter : colKillAWatts_.Items()) meter->GenerateDemoSample(t, tick);
            }
            serial.UpdateTotalKillAWatt(*totalKillAWatt_, t, tick);
            serial.ReopenFailedPort(tick, CurrentPortSettings());
            serial.ShowCommPicture();
            if (InUse()) {
                publisher.scheduler.RunScheduledLogging(t);
                CheckAlarms(t);
            }
            if (Settings.AutoUpdate && UpdateCheckDue()) {
                nextUpdateCheck_ = modDate::DateAddEx(QStringLiteral("h"), 1, platform::Now());
                if (frmSoftwareUpdate::SoftwareUpdate(frmSoftwareUpdate::UpdateInformationURL(),
                                                      false, false)) {
                    scope.KeepStopped();
                    ExitForUpdate();
                    return;
                }
            }
            RefreshDisplay();
            menus_->UpdateTrayIcon();
        },
        InErrorLog(*this));
}

void frmMain::RefreshDisplay() {
    if (!serial.commXBee.PortOpen() && !Settings.DemoMode) {
        elaHeader->hide();
        elaScroller->hide();
        elaWindow->SetCaption(PortProblem(Settings.PortNum) + kCrLf +
                              QStringLiteral("Double click to modify settings..."));
    } else if (colKillAWatts_.Count() == 0) {
        elaHeader->hide();
        elaScroller->hide();
        elaWindow->SetCaption(QStringLiteral("No Kill-A-Watts have been added") + kCrLf +
                              QStringLiteral("Double click to add..."));
    } else {
        // setVisible returns at once for a widget already shown; show() asks the platform for
        // a window state first, every second.
        elaScroller->setVisible(true);
        elaHeader->setVisible(true);
        elaWindow->SetCaption(QString());  // no message stays behind the pages
    }
    UpdatePageInSight();
}

bool frmMain::PageInSight(int16_t page) const {
    return elaPage[page - 1]->isVisible() && !isMinimized();
}

void frmMain::UpdatePage(int16_t page) {
    switch (page) {
        case 1:
            UpdateCurrentConditions();
            break;
        case 2:
            UpdateRecentGraph();
            break;
        case 3:
            UpdateTotalsGrid();
            break;
        case 4:
            UpdatePacketChart();
            break;
        default:
            break;
    }
}

void frmMain::UpdatePageInSight() {
    const int16_t page = GetCurrentPage();
    if (PageInSight(page)) UpdatePage(page);
}

void frmMain::LogError(const QString& message, double& when, bool silent) {
    if (when == 0) when = platform::Now();
    // A failure's text may hold what a server echoed of a request.
    const QString masked = publisher.road.Secrets().Mask(message);
    errorLog_.Append(when, masked);
    if (silent) {
        sbStatusBar->Panels(QStringLiteral("INFO"))
            .SetCaption(QStringLiteral("Click here to view errors..."));
    } else {
        ShowMessageBox(RecentErrors::Shortened(masked), QStringLiteral("Error!"));
    }
}

void frmMain::LogError(const QString& message) {
    double when = 0;
    LogError(message, when, true);
}

void frmMain::SetStatusText(const QString& text) {
    sbStatusBar->Panels(QStringLiteral("INFO")).SetCaption(publisher.road.Secrets().Mask(text));
}

void frmMain::SetCommPicture(const QString& key) {
    sbStatusBar->Panels(QStringLiteral("COMM")).SetPicture(imlIcons_.ListImages(key));
}

void frmMain::sbStatusBar_PanelClick(const QString& key) {
    HandlerEdge::Run(
        [&] {
            if (!errorLog_.IsEmpty() && key == u"INFO")
                frmInfoBox::InfoBox(errorLog_.Text(), frmInfoBox::ShowSave,
                                    QStringLiteral("Errors!"));
            errorLog_.Clear();
            SetStatusText(QString());
        },
        HandlerEdge::ShowFailure);
}

// ---------------------------------------------------------------------------------------------
// Meters and tabs

std::shared_ptr<clsKillAWatt> frmMain::GetSelectedKillAWatt(bool preferTotal) const {
    if (colKillAWatts_.Count() == 0) return nullptr;
    const int current = tabKillAWatt->CurrentTab();
    if (current == 0 || (colKillAWatts_.Count() > 1 && preferTotal)) return totalKillAWatt_;
    return colKillAWatts_.Item(current);
}

std::vector<std::shared_ptr<clsKillAWatt>> frmMain::GetAllKillAWatts() const {
    std::vector<std::shared_ptr<clsKillAWatt>> all;
    if (colKillAWatts_.Count() > 0) all.push_back(totalKillAWatt_);
    for (const auto& meter : colKillAWatts_.Items()) all.push_back(meter);
    return all;
}

void frmMain::BuildKillAWattTabs() {
    for (int i = tabKillAWatt->NumTabs() - 1; i >= 1; --i) tabKillAWatt->RemoveTab(i);
    for (const auto& meter : colKillAWatts_.Items()) tabKillAWatt->AddTab(meter->Name());
    tabKillAWatt->SetTabVisible(0, colKillAWatts_.Count() > 1);
    tabKillAWatt->SetCurrentTab(tabKillAWatt->TabVisible(0) || colKillAWatts_.Count() == 0 ? 0 : 1);
}

void frmMain::tabKillAWatt_Click() {
    HandlerEdge::Run([&] { RefreshDisplay(); }, HandlerEdge::ShowFailure);
}

void frmMain::tabKillAWatt_DblClick() {
    HandlerEdge::Run(
        [&] {
            if (!serial.commXBee.PortOpen() && !Settings.DemoMode) return;
            if (const auto meter = GetSelectedKillAWatt(false)) commands_->EditKillAWatt(meter);
        },
        HandlerEdge::ShowFailure);
}

// ---------------------------------------------------------------------------------------------
// Pages and selectors

int16_t frmMain::GetCurrentPage() const {
    return static_cast<int16_t>(1 - elaScroller->Left() / kPageWidth);
}

void frmMain::ShowPage(int16_t& page) {
    page = static_cast<int16_t>(std::clamp<int>(page, 1, kPages));
    // Only the page in the window takes the keyboard: the pages that the slide passes are shown
    // while it runs, and every other page is hidden when it ends.
    const int from = GetCurrentPage();
    for (int i = std::min<int>(from, page); i <= std::max<int>(from, page); ++i)
        elaPage[i - 1]->show();
    // The page slides in up to date; the ones it passes show what they showed last.
    if (PageInSight(page)) UpdatePage(page);
    StripSlide::SlideTo(*elaScroller, (1 - page) * kPageWidth, kSlideStep);
    for (int i = 0; i < kPages; ++i) elaPage[i]->setVisible(i == page - 1);
    if (page != kGraphPage) {
        // The graph's mouse-over text would name a slot of a page out of sight; any other
        // text of the panel (an output's result, the error hint) stays.
        const QString mouseOver = recentGraph_->EndMouseOver();
        if (!mouseOver.isEmpty() &&
            sbStatusBar->Panels(QStringLiteral("INFO")).Caption() == mouseOver)
            SetStatusText(QString());
    }
    menus_->CheckPage(page);
    for (int i = 0; i < kPages; ++i) {
        const bool current = i == page - 1;
        shpPage[i]->SetPicture(imlIcons_.ListImages(
            current ? QStringLiteral("PAGEDOT_SELECTED") : QStringLiteral("PAGEDOT_UNSELECTED")));
    }
}

DisplayUnit frmMain::GetCurrentUnit() const {
    return static_cast<DisplayUnit>(currentUnit_->Get());
}
void frmMain::SetCurrentUnit(DisplayUnit value) {
    currentUnit_->Set(static_cast<int32_t>(value));
}
int32_t frmMain::GetCurrentInterval() const {
    return currentInterval_->Get();
}
void frmMain::SetCurrentInterval(int32_t value) {
    currentInterval_->Set(value);
}
DisplayUnit frmMain::GetRecentUnit() const {
    return static_cast<DisplayUnit>(recentUnit_->Get());
}
void frmMain::SetRecentUnit(DisplayUnit value) {
    recentUnit_->Set(static_cast<int32_t>(value));
}
int32_t frmMain::GetRecentInterval() const {
    return recentInterval_->Get();
}
void frmMain::SetRecentInterval(int32_t value) {
    recentInterval_->Set(value);
}
DisplayUnit frmMain::GetTotalUnit() const {
    return static_cast<DisplayUnit>(totalUnit_->Get());
}
void frmMain::SetTotalUnit(DisplayUnit value) {
    totalUnit_->Set(static_cast<int32_t>(value));
}

void frmMain::elaNavigation_MouseDown(int index) {
    HandlerEdge::Run(
        [&] {
            elaNavigation[index]->SetPicture(imlIcons_.ListImages(
                index == 0 ? QStringLiteral("BACK") : QStringLiteral("FORWARD")));
        },
        HandlerEdge::ShowFailure);
}

void frmMain::elaNavigation_MouseUp(int index) {
    HandlerEdge::Run(
        [&] {
            elaNavigation[index]->SetPicture(imlIcons_.ListImages(
                index == 0 ? QStringLiteral("BACKBW") : QStringLiteral("FORWARDBW")));
            int16_t page = static_cast<int16_t>(GetCurrentPage() + (index == 0 ? -1 : 1));
            ShowPage(page);
        },
        HandlerEdge::ShowFailure);
}

void frmMain::elaReset_MouseDown() {
    HandlerEdge::Run([&] { elaReset->SetPicture(imlIcons_.ListImages(QStringLiteral("RESET"))); },
                     HandlerEdge::ShowFailure);
}

void frmMain::elaReset_MouseUp() {
    HandlerEdge::Run(
        [&] {
            elaReset->SetPicture(imlIcons_.ListImages(QStringLiteral("RESETBW")));
            const auto meter = GetSelectedKillAWatt(false);
            if (!meter) return;
            const bool peak = GetTotalUnit() == DisplayUnit::Power;
            const QString question =
                peak ? QStringLiteral("Are you sure you want to reset the peak demand?")
                     : QStringLiteral("Are you sure you want to reset the usage?");
            if (modMsgBox::ShowMessage(question, platform::vbYesNo | platform::vbExclamation |
                                                     platform::vbDefaultButton2) != platform::vbYes)
                return;
            if (peak) {
                meter->ResetPeakSinceReset();
            } else {
                meter->ResetUsageSinceReset();
            }
            UpdateCurrentConditions();
        },
        HandlerEdge::ShowFailure);
}

void frmMain::elaWindow_DblClick() {
    HandlerEdge::Run(
        [&] {
            if (!PortOpen() && !Settings.DemoMode) {
                frmOptions::ShowOptions(this, *this);
            } else if (colKillAWatts_.Count() == 0) {
                commands_->AddKillAWatt();
            }
        },
        HandlerEdge::ShowFailure);
}

// ---------------------------------------------------------------------------------------------
// The pages' contents and the alarms

void frmMain::UpdateCurrentConditions() {
    currentConditions_->UpdateCurrentConditions(GetSelectedKillAWatt(false).get(), GetCurrentUnit(),
                                                GetCurrentInterval());
}

void frmMain::UpdateRecentGraph() {
    recentGraph_->UpdateRecentGraph(GetSelectedKillAWatt(false).get(), GetRecentUnit(),
                                    GetRecentInterval());
}

void frmMain::UpdateTotalsGrid() {
    totalsGrid_->UpdateTotalsGrid(GetSelectedKillAWatt(false).get(), GetTotalUnit());
}

void frmMain::UpdatePacketChart() {
    packetChart_->UpdatePacketChart(GetSelectedKillAWatt(false).get());
}

void frmMain::chtRecent_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, double x,
                                  double y) {
    HandlerEdge::Run(
        [&] {
            if (const auto text = recentGraph_->chtRecent_MouseMove(
                    button, shift, x, y, GetRecentUnit(), GetRecentInterval()))
                SetStatusText(*text);
        },
        InErrorLog(*this));
}

void frmMain::CheckAlarms(double when) {
    alarms_->CheckAlarms(when, GetAllKillAWatts());
}

// ---------------------------------------------------------------------------------------------

void frmMain::OpenPort() {
    serial.OpenPort(CurrentPortSettings());
}

void frmMain::ClosePort() {
    serial.ClosePort();
}

bool frmMain::PortOpen() const {
    return serial.commXBee.PortOpen();
}

// The next spreadsheet post signs in again, with the account the options now hold.
void frmMain::ClearGoogleAuthToken() {
    publisher.services.spreadsheet.GoogleAuthToken.clear();
}

PortSettings frmMain::CurrentPortSettings() const {
    PortSettings port;
    port.DemoMode = Settings.DemoMode;
    port.PortNum = Settings.PortNum;
    port.BaudRate = Settings.BaudRate;
    port.Parity = Settings.Parity;
    port.DataBits = Settings.DataBits;
    port.StopBits = Settings.StopBits;
    return port;
}

bool frmMain::InUse() const {
    return colKillAWatts_.Count() > 0 && (serial.commXBee.PortOpen() || Settings.DemoMode);
}

bool frmMain::HidesToTray() const {
    return modSysTray::IsTrayAvailable();
}

void frmMain::ShowMessageBox(const QString& text, const QString& title) {
    modMsgBox::ShowMessage(text, platform::vbExclamation | platform::vbOKOnly, title);
}
