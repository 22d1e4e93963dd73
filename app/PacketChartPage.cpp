/*
 * Builds a chart with volts on one axis and amps on the other, then refills it from a meter's last
 * packet on each update. The constructor sets what stays fixed; the update replaces only points
 * and header.
 */
#include "app/PacketChartPage.h"

#include "meters/clsKillAWatt.h"
#include "platform/Chart.h"
#include "platform/Twips.h"
#include "support/NoValue.h"
#include "support/modFormatting.h"
#include "support/modNumeric.h"

PacketChartPage::PacketChartPage(QWidget* page) {
    chtPacket = new platform::Chart(2, false, page);
    chtPacket->setObjectName(QStringLiteral("chtPacket"));
    // Points equal to NoValue count as holes, not as readings.
    chtPacket->SetHoleValue(NoValue);
    chtPacket->SetGroupName(1, QStringLiteral("Volts"));
    chtPacket->SetGroupName(2, QStringLiteral("Amps"));
    chtPacket->SetAxisTitle(platform::ChartAxis::Y, QStringLiteral("Volts"));
    chtPacket->SetAxisTitle(platform::ChartAxis::Y2, QStringLiteral("Amps"));
    chtPacket->SetAxisPrecision(platform::ChartAxis::Y2, 1);
    chtPacket->SetHeader(QStringLiteral("Sampled @ "));
    chtPacket->setGeometry(0, 0, platform::TwipsToPixels(4500), platform::TwipsToPixels(2985));
}

void PacketChartPage::UpdatePacketChart(const clsKillAWatt* meter) {
    if (!meter) return;
    // Lives to the end of the method, so both curves and the header change within one batch.
    platform::ChartBatch batch(*chtPacket);
    DoubleArray volts, amps;
    if (meter->GetLastPacketSamples(volts, amps)) {
        // One x array serves both groups, so volts and amps of the same index line up.
        const DoubleArray x = modNumeric::LinearArray(1, 1, volts.Count());
        for (int group : {1, 2}) {
            const DoubleArray& y = group == 1 ? volts : amps;
            chtPacket->SetNumPoints(group, 1, y.Count());
            chtPacket->CopyXData(group, 1, x.Elements());
            chtPacket->CopyYData(group, 1, y.Elements());
        }
    }
    chtPacket->SetHeader(
        QStringLiteral("Sampled @ ") +
        modFormatting::FormatDateTimeText(meter->Timestamp(), modFormatting::LongTime));
}
