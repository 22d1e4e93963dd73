#include "TimeZoneRules.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

constexpr int kSecondsPerMinute = 60;

// A change of the zone's offset: where it happens on the clock it ends, and the offsets
// before and after it (seconds east of UTC).
struct OffsetChange {
    QDateTime local;  // the wall clock as a date and time without a zone
    int before;
    int after;
};

// The changes whose wall-clock time falls in Year, in order.
std::vector<OffsetChange> ChangesOf(const QTimeZone& zone, int year) {
    // A little beyond the year on both sides: the year's first and last changes may lie
    // on the other side of its borders in UTC.
    const QDateTime from(QDate(year - 1, 12, 30), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(year + 1, 1, 3), QTime(0, 0), Qt::UTC);
    std::vector<OffsetChange> changes;
    int offset = zone.offsetFromUtc(from);
    for (const QTimeZone::OffsetData& transition : zone.transitions(from, to)) {
        // A new abbreviation, or a new split of the same offset into standard and daylight
        // time, changes no clock.
        if (transition.offsetFromUtc == offset) continue;
        const QDateTime local = transition.atUtc.addSecs(offset);
        if (local.date().year() == year)
            changes.push_back({local, offset, transition.offsetFromUtc});
        offset = transition.offsetFromUtc;
    }
    return changes;
}

// The recurring date that falls on Moment in its year: the n-th weekday of its month, or the
// last one when no further such weekday follows in the month.
SYSTEMTIME RecurringDate(const QDateTime& moment) {
    const QDate date = moment.date();
    const QTime time = moment.time();
    SYSTEMTIME rule;
    rule.wMonth = static_cast<int16_t>(date.month());
    rule.wDayOfWeek = static_cast<int16_t>(date.dayOfWeek() % 7);
    rule.wDay =
        static_cast<int16_t>(date.day() + 7 > date.daysInMonth() ? 5 : (date.day() - 1) / 7 + 1);
    rule.wHour = static_cast<int16_t>(time.hour());
    rule.wMinute = static_cast<int16_t>(time.minute());
    rule.wSecond = static_cast<int16_t>(time.second());
    rule.wMilliseconds = static_cast<int16_t>(time.msec());
    return rule;
}

void AppendInt32(QByteArray& bytes, int32_t value) {
    char data[4];
    qToLittleEndian(value, data);
    bytes.append(data, 4);
}

void AppendDate(QByteArray& bytes, const SYSTEMTIME& date) {
    for (const int16_t field : {date.wYear, date.wMonth, date.wDayOfWeek, date.wDay, date.wHour,
                                date.wMinute, date.wSecond, date.wMilliseconds}) {
        char data[2];
        qToLittleEndian(field, data);
        bytes.append(data, 2);
    }
}

}  // namespace

QByteArray REG_TZI_FORMAT::ToBytes() const {
    QByteArray bytes;
    bytes.reserve(kSize);
    AppendInt32(bytes, Bias);
    AppendInt32(bytes, StandardBias);
    AppendInt32(bytes, DaylightBias);
    AppendDate(bytes, StandardDate);
    AppendDate(bytes, DaylightDate);
    return bytes;
}

REG_TZI_FORMAT TimeZoneRule(const QTimeZone& zone, int year) {
    REG_TZI_FORMAT rule;
    const std::vector<OffsetChange> changes = ChangesOf(zone, year);
    if (changes.empty()) {
        const QDateTime midYear(QDate(year, 7, 1), QTime(0, 0), Qt::UTC);
        rule.Bias = -zone.offsetFromUtc(midYear) / kSecondsPerMinute;
        return rule;
    }
    std::vector<int> offsets{changes.front().before};
    for (const OffsetChange& change : changes) offsets.push_back(change.after);
    const int standard = *std::min_element(offsets.begin(), offsets.end());
    const int daylight = *std::max_element(offsets.begin(), offsets.end());
    rule.Bias = -standard / kSecondsPerMinute;
    rule.DaylightBias = -(daylight - standard) / kSecondsPerMinute;

    const bool startsStandard = offsets.front() == standard;
    const bool endsStandard = offsets.back() == standard;
    QDateTime daylightStart;
    QDateTime daylightEnd;
    if (startsStandard) {
        daylightStart = changes.front().local;
        daylightEnd = endsStandard
                          ? changes.back().local
                          : QDateTime(QDate(year, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    } else if (endsStandard) {
        daylightStart = QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
        daylightEnd = changes.back().local;
    } else {
        // Daylight time at both ends of the year: standard time lies between its first start
        // and its last end.
        const auto first = std::find_if(changes.begin(), changes.end(),
                                        [&](const OffsetChange& c) { return c.after == standard; });
        const auto last = std::find_if(changes.rbegin(), changes.rend(),
                                       [&](const OffsetChange& c) { return c.before == standard; });
        daylightEnd = first->local;
        daylightStart = last->local;
    }
    rule.DaylightDate = RecurringDate(daylightStart);
    rule.StandardDate = RecurringDate(daylightEnd);
    return rule;
}

QStringList TimeZoneNames() {
    QStringList names;
    QFile list(QStringLiteral("/usr/share/zoneinfo/tzdata.zi"));
    if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // "Z name ..." for a zone, "L target name" for a link.
        while (!list.atEnd()) {
            const QList<QByteArray> fields = list.readLine().simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == "Z") names.append(QString::fromUtf8(fields[1]));
            if (fields.size() >= 3 && fields[0] == "L") names.append(QString::fromUtf8(fields[2]));
        }
    }
    if (names.isEmpty()) {
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
            names.append(QString::fromUtf8(id));
    }
    return names;
}

}  // namespace platform
