#pragma once

#include <QChartView>
#include <QColor>
#include <QPoint>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QAbstractAxis;
class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QValueAxis;
class QXYSeries;

namespace platform {

// The kinds of drawing of a chart group.
enum class ChartType { Plot, Bar, Area };

// The unit of one step of a time axis's X values.
enum class TimeUnit { Seconds, Minutes, Hours, Days, Months };

enum class ChartAxis { X, Y, Y2 };

// What lies under a pixel of the chart: the plotting area or anything else (header, legend,
// axes, the frame), and the nearest point with data there, numbered from 1 (0 when none).
struct ChartPick {
    bool plotArea = false;
    int series = 0;
    int point = 0;
};

// A two-dimensional chart control over Qt Charts. It keeps its data as the program gives it
// (groups of series of X and Y values, one series per group here) and draws it when redrawing
// is not suspended: a Y value equal to the hole value is a gap, never a point. Group 1 is drawn
// against the Y axis, group 2 against Y2. The X axis is either numeric or a time axis whose values
// count units from a base date-time; on a time axis a bar covers the unit that ends at its X
// value. A point between two gaps is drawn as a bar of its unit in an area and as a dot in a
// line. The Y axes take their range from the data; alarm zones and markers are drawn within
// that range and never widen it.
class Chart : public QChartView {
    Q_OBJECT
public:
    Chart(int groups, bool timeAxis, QWidget* parent = nullptr);
    ~Chart() override;

    // Nested: drawing happens when the last suspension ends.
    void SuspendRedraw();
    void ResumeRedraw();

    // The Y value that marks a point without data.
    void SetHoleValue(double value) { hole_ = value; }

    void SetHeader(const QString& text);
    QString Header() const;
    // The group's name in the legend; a chart whose groups have names shows a legend.
    void SetGroupName(int group, const QString& name);

    // Groups and series are numbered from 1; points too.
    int NumPoints(int group, int series) const;
    void SetNumPoints(int group, int series, int count);
    // Copies the array's elements into the points in order (as many as both have).
    void CopyXData(int group, int series, const std::vector<double>& values);
    void CopyYData(int group, int series, const std::vector<double>& values);
    double X(int group, int series, int point) const;
    double Y(int group, int series, int point) const;
    ChartType Type(int group) const;
    void SetType(int group, ChartType type);

    // The time axis: its base, its unit and its label format of strftime-like codes: %I hour
    // of the 12-hour clock, %M minutes, %S seconds, %p AM or PM, %a abbreviated weekday, %d
    // day of the month, %b abbreviated month, %y two-digit year. Names come from the locale.
    void SetTimeBase(double date);
    void SetTimeUnit(TimeUnit unit);
    TimeUnit GetTimeUnit() const { return timeUnit_; }
    void SetTimeFormat(const QString& format);
    QString TimeFormat() const { return timeFormat_; }
    // The date-time of an X value of the time axis: the base plus X units.
    double TimeAxisDate(double x) const;

    void SetAxisTitle(ChartAxis axis, const QString& title);
    // The decimals of the axis labels, more where the range needs them to tell its labels apart.
    void SetAxisPrecision(ChartAxis axis, int decimals);
    // Nullopt makes the bound automatic (from the data).
    void SetAxisMin(ChartAxis axis, std::optional<double> value);
    void SetAxisMax(ChartAxis axis, std::optional<double> value);
    // The smallest and largest data value on the axis (holes left out); the hole value when
    // there is none.
    double DataMin(ChartAxis axis) const;
    double DataMax(ChartAxis axis) const;
    // The range the axis is drawn with, as of the last redraw.
    std::pair<double, double> AxisRange(ChartAxis axis) const;

    // Alarm zones: named horizontal bands on the Y axis, hidden until shown.
    void AddAlarmZone(const QString& name, const QColor& color);
    void SetAlarmZone(const QString& name, double lower, double upper);
    void SetAlarmZoneShown(const QString& name, bool shown);
    bool AlarmZoneShown(const QString& name) const;

    // Markers: a vertical line at an X value (on the X axis) or a horizontal one at a Y value.
    void AddMarker(const QString& name, ChartAxis axis);
    void SetMarkerShown(const QString& name, bool shown);
    bool MarkerShown(const QString& name) const;
    void SetMarkerValue(const QString& name, double value);
    double MarkerValue(const QString& name) const;

    // The region under a pixel of the view and the point of the group nearest to it along X.
    ChartPick Pick(const QPoint& pixel, int group) const;

signals:
    // The pointer moved over the chart; the position in twips within the chart.
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Group {
        QString name;
        ChartType type = ChartType::Plot;
        std::vector<double> x, y;
        // What draws the group: one line or area per run of points without a gap.
        std::vector<QLineSeries*> lines;
        std::vector<QAreaSeries*> areas;
    };
    struct Zone {
        QAreaSeries* series = nullptr;
        double lower = 0, upper = 0;
        bool shown = false;
    };
    struct Marker {
        QLineSeries* series = nullptr;
        ChartAxis axis = ChartAxis::X;
        double value = 0;
        bool shown = false;
    };
    struct AxisSetting {
        std::optional<double> min, max;
        int decimals = 0;
        // The range last asked of the axis, before Qt made its numbers nice.
        std::optional<std::pair<double, double>> dataRange;
    };

    Group& GroupAt(int group, int series);
    const Group& GroupAt(int group, int series) const;
    QValueAxis* YAxisOf(int group) const;
    QValueAxis* ValueAxis(ChartAxis axis) const;
    std::pair<double, double> DataExtent(ChartAxis axis) const;
    // Where a point of the group is drawn along X.
    double DrawnX(const Group& g, double x) const;
    // The span of X of the unit that a point stands for, within the axis's range.
    std::pair<double, double> UnitOf(double x, std::pair<double, double> xRange) const;
    std::pair<double, double> XRange() const;
    std::pair<double, double> YRange(ChartAxis axis) const;
    void FormatAxisLabels(ChartAxis axis);
    void Redraw();
    void DrawGroup(size_t index, std::pair<double, double> xRange,
                   std::pair<double, double> yRange);
    void DrawTimeLabels(std::pair<double, double> xRange);
    void DrawZonesAndMarkers(std::pair<double, double> xRange);
    QLineSeries* NewLine(QValueAxis* yAxis, const QColor& color);
    QAreaSeries* NewArea(QValueAxis* yAxis, const QColor& color, const QColor& fill);
    QString TimeLabel(double date) const;

    bool timeAxis_;
    int suspended_ = 0;
    double hole_ = 1E+308;
    std::vector<Group> groups_;
    std::map<QString, Zone> zones_;
    std::map<QString, Marker> markers_;
    std::map<ChartAxis, AxisSetting> axisSettings_;
    double timeBase_ = 0;
    TimeUnit timeUnit_ = TimeUnit::Seconds;
    QString timeFormat_;
    QValueAxis* xAxis_;  // a QCategoryAxis on a time axis
    QValueAxis* yAxis_;
    QValueAxis* y2Axis_ = nullptr;
    QStringList timeLabels_;
};

// Suspends a chart's redrawing while it lives: the chart is drawn once, when it ends.
class ChartBatch {
public:
    explicit ChartBatch(Chart& chart) : chart_(chart) { chart_.SuspendRedraw(); }
    ~ChartBatch() { chart_.ResumeRedraw(); }
    ChartBatch(const ChartBatch&) = delete;
    ChartBatch& operator=(const ChartBatch&) = delete;

private:
    Chart& chart_;
};

}  // namespace platform
