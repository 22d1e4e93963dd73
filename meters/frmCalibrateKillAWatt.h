#pragma once

#include <QDialog>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class QScrollBar;
class clsKillAWatt;
namespace platform {
class ElasticPanel;
}

// The three-step wizard in which the user matches a meter's readings to the Kill-A-Watt's own
// display: step 1 the voltage, step 2 the zero point of the current, step 3 the power. Every
// move of a bar is applied to the meter at once, so the next frame is converted with it; the
// readout follows every second. Save keeps the calibration, Cancel puts back the three values
// the meter had when it was handed over; closing from the title bar keeps them as adjusted.
class frmCalibrateKillAWatt : public QDialog {
    Q_OBJECT
public:
    explicit frmCalibrateKillAWatt(QWidget* parent = nullptr);

    // True when the dialog was left with Cancel.
    bool Cancelled() const { return cancelled_; }
    // Hands the dialog its meter, saves its calibration and starts the readout. The dialog
    // holds the meter weakly: a meter removed meanwhile is left alone.
    void KillAWatt(const std::shared_ptr<clsKillAWatt>& meter);

public slots:
    void cmdBack_Click();
    void cmdNext_Click();
    void cmdCancel_Click();
    void scrVoltageScaler_Change();
    void scrCurrentOffset_Change();
    void scrCurrentScaler_Change();
    void tmrUpdate_Timer();
    // The title bar's close box: the calibration stays as adjusted.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int16_t GetStep() const;
    void SetStep(int16_t& step);

    QLabel* lblName;
    platform::ElasticPanel* elaFrame;
    platform::ElasticPanel* elaWindow;
    platform::ElasticPanel* elaScroller;
    std::array<QLabel*, 3> lblInstructions;
    QLabel* lblVolts;
    QLabel* lblAmps;
    QLabel* lblWatts;
    QScrollBar* scrVoltageScaler;
    QScrollBar* scrCurrentOffset;
    QScrollBar* scrCurrentScaler;
    QLabel* lblVoltageScaler;
    QLabel* lblCurrentOffset;
    QLabel* lblCurrentScaler;
    QPushButton* cmdCancel;
    QPushButton* cmdBack;
    QPushButton* cmdNext;
    QTimer tmrUpdate;

    std::weak_ptr<clsKillAWatt> meter_;
    bool cancelled_ = false;
    double savedCurrentScaler_ = 0;
    int16_t savedCurrentOffset_ = 0;
    double savedVoltageScaler_ = 0;
};
