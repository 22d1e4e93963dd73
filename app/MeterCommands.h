#pragma once

#include <cstdint>
#include <memory>
#include <optional>

class KillAWattCollection;
class QWidget;
class clsKillAWatt;
namespace platform {
class TabStrip;
}

// What the meter commands need of the main window besides its meters and their tabs.
class MeterCommandsHost {
public:
    virtual ~MeterCommandsHost() = default;
    virtual std::shared_ptr<clsKillAWatt> GetSelectedKillAWatt(bool preferTotal) const = 0;
    virtual const std::shared_ptr<clsKillAWatt>& TotalKillAWatt() const = 0;
    // The tabs anew from the meters, as start-up builds them.
    virtual void BuildKillAWattTabs() = 0;
    // The list of meters changed: the next CSV line starts with a header.
    virtual void SetWriteCSVHeader(bool write) = 0;
    virtual void RefreshDisplay() = 0;
};

// The commands that change the set of meters or one meter from the main window: add, edit,
// remove, reset data, calibrate, reset calibration, and the double click on the load-factor
// bar, which clears the peak since the last reset. Tab i shows the meter at position i, and
// every command keeps the two in step. A command given no meter, or the Total where it
// refuses the Total, does nothing and shows nothing.
class MeterCommands {
public:
    // The dialogs and boxes open over Window.
    MeterCommands(QWidget* window, KillAWattCollection& meters, platform::TabStrip& tabs,
                  MeterCommandsHost& host);

    void AddKillAWatt();
    void EditKillAWatt(const std::shared_ptr<clsKillAWatt>& meter);
    // Removes Meter once the user says OK, whichever tab is current: the current tab stays
    // with its meter, or moves one to the left when its own meter went.
    void RemoveKillAWatt(const std::shared_ptr<clsKillAWatt>& meter);
    void ResetKillAWattData(const std::shared_ptr<clsKillAWatt>& meter);
    void ResetKillAWattCalibration(const std::shared_ptr<clsKillAWatt>& meter);
    void CalibrateKillAWatt(const std::shared_ptr<clsKillAWatt>& meter);
    void picMeter_DblClick();

private:
    // The meter's position among the meters (its tab's index); none for a meter not there.
    std::optional<int> PositionOf(const std::shared_ptr<clsKillAWatt>& meter) const;
    // Whether a meter other than Except has the address.
    bool AddressInUse(int16_t address, const std::shared_ptr<clsKillAWatt>& except) const;

    QWidget* window_;
    KillAWattCollection& colKillAWatts_;
    platform::TabStrip& tabKillAWatt_;
    MeterCommandsHost& host_;
};
