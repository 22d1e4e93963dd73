/*
 * Fills the caller's record from the rule that TimeZoneRule derives for the clock's year, then
 * compares the zone's offset at the present moment with that rule to tell standard from daylight
 * time. When the result is TIME_ZONE_ID_INVALID, the record is left untouched.
 */
#include "TimeZoneInformation.h"

#include "platform/Clock.h"
#include "platform/OleDate.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace platform {

uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& information) {
    const QByteArray id = QTimeZone::systemTimeZoneId();
    const QTimeZone zone(id);
    const QString name = QString::fromUtf8(id);
    if (!zone.isValid() || name.isEmpty() || name.size() > 32) return TIME_ZONE_ID_INVALID;

    const DateParts now = SplitDate(Now());
    const REG_TZI_FORMAT rule = TimeZoneRule(zone, now.year);
    information = TIME_ZONE_INFORMATION();
    information.Bias = rule.Bias;
    information.StandardBias = rule.StandardBias;
    information.DaylightBias = rule.DaylightBias;
    information.StandardDate = rule.StandardDate;
    information.DaylightDate = rule.DaylightDate;
    std::copy(name.utf16(), name.utf16() + name.size(), information.StandardName.begin());
    information.DaylightName = information.StandardName;

    if (rule.DaylightDate.wMonth == 0) return TIME_ZONE_ID_UNKNOWN;
    const QDateTime local(QDate(now.year, now.month, now.day),
                          QTime(now.hour, now.minute, now.second), zone);
    // Offsets are seconds east and biases minutes west, hence the factor -60. New York in summer:
    // -60 * (300 - 60) = -14400, its daylight offset.
    return zone.offsetFromUtc(local) == -60 * (rule.Bias + rule.DaylightBias)
               ? TIME_ZONE_ID_DAYLIGHT
               : TIME_ZONE_ID_STANDARD;
}

}  // namespace platform
