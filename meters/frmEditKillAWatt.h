#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class clsKillAWatt;

// The modal dialog in which the user names a meter, gives its radio address, nominal voltage
// and frequency, channel type and alarm zone. It shows the meter it is handed and writes the
// entries back into that same meter on OK; on Cancel, or when closed from its title bar, the
// meter is left as it was. The caller sets the caption, shows the dialog, reads Cancelled and
// does whatever adding, keying and saving the meter needs.
class frmEditKillAWatt : public QDialog {
    Q_OBJECT

public:
    explicit frmEditKillAWatt(QWidget* parent = nullptr);

    // True when the dialog was left with Cancel (or its close box), false with OK.
    bool Cancelled() const { return cancelled_; }
    // Hands the dialog its meter and fills the controls from it; once, before it is shown.
    void SetKillAWatt(std::shared_ptr<clsKillAWatt> meter);
    // Tells whether another meter has an address: OK refuses one in use, before anything is
    // written, and the dialog stays open.
    void SetAddressInUse(std::function<bool(int16_t address)> inUse);

    QLineEdit* txtName;
    QLineEdit* txtXBeeAddress;
    QComboBox* cboVoltage;
    QComboBox* cboFrequency;
    QComboBox* cboKillAWattType;
    QCheckBox* chkAlarmActive;
    // Element 0 the upper limit, element 1 the lower; objectNames "txtAlarmLimit_0" and "_1".
    std::array<QLineEdit*, 2> txtAlarmLimit;
    QComboBox* cboAlarmDuration;
    QComboBox* cboAlarmInterval;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    void chkAlarmActive_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The title bar's close box ends up here: it counts as Cancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The entries that must convert, read before anything is written.
    struct Entries {
        int16_t xbeeAddress;
        double alarmUpperLimit;
        double alarmLowerLimit;
    };
    // The entries, or nothing after telling the user which one does not convert.
    std::optional<Entries> ReadEntries();
    void WriteEntries(const Entries& entries);

    std::shared_ptr<clsKillAWatt> meter_;
    std::function<bool(int16_t)> addressInUse_;
    bool cancelled_ = false;
};
