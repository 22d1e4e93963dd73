/*
 * Runs the user's requests to add, edit, remove, reset and calibrate meters, from the question or
 * dialog to the redrawn window. Meters are numbered from 1 in both the collection and the tab
 * strip, because tab 0 is the Total's, so one number serves for both. Dialogs and questions let
 * events run, so a position is looked up after they close and not carried across them. Where both
 * change, the collection goes first and the tabs follow.
 */
#include "MeterCommands.h"

#include "app/KillAWattCollection.h"
#include "meters/clsKillAWatt.h"
#include "meters/frmCalibrateKillAWatt.h"
#include "meters/frmEditKillAWatt.h"
#include "platform/MessageBox.h"
#include "platform/ProgramError.h"
#include "platform/TabStrip.h"
#include "support/modMsgBox.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

void ShowMessageBox(const QString& text, const QString& title) {
    modMsgBox::ShowMessage(text, platform::vbExclamation | platform::vbOKOnly, title);
}

}  // namespace

// Nothing passed in is owned: the collection, the tabs and the host are held by reference and have
// to outlive this object.
MeterCommands::MeterCommands(QWidget* window, KillAWattCollection& meters, platform::TabStrip& tabs,
                             MeterCommandsHost& host)
    : window_(window), colKillAWatts_(meters), tabKillAWatt_(tabs), host_(host) {}

// The dialog works on a fresh meter that belongs to no collection yet, so cancelling needs no
// undoing.
void MeterCommands::AddKillAWatt() {
    auto meter = std::make_shared<clsKillAWatt>();
    frmEditKillAWatt dialog(window_);
    dialog.SetKillAWatt(meter);
    // No meter is excepted, since the new one is not in the collection and cannot clash with
    // itself.
    dialog.SetAddressInUse([this](int16_t address) { return AddressInUse(address, nullptr); });
    dialog.setWindowTitle(QStringLiteral("Add Kill-A-Watt"));
    dialog.exec();
    if (!dialog.Cancelled()) {
        try {
            // Add comes before any change to the tabs: a key that is already taken throws here,
            // and that branch then has nothing to put back.
            colKillAWatts_.Add(meter, KillAWattKey(*meter));
            tabKillAWatt_.AddTab(meter->Name());
            tabKillAWatt_.SetCurrentTab(tabKillAWatt_.NumTabs() - 1);
            // The Total's tab shows only from the second meter on.
            tabKillAWatt_.SetTabVisible(0, colKillAWatts_.Count() > 1);
            host_.SetWriteCSVHeader(true);
        } catch (const ProgramError& e) {
            if (e.Number() == CollectionError::KeyAlreadyAssociated) {
                ShowMessageBox(
                    QStringLiteral("A Kill-A-Watt with that XBee address is already defined"),
                    QStringLiteral("Duplicate ID"));
            } else {
                // An add that fails half-way leaves the collection and the tabs as they were.
                if (colKillAWatts_.Count() > 0 &&
                    colKillAWatts_.Item(colKillAWatts_.Count()) == meter)
                    colKillAWatts_.Remove(colKillAWatts_.Count());
                // The tabs are rebuilt after the half-added meter has been taken out, so they come
                // from the restored collection.
                host_.BuildKillAWattTabs();
                ShowMessageBox(e.Description(), QStringLiteral("Error!"));
            }
        }
    }
    // Reached on every path, also after a cancelled dialog or an error.
    host_.RefreshDisplay();
}

void MeterCommands::EditKillAWatt(const std::shared_ptr<clsKillAWatt>& meter) {
    if (!meter || meter == host_.TotalKillAWatt()) return;
    // Kept from before the dialog, which can change the meter itself; it shows whether the key
    // must change and is what a refused change goes back to.
    const int16_t oldAddress = meter->XBeeAddress();
    frmEditKillAWatt dialog(window_);
    dialog.SetKillAWatt(meter);
    // The meter being edited is excepted, so keeping its own address does not count as a
    // duplicate.
    dialog.SetAddressInUse([this, meter](int16_t address) { return AddressInUse(address, meter); });
    dialog.setWindowTitle(QStringLiteral("Edit Kill-A-Watt"));
    dialog.exec();
    if (!dialog.Cancelled()) {
        // The meter's key follows its address, and no two meters may share one. A meter
        // removed while the dialog was open has no tab any more: the current tab is another
        // meter's (or the Total's) by now.
        if (const std::optional<int> position = PositionOf(meter)) {
            if (meter->XBeeAddress() != oldAddress) {
                try {
                    colKillAWatts_.ReKey(*position, KillAWattKey(*meter));
                } catch (const ProgramError&) {
                    // The collection still holds the meter under its old key, so the address
                    // returns to match it. Other edits, such as the name, stay.
                    meter->SetXBeeAddress(oldAddress);
                    ShowMessageBox(
                        QStringLiteral("A Kill-A-Watt with that XBee address is already defined"),
                        QStringLiteral("Duplicate ID"));
                }
            }
            // Done whether or not the address changed or was refused, as the name may be new
            // either way.
            tabKillAWatt_.SetCaption(*position, meter->Name());
        }
        host_.SetWriteCSVHeader(true);
    }
    host_.RefreshDisplay();
}

void MeterCommands::RemoveKillAWatt(const std::shared_ptr<clsKillAWatt>& meter) {
    if (!meter || meter == host_.TotalKillAWatt() || !PositionOf(meter)) return;
    if (modMsgBox::ShowMessage(
            QStringLiteral(
                "Are you sure you want to remove this Kill-A-Watt? This can not be undone."),
            platform::vbOKCancel | platform::vbExclamation | platform::vbDefaultButton2) ==
        platform::vbOK) {
        // Taken after the question, which let events run meanwhile.
        const std::optional<int> position = PositionOf(meter);
        // Read before the removal, which can shift the current tab; the comparison below needs the
        // tab the user was on.
        const int current = tabKillAWatt_.CurrentTab();
        try {
            if (position) {
                colKillAWatts_.Remove(*position);
                tabKillAWatt_.RemoveTab(*position);
                tabKillAWatt_.SetTabVisible(0, colKillAWatts_.Count() > 1);
                // The current meter's tab went: one tab to the left; another went: the
                // current tab stays with its meter. Never the hidden Total's while a meter
                // is left.
                const int next = *position == current ? current - 1 : tabKillAWatt_.CurrentTab();
                // With meters 1 and 2 and tab 1 current, removing meter 1 gives next = 0; the
                // Total's tab is now hidden, so the maximum with 1 selects the remaining meter.
                // With three meters the Total's tab stays visible and 0 stands. With no meter
                // left, 0 is the only choice.
                tabKillAWatt_.SetCurrentTab(std::max(
                    next, tabKillAWatt_.TabVisible(0) || colKillAWatts_.Count() == 0 ? 0 : 1));
                host_.SetWriteCSVHeader(true);
            }
        } catch (const ProgramError& e) {
            ShowMessageBox(e.Description(), QStringLiteral("Error!"));
        }
    }
    host_.RefreshDisplay();
}

// Unlike the other commands that take a meter, this one lets the Total through.
void MeterCommands::ResetKillAWattData(const std::shared_ptr<clsKillAWatt>& meter) {
    if (!meter) return;
    // The second button, Cancel, is the default, so pressing Enter at once keeps the data.
    if (modMsgBox::ShowMessage(QStringLiteral("Are you sure you want to reset all the accumulated "
                                              "data for this Kill-A-Watt? This can not be undone."),
                               platform::vbOKCancel | platform::vbExclamation |
                                   platform::vbDefaultButton2) == platform::vbOK)
        meter->ResetData();
}

void MeterCommands::ResetKillAWattCalibration(const std::shared_ptr<clsKillAWatt>& meter) {
    if (!meter || meter == host_.TotalKillAWatt()) return;
    if (modMsgBox::ShowMessage(QStringLiteral("Are you sure you want to reset the calibration on "
                                              "this Kill-A-Watt? This can not be undone."),
                               platform::vbOKCancel | platform::vbExclamation |
                                   platform::vbDefaultButton2) == platform::vbOK) {
        // Both current values and the voltage scaler return to the defaults that the meter itself
        // supplies.
        meter->SetCurrentScaler(meter->DefaultCurrentScaler());
        meter->SetCurrentOffset(meter->DefaultCurrentOffset());
        meter->SetVoltageScaler(meter->DefaultVoltageScaler());
    }
}

void MeterCommands::CalibrateKillAWatt(const std::shared_ptr<clsKillAWatt>& meter) {
    if (!meter || meter == host_.TotalKillAWatt()) return;
    {
        // The inner block destroys the dialog before the display is refreshed.
        frmCalibrateKillAWatt dialog(window_);
        dialog.KillAWatt(meter);
        dialog.exec();
    }
    host_.RefreshDisplay();
}

void MeterCommands::picMeter_DblClick() {
    const auto meter = host_.GetSelectedKillAWatt(false);
    if (!meter) return;
    meter->SetPeak(SinceReset, 0);
    // With a single meter the Total's peak is cleared along with it; with more, only the selected
    // one's is.
    if (colKillAWatts_.Count() == 1) host_.TotalKillAWatt()->SetPeak(SinceReset, 0);
}

// Compares pointers, not addresses or names, so a meter whose address was just edited is still
// found.
std::optional<int> MeterCommands::PositionOf(const std::shared_ptr<clsKillAWatt>& meter) const {
    const std::vector<std::shared_ptr<clsKillAWatt>> meters = colKillAWatts_.Items();
    const auto it = std::find(meters.begin(), meters.end(), meter);
    if (it == meters.end()) return std::nullopt;
    // The iterator distance counts from 0 and positions from 1: the first meter gives 1.
    return static_cast<int>(it - meters.begin()) + 1;
}

// Checks the meters' present addresses rather than the collection's keys; a null exception leaves
// no meter out.
bool MeterCommands::AddressInUse(int16_t address,
                                 const std::shared_ptr<clsKillAWatt>& except) const {
    const auto meters = colKillAWatts_.Items();
    return std::any_of(meters.begin(), meters.end(),
                       [&](const auto& m) { return m != except && m->XBeeAddress() == address; });
}
