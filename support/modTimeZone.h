#pragma once

#include "support/clsTimeZone.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

// Local time to UTC with the computer's time zone, as the platform's time-zone database
// describes it. Nothing is cached: each conversion asks for the zone afresh.
namespace modTimeZone {

// Local converted to UTC with the rule set of Local's year: Bias, plus DaylightBias when
// IsDaylightTime (AmbiguousIsStandard False) says daylight time, so the repeated hour before
// daylight time ends counts as daylight time. Seconds and fractions stay. Without a zone
// (nullptr) it raises ObjectNotSet, "The computer's time zone is not known".
double LocalToUTC(double local, const clsTimeZone* tz);

// The computer's current zone; nullptr when the platform cannot tell it. Raises what
// LoadTimeZone raises.
std::unique_ptr<clsTimeZone> GetLocalTimeZone();

// The zone of that key of the database (blanks around KeyName removed). A zone whose key is
// missing or whose static rule "TZI" cannot be read raises FileNotFound naming the zone, since
// converting with no rules would pass local time off as UTC. A zone without the "Dynamic DST"
// subkey has its static rule for every year; a per-year rule that cannot be read takes the
// rule read before it.
clsTimeZone LoadTimeZone(const QString& keyName);

// Fills Record from the 44-byte registry form of a rule; false (Record unchanged) for data
// of another size.
bool ReadTZI(const QByteArray& data, clsTimeZoneInformation& record);

// Whether D (a local date-time) is daylight time in the rule set of its year. Daylight time
// starts S = GetDaylightTransition and ends E = GetStandardTransition, both moved earlier by a
// margin of 1E-5 day (0.864 s) and excluded. When E comes before S in the year (southern
// zones, whose daylight time spans the turn of the year), daylight time is outside E..S. The
// hour before E (DaylightBias long), which the clock shows twice, is daylight time unless
// AmbiguousIsStandard.
bool IsDaylightTime(double d, const clsTimeZone& tz, bool ambiguousIsStandard);

// The local start and end of daylight time in Year; 0 when the rule has no such transition.
double GetDaylightTransition(int32_t year, const clsTimeZone& tz);
double GetStandardTransition(int32_t year, const clsTimeZone& tz);

}  // namespace modTimeZone
