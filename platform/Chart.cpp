/*
 * Keeps the points, types and bounds of the chart's groups and turns them into Qt Charts series
 * and axes. Most setters only store a value, and it reaches the screen when ResumeRedraw ends the
 * last suspension and calls Redraw. Redraw settles the axis ranges first, because the groups, the
 * time labels, the zones and the markers are all laid out from the ranges the axes then report.
 * Series are created as needed, kept and refilled. The hole value marks a gap in the Y data and
 * also serves as the answer "no data" inside the range calculations, so it should be set before
 * any points are sized or filled.
 */
#include "platform/Chart.h"

#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "platform/Twips.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QFontMetrics>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const QString kSource = QStringLiteral("Chart");

// The radius in pixels of the dot of a point drawn on its own (a line's marker size).
constexpr qreal kPointRadius = 5;

// Bars leave a little room between them, a fraction of one unit on each side.
constexpr double kBarGap = 0.1;

const QColor kGroupColors[] = {QColor(0, 90, 200), QColor(200, 40, 40)};

// The colours repeat after the last one, so an index beyond the table still gets a colour.
QColor GroupColor(size_t index) {
    return kGroupColors[index % std::size(kGroupColors)];
}

// Qt Charts lays the chart out again after every change: only real changes reach it.
void Replace(QXYSeries* series, const QList<QPointF>& points) {
    if (series->points() != points) series->replace(points);
}

QString TwoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A double carries about 15 significant decimal digits; more decimals say nothing.
constexpr int kMostDecimals = 15;

// The fewest decimals, from those asked for up, at which every label of a value axis gives its
// tick's value to a tenth of the step between ticks, so that no two labels read the same
// however small the range ("0.000 / 0.000 / 0.000" says nothing about a range of cents).
int LabelDecimals(const QValueAxis& axis, int asked) {
    // Example: for a range of 0 to 0.02 with 5 ticks the step is 0.005. With 2 decimals the tick
    // 0.005 would be off by 0.005, more than the 0.0005 allowed, while 3 decimals show every tick
    // exactly, so 3 is the result even when 0 was asked.
    int decimals = std::clamp(asked, 0, kMostDecimals);
    const int ticks = axis.tickCount();
    if (ticks < 2) return decimals;
    const double step = (axis.max() - axis.min()) / (ticks - 1);
    // Written as a negation so that a NaN step, which compares false with everything, leaves here
    // too.
    if (!(step > 0)) return decimals;
    const auto shownWell = [&](int d) {
        const double scale = std::pow(10.0, d);
        for (int i = 0; i < ticks; ++i) {
            const double value = axis.min() + i * step;
            if (std::abs(std::round(value * scale) / scale - value) > step / 10) return false;
        }
        return true;
    };
    while (decimals < kMostDecimals && !shownWell(decimals)) ++decimals;
    return decimals;
}

}  // namespace

// Builds the axes before any series exists, since a series can only be attached to an axis that is
// already in the chart. The right-hand axis is made only for more than one group, so y2Axis_ may
// be null everywhere else.
Chart::Chart(int groups, bool timeAxis, QWidget* parent)
    : QChartView(new QChart, parent), timeAxis_(timeAxis), groups_(static_cast<size_t>(groups)) {
    QChart* c = chart();
    c->legend()->hide();
    c->setLocalizeNumbers(true);
    c->setMargins(QMargins(2, 2, 2, 2));
    c->setBackgroundRoundness(0);
    if (timeAxis) {
        auto* category = new QCategoryAxis;
        // Each label sits at its own X value instead of in the middle of a span between two
        // values.
        category->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        xAxis_ = category;
    } else {
        xAxis_ = new QValueAxis;
    }
    c->addAxis(xAxis_, Qt::AlignBottom);
    yAxis_ = new QValueAxis;
    c->addAxis(yAxis_, Qt::AlignLeft);
    if (groups > 1) {
        y2Axis_ = new QValueAxis;
        c->addAxis(y2Axis_, Qt::AlignRight);
    }
    // This pass also creates the settings entry of each axis, Y2 included even when that axis does
    // not exist. XRange, YRange and FormatAxisLabels read the entries with at(), which throws for
    // a missing key.
    for (ChartAxis axis : {ChartAxis::X, ChartAxis::Y, ChartAxis::Y2}) {
        SetAxisPrecision(axis, 0);
        if (QValueAxis* a = ValueAxis(axis)) {
            QFont font = a->labelsFont();
            font.setPointSizeF(7);
            a->setLabelsFont(font);
            a->setTitleFont(font);
            a->setTruncateLabels(false);
        }
    }
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, Qt reports moves only while a button is held. The mouse events of a
    // graphics view arrive at its viewport, so the viewport needs tracking as well.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

Chart::~Chart() = default;

void Chart::SuspendRedraw() {
    ++suspended_;
}

void Chart::ResumeRedraw() {
    // The first test makes a surplus call do nothing instead of driving the count below zero.
    if (suspended_ > 0 && --suspended_ == 0) Redraw();
}

void Chart::SetHeader(const QString& text) {
    if (chart()->title() != text) chart()->setTitle(text);
}

QString Chart::Header() const {
    return chart()->title();
}

void Chart::SetGroupName(int group, const QString& name) {
    // DrawGroup hands the name to the group's first line at the moment it creates that line, so
    // the name has to be set before the group is first drawn as a plot.
    GroupAt(group, 1).name = name;
    chart()->legend()->setVisible(true);
}

// Checks the numbers for nearly every access to a group: both count from 1, and 1 is the only
// valid series. Anything else throws SubscriptOutOfRange.
Chart::Group& Chart::GroupAt(int group, int series) {
    if (group < 1 || group > static_cast<int>(groups_.size()) || series != 1)
        throw ProgramError::SubscriptOutOfRange(kSource);
    return groups_[static_cast<size_t>(group - 1)];
}

const Chart::Group& Chart::GroupAt(int group, int series) const {
    // Casting const away is harmless because the other overload only checks the numbers and
    // returns a reference; the result is const again here.
    return const_cast<Chart*>(this)->GroupAt(group, series);
}

int Chart::NumPoints(int group, int series) const {
    return static_cast<int>(GroupAt(group, series).x.size());
}

void Chart::SetNumPoints(int group, int series, int count) {
    Group& g = GroupAt(group, series);
    // A negative count is taken as zero. Points that stay keep their values; new ones start at X 0
    // with the hole value as Y, so they are gaps until data is copied in.
    const auto n = static_cast<size_t>(std::max(count, 0));
    g.x.resize(n, 0);
    g.y.resize(n, hole_);
}

void Chart::CopyXData(int group, int series, const std::vector<double>& values) {
    Group& g = GroupAt(group, series);
    // A shorter array leaves the remaining points as they were, and surplus elements are ignored:
    // SetNumPoints has to come first to make room.
    std::copy_n(values.begin(), std::min(values.size(), g.x.size()), g.x.begin());
}

void Chart::CopyYData(int group, int series, const std::vector<double>& values) {
    Group& g = GroupAt(group, series);
    std::copy_n(values.begin(), std::min(values.size(), g.y.size()), g.y.begin());
}

double Chart::X(int group, int series, int point) const {
    const Group& g = GroupAt(group, series);
    if (point < 1 || point > static_cast<int>(g.x.size()))
        throw ProgramError::SubscriptOutOfRange(kSource);
    return g.x[static_cast<size_t>(point - 1)];
}

double Chart::Y(int group, int series, int point) const {
    const Group& g = GroupAt(group, series);
    if (point < 1 || point > static_cast<int>(g.y.size()))
        throw ProgramError::SubscriptOutOfRange(kSource);
    return g.y[static_cast<size_t>(point - 1)];
}

ChartType Chart::Type(int group) const {
    return GroupAt(group, 1).type;
}

void Chart::SetType(int group, ChartType type) {
    GroupAt(group, 1).type = type;
}

void Chart::SetTimeBase(double date) {
    timeBase_ = date;
}

void Chart::SetTimeUnit(TimeUnit unit) {
    timeUnit_ = unit;
}

void Chart::SetTimeFormat(const QString& format) {
    timeFormat_ = format;
}

double Chart::TimeAxisDate(double x) const {
    // Only whole units are added: an X of 2.4 gives the base plus 2 units, and 2.5 gives the base
    // plus 3.
    const auto units = static_cast<int64_t>(std::llround(x));
    switch (timeUnit_) {
        case TimeUnit::Seconds:
            return DateAdd(DateInterval::Second, units, timeBase_);
        case TimeUnit::Minutes:
            return DateAdd(DateInterval::Minute, units, timeBase_);
        case TimeUnit::Hours:
            return DateAdd(DateInterval::Hour, units, timeBase_);
        case TimeUnit::Days:
            return DateAdd(DateInterval::Day, units, timeBase_);
        case TimeUnit::Months:
            return DateAdd(DateInterval::Month, units, timeBase_);
    }
    return timeBase_;
}

QValueAxis* Chart::ValueAxis(ChartAxis axis) const {
    switch (axis) {
        case ChartAxis::X:
            return xAxis_;
        case ChartAxis::Y:
            return yAxis_;
        case ChartAxis::Y2:
            return y2Axis_;
    }
    return nullptr;
}

QValueAxis* Chart::YAxisOf(int group) const {
    // Never null: group 2 falls back to the left axis when there is no second one.
    return group == 2 && y2Axis_ ? y2Axis_ : yAxis_;
}

void Chart::SetAxisTitle(ChartAxis axis, const QString& title) {
    if (QValueAxis* a = ValueAxis(axis); a && a->titleText() != title) a->setTitleText(title);
}

void Chart::SetAxisPrecision(ChartAxis axis, int decimals) {
    axisSettings_[axis].decimals = decimals;
    // While suspended the stored number is enough, since Redraw formats the labels of each axis
    // itself.
    if (suspended_ == 0) FormatAxisLabels(axis);
}

void Chart::FormatAxisLabels(ChartAxis axis) {
    QValueAxis* a = ValueAxis(axis);
    // Y2 may not exist, and a time axis shows the texts made by DrawTimeLabels rather than
    // formatted numbers.
    if (!a || (timeAxis_ && axis == ChartAxis::X)) return;
    const QString format =
        QStringLiteral("%.%1f").arg(LabelDecimals(*a, axisSettings_.at(axis).decimals));
    // A new format lays the chart out again.
    if (a->labelFormat() != format) a->setLabelFormat(format);
}

void Chart::SetAxisMin(ChartAxis axis, std::optional<double> value) {
    // Stored only; the axis takes the bound at the next Redraw.
    axisSettings_[axis].min = value;
}

void Chart::SetAxisMax(ChartAxis axis, std::optional<double> value) {
    axisSettings_[axis].max = value;
}

std::pair<double, double> Chart::DataExtent(ChartAxis axis) const {
    // The hole value stands for "nothing taken yet", so the first value replaces it in both
    // bounds. If no value is taken it is returned as it is, which XRange and YRange test for.
    double low = hole_, high = hole_;
    const auto take = [&](double v) {
        low = low == hole_ ? v : std::min(low, v);
        high = high == hole_ ? v : std::max(high, v);
    };
    for (size_t i = 0; i < groups_.size(); ++i) {
        const Group& g = groups_[i];
        if (axis == ChartAxis::X) {
            // The X values of gaps count as well, so the axis keeps its length when points at its
            // ends have no data.
            for (double x : g.x) take(x);
        } else if (YAxisOf(static_cast<int>(i) + 1) == ValueAxis(axis)) {
            // Groups are matched by the axis object they are drawn on. Asked for a Y2 that does
            // not exist, ValueAxis gives null, no group matches, and the hole value comes back.
            for (double y : g.y)
                if (y != hole_) take(y);
        }
    }
    return {low, high};
}

double Chart::DataMin(ChartAxis axis) const {
    return DataExtent(axis).first;
}

double Chart::DataMax(ChartAxis axis) const {
    return DataExtent(axis).second;
}

std::pair<double, double> Chart::AxisRange(ChartAxis axis) const {
    const QValueAxis* a = ValueAxis(axis);
    return a ? std::pair{a->min(), a->max()} : std::pair{0.0, 0.0};
}

void Chart::AddAlarmZone(const QString& name, const QColor& color) {
    QColor fill = color;
    // A translucent fill lets the curves and grid show through the band.
    fill.setAlpha(60);
    Zone& zone = zones_[name];
    zone.series = NewArea(yAxis_, fill, fill);
    zone.series->setVisible(false);
}

void Chart::SetAlarmZone(const QString& name, double lower, double upper) {
    // The zone must have been added: at() throws std::out_of_range for an unknown name. The same
    // holds for the other lookups of zones and markers by name.
    Zone& zone = zones_.at(name);
    zone.lower = lower;
    zone.upper = upper;
}

void Chart::SetAlarmZoneShown(const QString& name, bool shown) {
    zones_.at(name).shown = shown;
}

bool Chart::AlarmZoneShown(const QString& name) const {
    return zones_.at(name).shown;
}

void Chart::AddMarker(const QString& name, ChartAxis axis) {
    Marker& marker = markers_[name];
    marker.axis = axis;
    // A vertical marker is attached to the Y axis too, because its line is drawn between two Y
    // values.
    marker.series = NewLine(yAxis_, QColor(90, 90, 90));
    marker.series->setVisible(false);
}

void Chart::SetMarkerShown(const QString& name, bool shown) {
    Marker& marker = markers_.at(name);
    if (marker.shown == shown) return;
    marker.shown = shown;
    // Needs no full Redraw: the axes and groups are untouched by a marker. Changes of the alarm
    // zones that are still waiting are drawn along with it.
    if (suspended_ == 0) DrawZonesAndMarkers(AxisRange(ChartAxis::X));
}

bool Chart::MarkerShown(const QString& name) const {
    return markers_.at(name).shown;
}

void Chart::SetMarkerValue(const QString& name, double value) {
    markers_.at(name).value = value;
    if (suspended_ == 0) DrawZonesAndMarkers(AxisRange(ChartAxis::X));
}

double Chart::MarkerValue(const QString& name) const {
    return markers_.at(name).value;
}

double Chart::DrawnX(const Group& g, double x) const {
    // On a time axis a bar stands for the unit that ends at its X value.
    return timeAxis_ && g.type == ChartType::Bar ? x - 0.5 : x;
}

// Example: on a time axis running from 0 to 10, the point at X 0 would cover -1 to 0, so it is
// moved to 0 to 1. The inner max keeps the clamp's bounds in order when the axis is shorter than
// one unit, and the end of the result is then cut to the axis.
std::pair<double, double> Chart::UnitOf(double x, std::pair<double, double> xRange) const {
    // On a time axis a point ends its unit; on a numeric one it stands in the middle of it.
    const double left = timeAxis_ ? x - 1 : x - 0.5;
    // A unit beyond an end of the axis is drawn just inside it, so that all of it shows.
    const double inside = std::clamp(left, xRange.first, std::max(xRange.first, xRange.second - 1));
    return {inside, std::min(inside + 1, xRange.second)};
}

// Maps the pixel through the scene into chart coordinates, the system in which plotArea is given.
// Outside the plotting area it returns before looking at the group, with series and point left at
// 0.
ChartPick Chart::Pick(const QPoint& pixel, int group) const {
    ChartPick pick;
    const QPointF at = chart()->mapFromScene(mapToScene(pixel));
    const QRectF plot = chart()->plotArea();
    pick.plotArea = plot.contains(at);
    if (!pick.plotArea || plot.width() <= 0) return pick;
    const Group& g = GroupAt(group, 1);
    const auto [xmin, xmax] = AxisRange(ChartAxis::X);
    // Linear from pixels to axis values: with the plot starting at 50, 200 wide and an axis of 0
    // to 10, a position of 150 gives 5.
    const double value = xmin + (at.x() - plot.left()) / plot.width() * (xmax - xmin);
    double best = 0;
    for (size_t i = 0; i < g.x.size(); ++i) {
        if (g.y[i] == hole_) continue;
        // Measured from where the point is drawn, so a bar on a time axis is found by its centre
        // and not by its right edge.
        const double distance = std::abs(DrawnX(g, g.x[i]) - value);
        // Point 0 means none found yet, so the first point with data is taken whatever its
        // distance. On a tie the earlier point stays.
        if (pick.point == 0 || distance < best) {
            best = distance;
            pick.series = 1;
            pick.point = static_cast<int>(i) + 1;
        }
    }
    return pick;
}

void Chart::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    emit MouseMove(event->buttons(), event->modifiers(), at.x() * TwipsPerPixel,
                   at.y() * TwipsPerPixel);
    QChartView::mouseMoveEvent(event);
}

void Chart::resizeEvent(QResizeEvent* event) {
    // The base class has to go first: it fits the chart to the new size, and the number of labels
    // that fit depends on the plot's width.
    QChartView::resizeEvent(event);
    if (timeAxis_ && suspended_ == 0) DrawTimeLabels(AxisRange(ChartAxis::X));
}

QLineSeries* Chart::NewLine(QValueAxis* yAxis, const QColor& color) {
    auto* series = new QLineSeries;
    // The chart takes ownership of the series. It has to be added before the axes are attached, as
    // Qt refuses to attach an axis to a series that is in no chart.
    chart()->addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis);
    series->setPen(QPen(color, 1.5));
    // A point shown on its own (one between two gaps) is a dot that the eye finds at once.
    series->setMarkerSize(kPointRadius);
    // Adding a series gives it a legend entry. Each is hidden here, and DrawGroup shows the one of
    // a named group's first line, so that runs, zones and markers do not fill the legend.
    for (QLegendMarker* m : chart()->legend()->markers(series)) m->setVisible(false);
    return series;
}

QAreaSeries* Chart::NewArea(QValueAxis* yAxis, const QColor& color, const QColor& fill) {
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    auto* series = new QAreaSeries(upper, lower);
    // The area does not own its edges: they go with it.
    upper->setParent(series);
    lower->setParent(series);
    chart()->addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis);
    series->setPen(QPen(color, 1));
    series->setBrush(fill);
    for (QLegendMarker* m : chart()->legend()->markers(series)) m->setVisible(false);
    return series;
}

std::pair<double, double> Chart::XRange() const {
    const AxisSetting& setting = axisSettings_.at(ChartAxis::X);
    auto [low, high] = DataExtent(ChartAxis::X);
    if (low == hole_) {
        low = 0;
        high = 4;  // whole numbers on an empty axis
    } else if (!groups_.empty() && groups_.front().type == ChartType::Bar) {
        // Automatic bounds leave room for the outer bars.
        low = DrawnX(groups_.front(), low) - 0.5;
        // Example: bars at X 1 to 10 on a time axis have centres from 0.5 to 9.5, which gives a
        // range of 0 to 10. On a numeric axis the same bars give 0.5 to 10.5.
        high = DrawnX(groups_.front(), high) + 0.5;
    }
    // Fixed bounds replace the automatic ones last, without the room for bars.
    if (setting.min) low = *setting.min;
    if (setting.max) high = *setting.max;
    // Fixed bounds may meet or cross; a span of one unit then keeps the axis from being empty or
    // reversed.
    if (high <= low) high = low + 1;
    return {low, high};
}

std::pair<double, double> Chart::YRange(ChartAxis axis) const {
    const AxisSetting& setting = axisSettings_.at(axis);
    auto [low, high] = DataExtent(axis);
    if (low == hole_) {
        low = 0;
        high = 4;
    }
    // Areas and bars stand on zero.
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (YAxisOf(static_cast<int>(i) + 1) == ValueAxis(axis) &&
            groups_[i].type != ChartType::Plot) {
            low = std::min(low, 0.0);
            high = std::max(high, 0.0);
        }
    }
    // Values that differ by less than a billionth of their size (the averages of a steady load,
    // rounded apart) are one value: labels that told that noise apart would have fifteen digits.
    if (high - low < std::max(1e-12, std::max(std::abs(low), std::abs(high)) * 1e-9)) {
        // A tenth of the value on each side: a steady 50 gives 45 to 55. The minimum of 0.001
        // opens a range around values at or near zero.
        const double pad = std::max(std::abs(high) * 0.1, 1e-3);
        low -= pad;
        high += pad;
    } else {
        // Five percent of room on each side, except at a bound of exactly zero, so that areas and
        // bars stay on the edge of the plot: 0 to 200 becomes 0 to 210.
        const double pad = (high - low) * 0.05;
        if (low != 0) low -= pad;
        if (high != 0) high += pad;
    }
    if (setting.min) low = *setting.min;
    if (setting.max) high = *setting.max;
    return {low, high};
}

void Chart::Redraw() {
    for (ChartAxis axis : {ChartAxis::X, ChartAxis::Y, ChartAxis::Y2}) {
        QValueAxis* a = ValueAxis(axis);
        if (!a) continue;
        const auto range = axis == ChartAxis::X ? XRange() : YRange(axis);
        // The same data range gives the same axis: set again, it would be laid out again.
        AxisSetting& setting = axisSettings_[axis];
        // Compared with the range last asked for, not with the axis's own: nice numbers may have
        // widened that one, and it would then seem changed at every redraw. The setting is empty
        // before the first redraw, so the range is then set in any case.
        if (setting.dataRange != range) {
            setting.dataRange = range;
            a->setRange(range.first, range.second);
            // A time axis keeps its exact range, as its labels are placed by DrawTimeLabels and
            // not at round numbers.
            if (axis != ChartAxis::X || !timeAxis_) a->applyNiceNumbers();
        }
        // Has to follow the range, because the decimals are worked out from the axis's final
        // bounds and tick count.
        FormatAxisLabels(axis);
    }
    for (size_t i = 0; i < groups_.size(); ++i)
        DrawGroup(i, AxisRange(ChartAxis::X),
                  AxisRange(i == 1 && y2Axis_ ? ChartAxis::Y2 : ChartAxis::Y));
    if (timeAxis_) DrawTimeLabels(AxisRange(ChartAxis::X));
    DrawZonesAndMarkers(AxisRange(ChartAxis::X));
}

void Chart::DrawGroup(size_t index, std::pair<double, double> xRange,
                      std::pair<double, double> yRange) {
    Group& g = groups_[index];
    QValueAxis* yAxis = YAxisOf(static_cast<int>(index) + 1);
    const QColor color = GroupColor(index);
    QColor fill = color;
    fill.setAlpha(110);
    // The line that areas and bars stand on: zero, or the nearest end of the axis when fixed
    // bounds leave zero out. A range of 20 to 80 gives 20.
    const double base = std::clamp(0.0, yRange.first, yRange.second);

    // The runs of points without a gap.
    std::vector<std::pair<size_t, size_t>> runs;
    // Each run is a half-open pair of indexes. The values 3, hole, 5, 6 give (0, 1) and (2, 4): a
    // point extends the last run only if that run ended right before it.
    for (size_t i = 0; i < g.y.size(); ++i) {
        if (g.y[i] == hole_) continue;
        if (!runs.empty() && runs.back().second == i)
            runs.back().second = i + 1;
        else
            runs.emplace_back(i, i + 1);
    }

    // The shapes wanted now, matched by index with the group's series further down. A type fills
    // only its own lists, so after a change of type the series of the former type find no shape
    // and are emptied.
    std::vector<QList<QPointF>> lines, uppers, lowers;
    if (g.type == ChartType::Plot) {
        for (const auto& [first, last] : runs) {
            QList<QPointF> points;
            for (size_t i = first; i < last; ++i) points.append({DrawnX(g, g.x[i]), g.y[i]});
            lines.push_back(points);
        }
    } else if (g.type == ChartType::Area) {
        for (const auto& [first, last] : runs) {
            QList<QPointF> upper, lower;
            if (last - first == 1) {
                // A point between two gaps spans no area: it stands as a bar of its unit.
                const auto [left, right] = UnitOf(g.x[first], xRange);
                // Up the left side, across the top and down the right side, closed by the base
                // line below.
                upper = {{left, base}, {left, g.y[first]}, {right, g.y[first]}, {right, base}};
                lower = {{left, base}, {right, base}};
            } else {
                for (size_t i = first; i < last; ++i) {
                    upper.append({DrawnX(g, g.x[i]), g.y[i]});
                    lower.append({DrawnX(g, g.x[i]), base});
                }
            }
            uppers.push_back(upper);
            lowers.push_back(lower);
        }
    } else if (!runs.empty()) {
        // All bars in one area: each a rectangle standing on the base line.
        QList<QPointF> upper;
        for (size_t i = 0; i < g.y.size(); ++i) {
            if (g.y[i] == hole_) continue;
            const double centre = DrawnX(g, g.x[i]);
            // A bar centred at 4.5 reaches from 4.1 to 4.9. Between two bars the outline runs
            // along the base line, where the area has no height, so nothing is filled there.
            const double left = centre - 0.5 + kBarGap, right = centre + 0.5 - kBarGap;
            upper.append({{left, base}, {left, g.y[i]}, {right, g.y[i]}, {right, base}});
        }
        uppers.push_back(upper);
        // Both ends of the outline lie on the base line, so two points describe the whole lower
        // edge. Reading them needs at least one bar, which the test for runs ensures.
        lowers.push_back({upper.front(), upper.back()});
    }

    // Series are only ever added here, up to the largest number of runs met so far.
    while (g.lines.size() < lines.size()) {
        g.lines.push_back(NewLine(yAxis, color));
        // Only the first line carries the name, so the group has one legend entry however many
        // gaps split it.
        if (g.lines.size() == 1 && !g.name.isEmpty()) {
            g.lines.front()->setName(g.name);
            for (QLegendMarker* m : chart()->legend()->markers(g.lines.front()))
                m->setVisible(true);
        }
    }
    while (g.areas.size() < uppers.size()) g.areas.push_back(NewArea(yAxis, color, fill));
    // Lines beyond the runs of this redraw are emptied rather than deleted, ready for a later one
    // with more gaps.
    for (size_t i = 0; i < g.lines.size(); ++i) {
        const bool used = i < lines.size();
        Replace(g.lines[i], used ? lines[i] : QList<QPointF>{});
        // A point between two gaps has no line to show it.
        g.lines[i]->setPointsVisible(used && lines[i].size() == 1);
    }
    for (size_t i = 0; i < g.areas.size(); ++i) {
        const bool used = i < uppers.size();
        Replace(g.areas[i]->upperSeries(), used ? uppers[i] : QList<QPointF>{});
        Replace(g.areas[i]->lowerSeries(), used ? lowers[i] : QList<QPointF>{});
        g.areas[i]->setVisible(used);
    }
}

QString Chart::TimeLabel(double date) const {
    const DateParts p = SplitDate(date);
    const QLocale locale;
    QString text;
    for (qsizetype i = 0; i < timeFormat_.size(); ++i) {
        const QChar c = timeFormat_[i];
        // Ordinary characters are copied, and so is a percent sign at the very end, which has no
        // code after it.
        if (c != u'%' || i + 1 == timeFormat_.size()) {
            text += c;
            continue;
        }
        switch (timeFormat_[++i].unicode()) {
            case 'I':
                // Midnight and noon are 12 on this clock: hour 0 gives 12, hour 13 gives 01.
                text += TwoDigits(p.hour % 12 == 0 ? 12 : p.hour % 12);
                break;
            case 'M':
                text += TwoDigits(p.minute);
                break;
            case 'S':
                text += TwoDigits(p.second);
                break;
            case 'p':
                text += p.hour < 12 ? locale.amText() : locale.pmText();
                break;
            case 'a':
                // Qt counts weekdays from Monday, the classic runtime from Sunday.
                text += locale.dayName(Weekday(date) == 1 ? 7 : Weekday(date) - 1,
                                       QLocale::ShortFormat);
                break;
            case 'd':
                text += TwoDigits(p.day);
                break;
            case 'b':
                text += locale.monthName(p.month, QLocale::ShortFormat);
                break;
            case 'y':
                text += TwoDigits(p.year % 100);
                break;
            default:
                // An unknown code stands for its own character, so "%%" gives a single percent
                // sign.
                text += timeFormat_[i];
                break;
        }
    }
    return text;
}

void Chart::DrawTimeLabels(std::pair<double, double> xRange) {
    // The cast holds only on a time axis, where the constructor made a category axis; both callers
    // test for that first.
    auto* axis = static_cast<QCategoryAxis*>(xAxis_);
    const Group* g = groups_.empty() ? nullptr : &groups_.front();
    QStringList labels;
    std::vector<double> positions;
    if (g && !g->x.empty()) {
        const int n = static_cast<int>(g->x.size());
        // As many labels as fit side by side, at X values that are multiples of the step, so
        // that a label stays where it is while the graph moves on.
        const QFontMetrics metrics(axis->labelsFont());
        const auto date = [&](int i) {
            // A bar covers the unit that ends at its X value and is labelled with the unit's
            // start: the bar at X 5 shows the date of 4.
            return TimeAxisDate(g->type == ChartType::Bar ? g->x[i] - 1 : g->x[i]);
        };
        // The label of the last point stands for the width of all of them, with a tenth and 6
        // pixels added as space between neighbours.
        const double labelWidth = metrics.horizontalAdvance(TimeLabel(date(n - 1))) * 1.1 + 6;
        // Before the chart is first laid out the plot area has no width, so most of the widget's
        // width serves as an estimate.
        const double plotWidth =
            chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() * 0.8;
        const double perUnit = plotWidth / std::max(xRange.second - xRange.first, 1.0);
        // Example: 600 pixels for 60 units are 10 per unit; a text of 40 pixels needs 40 * 1.1 + 6
        // = 50, so every fifth unit gets a label.
        const int step = std::max(1, static_cast<int>(std::ceil(labelWidth / perUnit)));
        // A label centred nearer an end of the axis than half its width would be cut off.
        const double margin = labelWidth / 2 / perUnit;
        for (int i = 0; i < n; ++i) {
            if (std::llround(g->x[i]) % step != 0) continue;
            const double at = DrawnX(*g, g->x[i]);
            if (at < xRange.first + margin || at > xRange.second - margin) continue;
            const QString label = TimeLabel(date(i));
            if (labels.contains(label)) continue;  // category labels are unique
            labels.append(label);
            positions.push_back(at);
        }
    }
    if (labels == timeLabels_) return;
    // Every change of the categories lays the chart out again: when the labels only moved on,
    // the ones gone leave at the left and the new ones come at the right.
    const qsizetype kept = timeLabels_.isEmpty() ? -1 : labels.indexOf(timeLabels_.back());
    // With no new labels nothing was kept, so front() is not reached on an empty list.
    const qsizetype firstKept = kept < 0 ? -1 : timeLabels_.indexOf(labels.front());
    // Example: from A B C D to C D E, D is kept at index 1 and C was at index 2. C D matches on
    // both sides, so A and B are removed and E is appended.
    const bool movedOn =
        kept >= 0 && firstKept >= 0 && timeLabels_.mid(firstKept) == labels.mid(0, kept + 1);
    if (movedOn) {
        for (qsizetype i = 0; i < firstKept; ++i) axis->remove(timeLabels_[i]);
        for (qsizetype i = kept + 1; i < labels.size(); ++i)
            axis->append(labels[i], positions[static_cast<size_t>(i)]);
    } else {
        // The axis accepts a new category only to the right of the last one, so labels that did
        // not simply move on need a fresh start from the left end of the axis.
        for (const QString& label : axis->categoriesLabels()) axis->remove(label);
        axis->setStartValue(xRange.first);
        for (qsizetype i = 0; i < labels.size(); ++i)
            axis->append(labels[i], positions[static_cast<size_t>(i)]);
    }
    timeLabels_ = labels;
}

void Chart::DrawZonesAndMarkers(std::pair<double, double> xRange) {
    const auto [ymin, ymax] = AxisRange(ChartAxis::Y);
    for (auto& [name, zone] : zones_) {
        // Clipped to the axis range, so that a band never widens it.
        const double low = std::clamp(zone.lower, ymin, ymax);
        const double high = std::clamp(zone.upper, ymin, ymax);
        // A zone wholly outside the axis is clamped to a single value and hidden: 12 to 15 on an
        // axis of 0 to 10 becomes 10 to 10.
        const bool visible = zone.shown && high > low;
        Replace(zone.series->upperSeries(), {{xRange.first, high}, {xRange.second, high}});
        Replace(zone.series->lowerSeries(), {{xRange.first, low}, {xRange.second, low}});
        zone.series->setVisible(visible);
    }
    const Group* g = groups_.empty() ? nullptr : &groups_.front();
    for (auto& [name, marker] : markers_) {
        if (marker.axis == ChartAxis::X) {
            // Shifted as the first group's points are, so that on a time axis with bars a marker
            // at 5 runs through the middle of its bar, at 4.5.
            const double x = g ? DrawnX(*g, marker.value) : marker.value;
            Replace(marker.series, {{x, ymin}, {x, ymax}});
        } else {
            Replace(marker.series, {{xRange.first, marker.value}, {xRange.second, marker.value}});
        }
        marker.series->setVisible(marker.shown);
    }
}

}  // namespace platform
