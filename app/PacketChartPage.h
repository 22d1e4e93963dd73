#pragma once

class QWidget;
class clsKillAWatt;
namespace platform {
class Chart;
}

// The fourth page of the main window: the voltage and current samples of the last frame a
// meter received, and the time of its last sample.
class PacketChartPage {
public:
    explicit PacketChartPage(QWidget* page);

    // Redraws the chart from the meter; a meter without a frame leaves the samples shown as
    // they are and rewrites only the header. With no meter nothing changes.
    void UpdatePacketChart(const clsKillAWatt* meter);

private:
    platform::Chart* chtPacket;
};
