// What the main window's pages show, on real widgets: the Current Conditions page after a
// reset and with its widest texts, the totals grid without a meter, the recent-values graph with
// gaps, slots alone, alarm bands, chart types, its value labels and the mouse-over text, and the
// packet chart's header.

#include "MainWindowFixture.h"

#include "app/DisplayUnit.h"
#include "app/RecentGraphPage.h"
#include "meters/clsKillAWatt.h"
#include "meters/frmCalibrateKillAWatt.h"
#include "platform/Chart.h"
#include "platform/ElasticPanel.h"
#include "platform/FittedLabel.h"
#include "support/NoValue.h"
#include "tests/fixtures/Child.h"
#include "tests/fixtures/ScopedLocale.h"

#include <QAreaSeries>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace {

platform::ElasticPanel* Panel(frmMain& w, const QString& name) {
    return w.findChild<platform::ElasticPanel*>(name);
}

// Every text the four pages show.
QStringList PageTexts(frmMain& w) {
    QStringList texts;
    for (const QLabel* label : w.findChildren<QLabel*>()) texts << label->text();
    const auto* grid = w.findChild<QTableWidget*>("flxTotals");
    for (int r = 0; r < grid->rowCount(); ++r) texts << grid->item(r, 1)->text();
    texts << Panel(w, "elaRecentHeader")->Caption();
    texts << w.findChild<platform::Chart*>("chtRecent")->Header();
    return texts;
}

// The points of the visible line series of a chart (the data and the shown markers).
std::vector<QList<QPointF>> VisibleLines(platform::Chart& chart) {
    std::vector<QList<QPointF>> lines;
    for (QAbstractSeries* s : chart.chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(s);
        if (line && line->isVisible() && line->count() > 0) lines.push_back(line->points());
    }
    return lines;
}

class PageContents : public MainWindowTest {
protected:
    // One meter; with demo mode off the pages are redrawn though hidden behind the port
    // message.
    frmMain& StartWithMeter(bool demo = false) {
        frmMain& w = StartWith(1, demo);
        meter_ = w.GetSelectedKillAWatt(false);
        return w;
    }
    // A minute of history: slots 20 to 29 without data, the others 100 W to 159 W, the last
    // sample at the start time.
    void FillMinute(double last = 159) {
        DoubleArray demand(0, 59, NoValue);
        for (int i = 0; i < 60; ++i)
            if (i < 20 || i > 29) demand(i) = 100 + i;
        demand(59) = last;
        meter_->SetDemandRecent(Minute, demand);
        meter_->SetTimestamp(StartTime());
    }
    platform::Chart& Graph() { return *Window().findChild<platform::Chart*>("chtRecent"); }
    // The graph page on screen, with a meter whose history only the test writes: demo mode
    // keeps the pages up, and the tick that would add demo samples does not run.
    frmMain& ShowGraph() {
        frmMain& w = StartWithMeter(true);
        Timer(w, "tmrUpdate").stop();
        int16_t page = 2;
        w.ShowPage(page);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    // The graph of a history level, as drawn once the chart has laid itself out.
    void Draw(int32_t unit, int32_t interval, const DoubleArray& values) {
        if (unit == 0)
            meter_->SetDemandRecent(interval, values);
        else
            meter_->SetUsageRecent(interval, values);
        meter_->SetTimestamp(StartTime());
        Window().SetRecentUnit(static_cast<DisplayUnit>(unit));
        Window().SetRecentInterval(interval);
        QTest::qWait(20);
    }
    // Where a value of the graph is drawn, in pixels of the chart.
    QPoint At(double x, double y) {
        QChart* chart = Graph().chart();
        return Graph().mapFromScene(
            chart->mapToScene(chart->mapToPosition({x, y}, chart->series().front())));
    }

    std::shared_ptr<clsKillAWatt> meter_;
};

// The labels of the graph's value axis as drawn, from the top down.
QStringList ValueLabels(platform::Chart& chart) {
    const QRectF plot = chart.chart()->mapRectToScene(chart.chart()->plotArea());
    std::vector<std::pair<double, QString>> labels;
    for (const QGraphicsItem* item : chart.scene()->items()) {
        const auto* label = dynamic_cast<const QGraphicsTextItem*>(item);
        if (!label || !label->isVisible()) continue;
        const QRectF at = label->sceneBoundingRect();
        const QString text = label->toPlainText();
        // Left of the plotting area, beside it: the title ("W") holds no digit.
        if (at.right() <= plot.left() && at.center().y() >= plot.top() - 2 &&
            at.center().y() <= plot.bottom() + 2 && text.contains(QRegularExpression("\\d")))
            labels.emplace_back(at.center().y(), text);
    }
    std::sort(labels.begin(), labels.end());
    QStringList texts;
    for (const auto& [y, text] : labels) texts << text;
    return texts;
}

// Whether the pixel shows the graph's data (its blue), not the background or a grid line.
bool ShowsData(const QImage& image, QPoint at) {
    const QColor c = image.pixelColor(at);
    return c.blue() > c.red() + 40;
}

TEST_F(PageContents, CurrentConditionsAfterAResetShowNoAbsurdAmounts) {
    frmMain& w = StartWith(1, true);
    for (int i = 0; i < 3; ++i) {
        clock_.Advance(1000);
        w.tmrUpdate_Timer();
    }
    auto* value = w.findChild<QLabel*>("lblCurrentValue");
    EXPECT_TRUE(value->text().endsWith(" W")) << value->text().toStdString();
    boxes_.Answer(platform::vbOK);
    w.Commands().ResetKillAWattData(w.GetSelectedKillAWatt(false));
    const char* shown[] = {"W", "--- Wh", "$0.00", "--- lbs"};
    for (int unit = 0; unit < 4; ++unit) {
        QTest::mouseClick(Panel(w, QStringLiteral("elaCurrentUnit_%1").arg(unit)), Qt::LeftButton);
        EXPECT_TRUE(value->text().endsWith(shown[unit])) << value->text().toStdString();
        for (const QString& text : PageTexts(w))
            EXPECT_FALSE(text.contains("inf") || text.contains("E+") || text.contains("e+"))
                << text.toStdString();
    }
}

// How a label's text lies beyond its place, as a reader meets it; empty when it shows whole.
std::string Overflow(const QLabel& label) {
    const QRectF room = label.contentsRect();
    const QFontMetricsF metrics(label.font());
    const QRectF laid =
        metrics.boundingRect(room, static_cast<int>(label.alignment()), label.text());
    const QRectF ink = metrics.tightBoundingRect(label.text());
    if (room.contains(laid) && ink.width() <= room.width()) return {};
    std::ostringstream out;
    out << label.objectName().toStdString() << " \"" << label.text().toStdString() << "\" at "
        << label.font().pointSizeF() << " pt: " << laid.width() << " px in " << room.width();
    return out.str();
}

TEST_F(PageContents, CurrentConditionsShowEveryValueWhole) {
    frmMain& w = StartWithMeter();
    const QStringList names = {"lblCurrentValue", "lblCurrentInterval", "lblCurrentVolts",
                               "lblCurrentAmps", "lblMax"};
    std::vector<platform::FittedLabel*> labels;
    for (const QString& name : names) labels.push_back(w.findChild<platform::FittedLabel*>(name));
    ASSERT_FALSE(std::count(labels.begin(), labels.end(), nullptr));
    auto* value = labels.front();

    // Powers of a meter and of a Total with generators, from a trickle to a large plant: every
    // step of the automatic decimals, and the value just below each step, which has the most
    // digits; multiplied by the hours of a year, the costs and the CO2 of a year.
    std::vector<double> watts;
    for (int step = -24; step <= 24; ++step) watts.push_back(std::pow(10, step / 4.0));
    for (int decade = -6; decade <= 6; ++decade)
        watts.push_back(std::pow(10, decade + 0.5) * 0.9999);
    const size_t positive = watts.size();
    for (size_t i = 0; i < positive; ++i) watts.push_back(-watts[i]);

    std::set<std::string> cut;  // every text shown in part, once
    for (const char* locale : {"en_US", "de_DE"}) {
        ScopedLocale pin(locale);
        int walked = 0;
        for (const double load : watts) {
            meter_->SetDemandRecent(Minute, DoubleArray(0, 59, load));
            meter_->AddSample(999.9, load / 120, load, StartTime(), clock_.tick());
            meter_->SetPeak(SinceReset, load);
            for (int unit = 0; unit < 4; ++unit) {
                w.SetCurrentUnit(static_cast<DisplayUnit>(unit));
                for (int interval = Minute; interval <= Year; ++interval) {
                    w.SetCurrentInterval(interval);
                    for (const platform::FittedLabel* label : labels)
                        if (std::string overflow = Overflow(*label); !overflow.empty())
                            cut.insert(locale + (", " + overflow));
                    ++walked;
                }
            }
        }
        EXPECT_EQ(walked, static_cast<int>(watts.size()) * 24);
    }
    EXPECT_TRUE(cut.empty()) << cut.size() << " texts cut, among them\n"
                             << *cut.begin() << "\n"
                             << *cut.rbegin();

    // A text that fits keeps the designed size, also after a wide one.
    meter_->SetDemandRecent(Minute, DoubleArray(0, 59, 1500));
    meter_->AddSample(120, 12.5, 1500, StartTime(), clock_.tick());
    w.SetCurrentUnit(DisplayUnit::Energy);
    w.SetCurrentInterval(Year);
    EXPECT_EQ(value->text(), "13,140 kWh");
    EXPECT_LT(value->font().pointSizeF(), value->DesignedFont().pointSizeF());
    w.SetCurrentInterval(Day);
    EXPECT_EQ(value->text(), "36.00 kWh");
    EXPECT_EQ(value->font().pointSizeF(), 27.75);
}

TEST_F(PageContents, TotalsGridKeepsItsTextsWhenTheLastMeterGoes) {
    frmMain& w = StartWithMeter();
    meter_->SetUsage(Today, 2400);
    w.SetTotalUnit(DisplayUnit::Energy);
    const auto* grid = w.findChild<QTableWidget*>("flxTotals");
    EXPECT_EQ(grid->item(0, 1)->text(), "Total Usage");
    EXPECT_EQ(grid->item(2, 1)->text(), "2.4000 kWh");
    EXPECT_EQ(grid->item(2, 0)->text(), "Today");
    boxes_.Answer(platform::vbOK);
    w.Commands().RemoveKillAWatt(meter_);
    w.SetTotalUnit(DisplayUnit::CO2);
    EXPECT_EQ(grid->item(0, 1)->text(), "Total Usage");
    EXPECT_EQ(grid->item(2, 1)->text(), "2.4000 kWh");
}

TEST_F(PageContents, GraphShowsGapsAndKeepsItsRangeWithTheAlarmBands) {
    frmMain& w = StartWithMeter();
    FillMinute();
    meter_->SetAlarmLowerLimit(120);
    meter_->SetAlarmUpperLimit(140);
    meter_->SetAlarmActive(true);
    w.SetRecentInterval(Minute);
    w.SetRecentUnit(DisplayUnit::Power);
    platform::Chart& chart = Graph();
    EXPECT_EQ(chart.Type(1), platform::ChartType::Plot);
    EXPECT_TRUE(chart.AlarmZoneShown("Lower"));
    EXPECT_TRUE(chart.AlarmZoneShown("Upper"));

    // Two runs of points, split where the slots hold no value.
    const std::vector<QList<QPointF>> lines = VisibleLines(chart);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 20);
    EXPECT_EQ(lines[1].size(), 30);
    const double gapStart = chart.X(1, 1, 21), gapEnd = chart.X(1, 1, 30);
    for (const auto& line : lines) {
        for (const QPointF& p : line) {
            EXPECT_LT(std::abs(p.y()), 1000);
            EXPECT_FALSE(p.x() >= gapStart && p.x() <= gapEnd) << p.x();
        }
    }
    const auto withBands = chart.AxisRange(platform::ChartAxis::Y);
    EXPECT_LE(withBands.first, 100);
    EXPECT_GE(withBands.second, 159);
    EXPECT_GT(withBands.first, 0);  // the bands reach -50000 and 50000, the axis does not
    EXPECT_LT(withBands.second, 1000);
    meter_->SetAlarmActive(false);
    w.UpdateRecentGraph();
    EXPECT_FALSE(chart.AlarmZoneShown("Lower"));
    EXPECT_EQ(chart.AxisRange(platform::ChartAxis::Y), withBands);
    EXPECT_EQ(Panel(w, "elaRecentHeader")->Caption(), "130.50 Watts (average)");
}

TEST_F(PageContents, GraphTypesFollowUnitAndInterval) {
    frmMain& w = StartWithMeter();
    FillMinute();
    meter_->SetAlarmActive(true);
    w.SetRecentInterval(Minute);
    w.SetRecentUnit(DisplayUnit::Power);
    platform::Chart& chart = Graph();
    EXPECT_EQ(chart.Type(1), platform::ChartType::Plot);
    QTest::mouseClick(Panel(w, "elaRecentUnit_1"), Qt::LeftButton);
    EXPECT_EQ(chart.Type(1), platform::ChartType::Area);
    EXPECT_FALSE(chart.AlarmZoneShown("Upper"));  // bands belong to power alone
    EXPECT_EQ(chart.GetTimeUnit(), platform::TimeUnit::Seconds);
    EXPECT_EQ(chart.TimeFormat(), "%I:%M:%S%p");
    // The line or area fills the width; bars leave room at the ends.
    EXPECT_EQ(chart.AxisRange(platform::ChartAxis::X),
              std::pair(chart.X(1, 1, 1), chart.X(1, 1, 60)));
    QTest::mouseClick(Panel(w, "elaRecentInterval_3"), Qt::LeftButton);
    for (int unit = 0; unit < 4; ++unit) {
        w.SetRecentUnit(static_cast<DisplayUnit>(unit));
        EXPECT_EQ(chart.Type(1), platform::ChartType::Bar) << unit;
        EXPECT_EQ(chart.NumPoints(1, 1), 7);
    }
    EXPECT_EQ(chart.TimeFormat(), "%a");
    // Each bar covers the day that ends at its X value.
    EXPECT_EQ(chart.AxisRange(platform::ChartAxis::X),
              std::pair(chart.X(1, 1, 1) - 1, chart.X(1, 1, 7)));
}

TEST_F(PageContents, MouseOverNamesTheNearestSlotInTheInfoPanel) {
    frmMain& w = StartWithMeter(true);
    FillMinute(231.5);
    w.SetRecentInterval(Minute);
    w.SetRecentUnit(DisplayUnit::Power);
    int16_t page = 2;
    w.ShowPage(page);
    platform::Chart& chart = Graph();
    platform::ElasticPanel* info = Panel(w, "INFO");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // The pointer moves over the window, as the platform reports it.
    const auto moveTo = [&](QPoint at) {
        QTest::mouseMove(w.windowHandle(), chart.viewport()->mapTo(&w, at));
    };

    // Over the last slot, the running second after the last sample.
    const QRectF plot = chart.chart()->plotArea();
    const QPoint last(qRound(plot.right()) - 1, qRound(plot.center().y()));
    moveTo(last);
    EXPECT_EQ(info->Caption(), "231.50 W @ 10:00:01 AM");
    EXPECT_TRUE(chart.MarkerShown("X"));
    EXPECT_EQ(chart.MarkerValue("X"), chart.X(1, 1, 60));

    // In the gap the nearest slot with data answers.
    const double gapMiddle = plot.left() + plot.width() * 25 / 59;
    moveTo(QPoint(qRound(gapMiddle), qRound(plot.center().y())));
    EXPECT_EQ(info->Caption(), "130.00 W @ 9:59:32 AM");

    // Above the plotting area (the header): the marker goes and the panel is cleared.
    w.SetStatusText("Click here to view errors...");
    moveTo(QPoint(qRound(plot.center().x()), 2));
    EXPECT_EQ(info->Caption(), "");
    EXPECT_FALSE(chart.MarkerShown("X"));
}

TEST_F(PageContents, GraphValueLabelsAlwaysDiffer) {
    ShowGraph();
    // A history level of n slots, the first ones empty, the others a value that changes a
    // little from slot to slot (a steady load read by a real meter).
    const auto level = [](int n, int empty, double value, double wobble) {
        DoubleArray values(0, n - 1, NoValue);
        for (int i = empty; i < n; ++i) values(i) = value + wobble * ((i * 7) % 11) / 10;
        return values;
    };
    struct Case {
        const char* what;
        int32_t unit, interval;
        DoubleArray values;
        int decimals;  // the fewest a label has
    };
    const Case cases[] = {
        {"cost of a minute", 2, Minute, level(60, 40, 0.4, 0.01), 5},
        {"CO2 of a minute", 3, Minute, level(60, 40, 0.4, 0.01), 5},
        {"power over an hour at a steady load", 0, Hour, level(60, 0, 1499.93, 0.03), 2},
        // Averages that differ in the last digits of a double draw a flat line.
        {"power at one load", 0, Hour, level(60, 0, 1499.949066213920, 1e-10), 1},
        // Where the designed decimals tell the labels apart, they stay.
        {"power of a minute", 0, Minute, level(60, 0, 100, 600), 1},
        {"energy of a day", 1, Day, level(24, 12, 100, 3000), 1},
        {"cost of a year", 2, Year, level(12, 0, 200000, 100000), 3},
    };
    for (const Case& c : cases) {
        Draw(c.unit, c.interval, c.values);
        const QStringList labels = ValueLabels(Graph());
        ASSERT_GE(labels.size(), 3) << c.what;
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
            << c.what << ": " << labels.join(" / ").toStdString();
        int fewest = 99;
        for (const QString& label : labels) {
            const qsizetype point = label.lastIndexOf(u'.');
            fewest = std::min<int>(fewest, point < 0 ? 0 : label.size() - point - 1);
        }
        EXPECT_EQ(fewest, c.decimals) << c.what << ": " << labels.join(" / ").toStdString();
    }
}

TEST_F(PageContents, GraphDrawsASlotThatStandsAlone) {
    ShowGraph();
    const auto alone = [](int n, int slot) {
        DoubleArray values(0, n - 1, NoValue);
        values(slot) = 130;
        return values;
    };
    platform::Chart& chart = Graph();
    // The first hour of a meter: the running hour alone, a bar of its hour at the right end.
    for (int32_t unit : {1, 2, 3}) {
        Draw(unit, Day, alone(24, 23));
        EXPECT_EQ(chart.Type(1), platform::ChartType::Area);
        const double x = chart.X(1, 1, 24), y = chart.Y(1, 1, 24);
        const QImage image = chart.grab().toImage();
        EXPECT_TRUE(ShowsData(image, At(x - 0.5, y / 2))) << unit;
        EXPECT_TRUE(ShowsData(image, At(x - 0.9, y * 0.9))) << unit;
        EXPECT_FALSE(ShowsData(image, At(x - 1.5, y / 2))) << unit;
    }
    // Between two gaps, the bar covers the minute that ends at its X value.
    Draw(1, Hour, alone(60, 30));
    {
        const double x = chart.X(1, 1, 31), y = chart.Y(1, 1, 31);
        const QImage image = chart.grab().toImage();
        EXPECT_TRUE(ShowsData(image, At(x - 0.5, y / 2)));
        EXPECT_FALSE(ShowsData(image, At(x - 2, y / 2)));
        EXPECT_FALSE(ShowsData(image, At(x + 1, y / 2)));
    }
    // The oldest slot alone lies at the left end of the axis: its bar is drawn inside it.
    Draw(1, Hour, alone(60, 0));
    {
        const double x = chart.X(1, 1, 1), y = chart.Y(1, 1, 1);
        EXPECT_TRUE(ShowsData(chart.grab().toImage(), At(x + 0.5, y / 2)));
    }
    // In a line, a slot alone is a dot that shows beside its place too.
    Draw(0, Day, alone(24, 12));
    {
        EXPECT_EQ(chart.Type(1), platform::ChartType::Plot);
        const QPoint dot = At(chart.X(1, 1, 13), chart.Y(1, 1, 13));
        const QImage image = chart.grab().toImage();
        EXPECT_TRUE(ShowsData(image, dot));
        EXPECT_TRUE(ShowsData(image, dot + QPoint(3, 0)));
        EXPECT_TRUE(ShowsData(image, dot - QPoint(0, 3)));
    }
}

TEST_F(PageContents, MouseOverTextGoesWithThePage) {
    frmMain& w = ShowGraph();
    FillMinute(231.5);
    w.SetRecentInterval(Minute);
    w.SetRecentUnit(DisplayUnit::Power);
    QTest::qWait(20);  // the chart lays itself out anew
    platform::Chart& chart = Graph();
    platform::ElasticPanel* info = Panel(w, "INFO");
    const QRectF plot = chart.chart()->plotArea();
    // Over the last slot, a pixel lower at every move, so that the pointer moves.
    int lower = 0;
    const auto pointAtLastSlot = [&] {
        const QPoint last(qRound(plot.right()) - 1, qRound(plot.center().y()) + lower++);
        QTest::mouseMove(w.windowHandle(), chart.viewport()->mapTo(&w, last));
    };
    const auto show = [&](int page) { Action(w, "mnuViewSub_", page - 1).trigger(); };

    pointAtLastSlot();
    EXPECT_EQ(info->Caption(), "231.50 W @ 10:00:01 AM");
    show(3);
    EXPECT_EQ(info->Caption(), "");
    EXPECT_FALSE(chart.MarkerShown("X"));

    // Another text that came after the mouse-over stays when the page changes.
    show(2);
    pointAtLastSlot();
    EXPECT_EQ(info->Caption(), "231.50 W @ 10:00:01 AM");
    w.SetStatusText("Click here to view errors...");
    show(1);
    EXPECT_EQ(info->Caption(), "Click here to view errors...");
}

TEST_F(PageContents, PacketChartWithoutAFrameRewritesOnlyItsHeader) {
    frmMain& w = StartWithMeter();
    auto* chart = w.findChild<platform::Chart*>("chtPacket");
    EXPECT_EQ(chart->Header(), "Sampled @ ");
    meter_->SetTimestamp(StartTime());
    w.UpdatePacketChart();
    EXPECT_EQ(chart->Header(), "Sampled @ 10:00:00 AM");
    EXPECT_EQ(chart->NumPoints(1, 1), 0);
    EXPECT_EQ(chart->NumPoints(2, 1), 0);
}

}  // namespace

namespace {

TEST_F(PageContents, CalibrateOpensTheWizardForAMeterButNotForTheTotal) {
    frmMain& w = StartWith(2, true);
    {
        NoModalExpected none;
        w.Commands().CalibrateKillAWatt(w.GetSelectedKillAWatt(false));  // tab 0: the Total
        w.Commands().CalibrateKillAWatt(nullptr);
    }
    const auto meter = w.GetAllKillAWatts().at(2);
    QString name;
    OnNextModal<frmCalibrateKillAWatt>([&name](frmCalibrateKillAWatt* wizard) {
        name = Child<QLabel>(*wizard, "lblName").text();
        Child<QPushButton>(*wizard, "cmdCancel").click();
    });
    w.Commands().CalibrateKillAWatt(meter);
    EXPECT_EQ(name, "B");
}

// Qt Charts lays the whole chart out again for every series it is given: a graph redrawn from
// the same history gives it nothing, and a changed history is drawn.
TEST_F(PageContents, GraphRedrawnFromTheSameHistoryGivesTheChartNothing) {
    frmMain& w = ShowGraph();
    FillMinute();
    w.UpdateRecentGraph();
    int replaced = 0;
    for (QAbstractSeries* series : Graph().chart()->series()) {
        const auto* area = qobject_cast<QAreaSeries*>(series);
        QXYSeries* line = area ? area->upperSeries() : qobject_cast<QXYSeries*>(series);
        QObject::connect(line, &QXYSeries::pointsReplaced, [&] { ++replaced; });
    }
    w.UpdateRecentGraph();
    w.UpdateRecentGraph();
    EXPECT_EQ(replaced, 0);
    FillMinute(170);
    w.UpdateRecentGraph();
    EXPECT_GT(replaced, 0);
}

}  // namespace
