/*
 * Builds the menu bar and the tray menu from tables of items, and sets the tray icon and its tip
 * from the meters' state. Each item pairs a caption with a condition and an action; the condition
 * is tested when the menu opens and again when the item is triggered. Actions reach the program
 * through MenuTargets, which WindowMenuTargets answers by forwarding to the main window. Tray
 * mouse messages arrive in TrayMessage, where a short timer tells a single click from a double
 * one. The slots and TrayMessage run their work through HandlerEdge::Run, so a failure there ends
 * in a box.
 */
#include "MainMenus.h"

#include "app/HandlerEdge.h"
#include "app/MeterCommands.h"
#include "app/PowerText.h"
#include "app/ProgramSettings.h"
#include "app/frmMain.h"
#include "app/frmSoftwareUpdate.h"
#include "meters/SerialInput.h"
#include "meters/clsKillAWatt.h"
#include "options/frmOptions.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/ImageList.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "support/NoValue.h"
#include "support/ServiceHosts.h"
#include "support/modForm.h"
#include "support/modFormatting.h"
#include "support/modMsgBox.h"
#include "support/modNumeric.h"
#include "support/modSysTray.h"
#include "support/modVersion.h"

#include <QActionGroup>
#include <QCursor>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The tray's single click waits this long for a double click.
constexpr int kClickWaitMs = 500;

QString HelpURL() {
    // The path brings its own leading slash, so UpdateServer is expected without one at its end.
    // The address is put together on each call, from the hosts current at that moment.
    return ServiceHosts::Current().UpdateServer + QStringLiteral("/Pellucor_Help/");
}

QString HomeURL() {
    return ServiceHosts::Current().UpdateServer + QStringLiteral("/");
}

// The menus' view of the main window: its own routines, its outputs and the window itself.
class WindowMenuTargets final : public MenuTargets {
public:
    // Keeps only a reference, so the window must outlive this object.
    explicit WindowMenuTargets(frmMain& window) : w_(window) {}

    MenuConditions Conditions() const override {
        const auto selected = w_.GetSelectedKillAWatt(false);
        // The values follow the order of MenuConditions' members. The Total can be the selected
        // tab but is no real meter, so the last flag is false for it, as it is when nothing is
        // selected.
        return {w_.colKillAWatts().Count(), w_.PortOpen(), Settings.DemoMode,
                selected && selected != w_.TotalKillAWatt()};
    }
    std::shared_ptr<clsKillAWatt> GetSelectedKillAWatt(bool preferTotal) const override {
        return w_.GetSelectedKillAWatt(preferTotal);
    }
    std::vector<std::shared_ptr<clsKillAWatt>> KillAWatts() const override {
        return w_.KillAWatts();
    }

    bool WriteCSVLog(double when, bool useAverage, bool silent) override {
        return w_.Outputs().csv.WriteCSVLog(when, useAverage, silent);
    }
    bool PostToPachube(double when, bool useAverage, bool silent) override {
        return w_.Outputs().services.PostToPachube(when, useAverage, silent);
    }
    bool PostToGoogleDocs(double when, bool useAverage, bool silent) override {
        return w_.Outputs().services.PostToGoogleDocs(when, useAverage, silent);
    }
    bool PostToPowerMeter(double when, bool useAverage, bool silent) override {
        return w_.Outputs().services.PostToPowerMeter(when, useAverage, silent);
    }
    bool PostToTwitter(double when, const std::shared_ptr<clsKillAWatt>& meter,
                       const QString& message, bool silent) override {
        return w_.Outputs().services.PostToTwitter(when, meter, message, silent);
    }

    void ShowPage(int16_t& page) override { w_.ShowPage(page); }
    bool AlwaysOnTop() const override { return w_.AlwaysOnTop(); }
    void SetAlwaysOnTop(bool onTop) override { w_.SetAlwaysOnTop(onTop); }

    void AddKillAWatt() override { w_.Commands().AddKillAWatt(); }
    void EditKillAWatt(const std::shared_ptr<clsKillAWatt>& meter) override {
        w_.Commands().EditKillAWatt(meter);
    }
    void RemoveKillAWatt(const std::shared_ptr<clsKillAWatt>& meter) override {
        w_.Commands().RemoveKillAWatt(meter);
    }
    void ResetKillAWattData(const std::shared_ptr<clsKillAWatt>& meter) override {
        w_.Commands().ResetKillAWattData(meter);
    }
    void CalibrateKillAWatt(const std::shared_ptr<clsKillAWatt>& meter) override {
        w_.Commands().CalibrateKillAWatt(meter);
    }
    void ResetKillAWattCalibration(const std::shared_ptr<clsKillAWatt>& meter) override {
        w_.Commands().ResetKillAWattCalibration(meter);
    }
    void ShowOptions() override { frmOptions::ShowOptions(&w_, w_); }

    void HideMainWindow() override { w_.hide(); }
    void RestoreFromTray() override { w_.RestoreFromTray(); }
    void BringToForeground() override { modForm::BringToForeground(&w_); }
    void ExitProgram() override { w_.RequestUnload(UnloadMode::vbFormCode); }
    void ExitForUpdate() override { w_.ExitForUpdate(); }

private:
    frmMain& w_;
};

}  // namespace

// One row of a menu table. A null shortcut gives the item no key, and an empty action leaves it
// unconnected, as with the separators.
struct MainMenus::Item {
    const char* caption;  // "-" for a separator
    const char* shortcut;
    MenuEnabling when;
    std::function<void()> action;
};

// Live needs an open port or demo mode, and Ready needs a meter as well. In demo mode with no
// meters Live holds and Ready doesn't, so a meter can be added while the posts stay grey. A value
// outside the enumeration counts as disabled.
bool IsMenuItemEnabled(MenuEnabling when, const MenuConditions& c) {
    const bool live = c.PortOpen || c.DemoMode;
    switch (when) {
        case MenuEnabling::Always:
            return true;
        case MenuEnabling::Never:
            return false;
        case MenuEnabling::Ready:
            return live && c.Meters > 0;
        case MenuEnabling::Live:
            return live;
        case MenuEnabling::LiveWithMeter:
            return live && c.RealMeterSelected;
    }
    return false;
}

MainMenus::MainMenus(frmMain& window, const platform::ImageList& icons)
    : MainMenus(window, std::make_unique<WindowMenuTargets>(window), icons) {}

MainMenus::MainMenus(QMainWindow& window, std::unique_ptr<MenuTargets> targets,
                     const platform::ImageList& icons)
    : MainMenus(window, *targets, icons) {
    // Ownership is stored only after the menus are built on the reference. Moving a unique_ptr
    // doesn't move the object it points to, so targets_ still refers to the same one; until this
    // line the parameter keeps it alive.
    windowTargets_ = std::move(targets);
}

// Does the building for the other two constructors as well. The targets are kept by reference and
// must outlive the menus. Most calls to them wait for a slot, but AlwaysOnTop is asked during
// construction, so the targets must be able to answer it by then.
MainMenus::MainMenus(QMainWindow& window, MenuTargets& targets, const platform::ImageList& icons)
    : QObject(&window),
      window_(window),
      targets_(targets),
      icons_(icons),
      tmrLeftButtonClick(this) {
    using enum MenuEnabling;
    // A function rather than a value: the time is taken when an item is chosen, not when the menus
    // are built.
    const auto now = [] { return platform::Now(); };
    // The outputs from a menu report with the latest readings; the File menu's posts show a
    // failure in a box, its CSV line and everything from the tray only log it.
    const auto outputs = [this, now](bool silentPosts) {
        // Called once for each of the two menus, which fixes the flag in that menu's actions. Both
        // menus pick the rows by index, so a change of order here changes both.
        return std::array<Item, 5>{{
            {"Write Current Loads to the CSV Log File", "Ctrl+L", Ready,
             [this, now] { targets_.WriteCSVLog(now(), false, true); }},
            {"Post Current Loads to Pachube", "Ctrl+P", Ready,
             [this, now, silentPosts] { targets_.PostToPachube(now(), false, silentPosts); }},
            {"Post Current Loads to GoogleDoc Spreadsheet", "Ctrl+D", Ready,
             [this, now, silentPosts] { targets_.PostToGoogleDocs(now(), false, silentPosts); }},
            {"Post Total Load to Google PowerMeter", "Ctrl+G", Ready,
             [this, now, silentPosts] { targets_.PostToPowerMeter(now(), false, silentPosts); }},
            {"Tweet My Current Stats", "Ctrl+T", Ready,
             [this, now, silentPosts] {
                 targets_.PostToTwitter(now(), targets_.GetSelectedKillAWatt(true),
                                        Settings.TwitterMessage, silentPosts);
             }},
        }};
    };
    const auto exit = [this] { targets_.ExitProgram(); };
    const auto options = [this] { targets_.ShowOptions(); };
    const auto help = [this] { OpenURL(HelpURL()); };
    const auto about = [this] { ShowAbout(); };
    // The Tools items act on the meter of the selected tab.
    const auto onSelected =
        [this](void (MenuTargets::*command)(const std::shared_ptr<clsKillAWatt>&)) {
            // The selection is looked up when the item is triggered, not when the menu is built.
            // The items made this way are LiveWithMeter, and that condition is tested just before
            // the action runs, so with the main window's conditions a command doesn't start on the
            // Total or on no meter.
            return [this, command] { (targets_.*command)(targets_.GetSelectedKillAWatt(false)); };
        };
    const auto page = [this](int16_t number) {
        return [this, number] {
            // ShowPage takes its number by reference and may change it, so each call gets a fresh
            // copy and the captured number stays the item's own.
            int16_t shown = number;
            targets_.ShowPage(shown);
        };
    };

    const auto file = outputs(false);
    QMenuBar* bar = window.menuBar();
    AddMenu(
        bar->addMenu(QStringLiteral("&File")), "mnuFile",
        std::array<Item, 8>{{file[0],
                             file[1],
                             file[2],
                             file[3],
                             file[4],
                             {"-", nullptr, Always, {}},
                             {"&Close", "Ctrl+W", Always, [this] { targets_.HideMainWindow(); }},
                             {"E&xit", "Ctrl+Q", Always, exit}}},
        mnuFileSub);
    AddMenu(bar->addMenu(QStringLiteral("&Edit")), "mnuEdit",
            std::array<Item, 3>{{{"Cu&t", "Ctrl+X", Never, {}},
                                 {"&Copy", "Ctrl+C", Never, {}},
                                 {"&Paste", "Ctrl+V", Never, {}}}},
            mnuEditSub);
    AddMenu(bar->addMenu(QStringLiteral("&View")), "mnuView",
            std::array<Item, 6>{{{"&Current Conditions", nullptr, Ready, page(1)},
                                 {"&Graph of Recent Values", nullptr, Ready, page(2)},
                                 {"&Total Usage", nullptr, Ready, page(3)},
                                 {"&Last Kill-A-Watt Packet", nullptr, Ready, page(4)},
                                 {"-", nullptr, Always, {}},
                                 {"&Always on Top", nullptr, Always,
                                  [this] { targets_.SetAlwaysOnTop(!targets_.AlwaysOnTop()); }}}},
            mnuViewSub);
    AddMenu(
        bar->addMenu(QStringLiteral("&Tools")), "mnuTools",
        std::array<Item, 10>{
            {{"&Add a Kill-A-Watt Meter...", nullptr, Live, [this] { targets_.AddKillAWatt(); }},
             {"&Edit Kill-A-Watt Properties...", nullptr, LiveWithMeter,
              onSelected(&MenuTargets::EditKillAWatt)},
             {"&Remove Selected Kill-A-Watt...", nullptr, LiveWithMeter,
              onSelected(&MenuTargets::RemoveKillAWatt)},
             {"-", nullptr, Always, {}},
             {"Reset Selected Kill-A-Watt &Data...", nullptr, LiveWithMeter,
              onSelected(&MenuTargets::ResetKillAWattData)},
             {"-", nullptr, Always, {}},
             {"&Calibrate Selected Kill-A-Watt...", nullptr, LiveWithMeter,
              onSelected(&MenuTargets::CalibrateKillAWatt)},
             {"Reset Kill-A-Watt Calibration to De&fault...", nullptr, LiveWithMeter,
              onSelected(&MenuTargets::ResetKillAWattCalibration)},
             {"-", nullptr, Always, {}},
             {"&Options...", nullptr, Always, options}}},
        mnuToolsSub);
    AddMenu(bar->addMenu(QStringLiteral("&Help")), "mnuHelp",
            std::array<Item, 6>{
                {{"Pellucor Help (online)...", nullptr, Always, help},
                 {"Brackwen Website...", nullptr, Always, [this] { OpenURL(HomeURL()); }},
                 {"-", nullptr, Always, {}},
                 {"Check for Pellucor Updates...", nullptr, Always, [this] { CheckForUpdates(); }},
                 {"-", nullptr, Always, {}},
                 {"About Pellucor...", nullptr, Always, about}}},
            mnuHelpSub);

    // The tray's menu is no part of the menu bar. Its outputs only log their failures.
    const auto tray = outputs(true);
    // Reuses the outputs' captions and actions but not their shortcuts: the File menu has those
    // already, and Qt treats a key shared by two active actions as ambiguous and triggers neither.
    mnuSysTray = new QMenu(QStringLiteral("SysTray"), &window);
    AddMenu(mnuSysTray, "mnuSysTray",
            std::array<Item, 13>{
                {{"&Show Main Window...", nullptr, Always, [this] { targets_.RestoreFromTray(); }},
                 {"&Options...", nullptr, Always, options},
                 {"-", nullptr, Always, {}},
                 {tray[0].caption, nullptr, Ready, tray[0].action},
                 {tray[1].caption, nullptr, Ready, tray[1].action},
                 {tray[2].caption, nullptr, Ready, tray[2].action},
                 {tray[3].caption, nullptr, Ready, tray[3].action},
                 {tray[4].caption, nullptr, Ready, tray[4].action},
                 {"-", nullptr, Always, {}},
                 {"Pellucor Help (online)...", nullptr, Always, help},
                 {"About Pellucor...", nullptr, Always, about},
                 {"-", nullptr, Always, {}},
                 {"E&xit", nullptr, Always, exit}}},
            mnuSysTraySub);

    // One page at a time: the page items carry a radio mark.
    auto* pages = new QActionGroup(this);
    // Entries 0 to 3 of mnuViewSub are the pages, 4 is the separator and 5 is Always on Top, which
    // stays out of the group because it is switched on its own. A new item in the View table
    // shifts these indexes here, in CheckPage and in CheckAlwaysOnTop.
    pages->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        mnuViewSub[i]->setCheckable(true);
        pages->addAction(mnuViewSub[i]);
    }
    mnuViewSub[5]->setCheckable(true);
    CheckAlwaysOnTop(targets_.AlwaysOnTop());

    tmrLeftButtonClick.setObjectName(QStringLiteral("tmrLeftButtonClick"));
    tmrLeftButtonClick.setInterval(kClickWaitMs);
    tmrLeftButtonClick.setSingleShot(true);
    connect(&tmrLeftButtonClick, &QTimer::timeout, this, &MainMenus::tmrLeftButtonClick_Timer);
}

MainMenus::~MainMenus() = default;

// Fills a menu from its table and hands the actions back in an array of the same length. N is
// shared by both, so a table whose row count differs from its array doesn't compile.
template <size_t N>
QMenu* MainMenus::AddMenu(QMenu* menu, const char* name, const std::array<Item, N>& items,
                          std::array<QAction*, N>& actions) {
    const QString menuName = QString::fromLatin1(name);
    menu->setObjectName(menuName);
    for (size_t i = 0; i < N; ++i) {
        const Item& item = items[i];
        QAction* action = QString::fromLatin1(item.caption) == u"-"
                              ? menu->addSeparator()
                              : menu->addAction(QString::fromLatin1(item.caption));
        // The number counts from 0 and includes separators: Exit in the File menu is mnuFileSub_7.
        action->setObjectName(QStringLiteral("%1Sub_%2").arg(menuName).arg(i));
        if (item.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        // Separators are entered too, because UpdateEnabled looks up each action of the menu with
        // at(), which throws for one it doesn't find. An action put into one of these menus in
        // another way needs an entry as well.
        enabling_[action] = item.when;
        // Items other than Never start enabled: Qt ignores the shortcut of a disabled action, and
        // a shortcut may be pressed before its menu was ever opened. The test in the slot then
        // decides.
        action->setEnabled(item.when != MenuEnabling::Never);
        // The slot holds copies of the condition and the action, because the table is a temporary
        // that is gone soon after this call.
        if (item.action) {
            // A shortcut may come after the conditions changed since the menu last opened.
            connect(action, &QAction::triggered, this, [this, when = item.when, run = item.action] {
                HandlerEdge::Run(
                    [&] {
                        if (IsMenuItemEnabled(when, targets_.Conditions())) run();
                    },
                    HandlerEdge::ShowFailure);
            });
        }
        actions[i] = action;
    }
    // aboutToShow comes before the menu is drawn, so the items appear in the state of this moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        HandlerEdge::Run([&] { UpdateEnabled(*menu); }, HandlerEdge::ShowFailure);
    });
    return menu;
}

void MainMenus::UpdateEnabled(QMenu& menu) {
    // Asked once for the whole menu, so that its items are judged by the same state.
    const MenuConditions conditions = targets_.Conditions();
    for (QAction* action : menu.actions())
        action->setEnabled(IsMenuItemEnabled(enabling_.at(action), conditions));
}

void MainMenus::CheckPage(int16_t page) {
    // Pages count from 1 and the array from 0: page 3 checks mnuViewSub[2]. Setting a mark from
    // code doesn't emit triggered, the signal the actions are connected to, so this doesn't lead
    // back into ShowPage.
    for (int i = 0; i < 4; ++i) mnuViewSub[i]->setChecked(i == page - 1);
}

void MainMenus::CheckAlwaysOnTop(bool onTop) {
    // Qt flips the mark of a checkable item on a click by itself; this sets it to the state given,
    // whatever the click did.
    mnuViewSub[5]->setChecked(onTop);
}

void MainMenus::ShowAbout() {
    modMsgBox::ShowMessage(
        platform::ProgramTitle() + QStringLiteral(" version ") + modVersion::GetVersionString() +
            QStringLiteral("\r\n") + platform::App::LegalCopyright(),
        platform::vbInformation | platform::vbOKOnly,
        QStringLiteral("About ") + platform::ProgramTitle() + QStringLiteral("..."));
}

void MainMenus::CheckForUpdates() {
    if (frmSoftwareUpdate::SoftwareUpdate(frmSoftwareUpdate::UpdateInformationURL(), false, true))
        targets_.ExitForUpdate();
}

void MainMenus::OpenURL(const QString& url) {
    platform::ShellOpenURL(url);
}

// Takes the cases in order: no port and no demo mode, no meters, no meter receiving, and last the
// readings. Only the last can give a numbered picture; the others keep the plain one.
void MainMenus::UpdateTrayIcon() {
    const MenuConditions conditions = targets_.Conditions();
    const auto meters = targets_.KillAWatts();
    const bool receiving = std::any_of(meters.begin(), meters.end(),
                                       [](const auto& meter) { return meter->IsReceiving(); });
    QString tip;
    QString image = QStringLiteral("KILLAWATT");
    if (conditions.PortOpen || conditions.DemoMode) {
        if (conditions.Meters == 0) {
            tip = QStringLiteral("Pellucor: No Kill-A-Watts have been added");
        } else if (receiving) {
            const auto m = targets_.GetSelectedKillAWatt(true);
            const double today = m->Usage(Today);
            // Usage is in Wh and the price per kWh: 2500 Wh at 0.12 cost 0.30. A missing usage is
            // passed on as NoValue instead of being multiplied.
            const double cost = today == NoValue ? NoValue : today * Settings.Mils / 1000;
            tip = QStringLiteral("Current Power: ") + FormatPower(m->Watts(), -1, true) +
                  QStringLiteral("\r\nToday: ") + FormatEnergy(today, -1, true) +
                  QStringLiteral(" (") + modFormatting::FormatCurrencyAuto(cost) +
                  QStringLiteral(")");
            // Steps of 0.2 choose the picture: a load factor of 0.5 gives floor(2.5) = 2, so
            // KILLAWATT2. A factor of 1 gives 5 and is held at 4, a negative one is held at 0.
            // Without a load factor the name gets no number.
            const double load = m->LoadFactor(60);
            // Clamped as a double first: a large load factor must not overflow the level.
            if (load != NoValue)
                image += QString::number(
                    static_cast<int>(modNumeric::ClampDouble(std::floor(load / 0.2), 0, 4)));
        } else {
            tip = QStringLiteral("Pellucor: No data is being received");
        }
    } else {
        tip = QStringLiteral("Pellucor: ") + PortProblem(Settings.PortNum);
    }
    // The icon list needs KILLAWATT and KILLAWATT0 to KILLAWATT4 for the names built above.
    modSysTray::ModifyTrayIcon(&window_, tip, icons_.ListImages(image)->Icon());
}

// Windows reports the first press of a double click as a plain WM_LBUTTONDOWN, so a press can't
// open the menu at once. It starts the timer instead: a double click that comes before the timeout
// stops it and restores the window, otherwise the timeout opens the menu. The right button has no
// second meaning here and opens the menu directly.
void MainMenus::TrayMessage(int message) {
    HandlerEdge::Run(
        [&] {
            switch (message) {
                case modSysTray::WM_LBUTTONDOWN:
                    // Starting a timer that already runs begins its wait anew, so presses in quick
                    // succession lead to one menu.
                    tmrLeftButtonClick.start();
                    break;
                case modSysTray::WM_LBUTTONDBLCLK:
                    // Stopped first, or the menu would still pop up after the window was restored.
                    tmrLeftButtonClick.stop();
                    targets_.BringToForeground();
                    targets_.RestoreFromTray();
                    break;
                case modSysTray::WM_RBUTTONUP:
                    targets_.BringToForeground();
                    PopUpTrayMenu();
                    break;
                default:
                    break;
            }
        },
        HandlerEdge::ShowFailure);
}

void MainMenus::tmrLeftButtonClick_Timer() {
    HandlerEdge::Run(
        [&] {
            // No double click came in time, so the press was a single one and opens the same menu
            // as the right button.
            tmrLeftButtonClick.stop();
            targets_.BringToForeground();
            PopUpTrayMenu();
        },
        HandlerEdge::ShowFailure);
}

void MainMenus::PopUpTrayMenu() {
    // popup() returns at once, unlike exec(), so the caller's HandlerEdge::Run is over before an
    // item is chosen; the item's own slot guards its action. Showing the menu emits aboutToShow,
    // which brings its items up to date.
    mnuSysTray->popup(QCursor::pos());
}
