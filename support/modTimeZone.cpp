/*
 * Converts a local date-time to UTC by the rules the registry holds for the computer's zone. The
 * platform gives the zone's name, LoadTimeZone turns the key of that name into a zone with one
 * static rule and perhaps a rule for each year of a range, and LocalToUTC applies the rule of the
 * year concerned. Date-times are day numbers in a double, while biases are in minutes.
 */
#include "modTimeZone.h"

#include "platform/MessageBox.h"
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "platform/TimeZoneInformation.h"
#include "platform/TimeZoneRegistry.h"
#include "support/modDate.h"
#include "support/modRegistry.h"
#include "support/modString.h"

#include <QVariant>
#include <QtEndian>

namespace modTimeZone {

namespace {

// 0.864 s: both ends of daylight time come this much earlier.
constexpr double kMargin = 1E-5;
// A double, so that dividing a bias by it keeps the fraction: -60 gives about -0.0417 day, where
// whole-number division would give 0.
constexpr double kMinutesPerDay = 1440;

using modRegistry::HKEY_LOCAL_MACHINE;

QString TextValue(const QString& key, const QString& name) {
    QVariant value;
    return modRegistry::QueryRegValue(HKEY_LOCAL_MACHINE, key, name, value) ? value.toString()
                                                                            : QString();
}

bool NumberValue(const QString& key, const QString& name, int32_t& number) {
    QVariant value;
    if (!modRegistry::QueryRegValue(HKEY_LOCAL_MACHINE, key, name, value) ||
        value.typeId() != QMetaType::Int)
        return false;
    number = value.toInt();
    return true;
}

// ReadTZI tests the size before it writes, so a missing, mistyped or wrongly sized value leaves
// record as it was; LoadTimeZone relies on this.
bool RuleValue(const QString& key, const QString& name, clsTimeZoneInformation& record) {
    QVariant value;
    return modRegistry::QueryRegValue(HKEY_LOCAL_MACHINE, key, name, value) &&
           value.typeId() == QMetaType::QByteArray && ReadTZI(value.toByteArray(), record);
}

clsSystemTime ReadDate(const char* data) {
    const auto field = [data](int i) { return qFromLittleEndian<int16_t>(data + 2 * i); };
    return {field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7)};
}

// A zero wYear means a recurring date: wDay then counts the weekday's occurrence in the month, and
// wDayOfWeek, which is 0 for Sunday, is raised to a count from 1. Month 3, wDay 2, wDayOfWeek 0
// and hour 2 give 2:00 on 10 March in 2024.
double Transition(int32_t year, const clsSystemTime& date) {
    if (date.wMonth == 0) return 0;
    const double day = date.wYear != 0
                           ? platform::DateSerial(date.wYear, date.wMonth, date.wDay)
                           : modDate::NthWeekdayOfMonth(static_cast<int16_t>(year), date.wMonth,
                                                        date.wDay, date.wDayOfWeek + 1);
    return day + platform::TimeSerial(date.wHour, date.wMinute, date.wSecond);
}

}  // namespace

double LocalToUTC(double local, const clsTimeZone* tz) {
    if (!tz)
        throw ProgramError(ErrorNumber::ObjectNotSet, platform::ProgramTitle(),
                           QStringLiteral("The computer's time zone is not known"));
    const int32_t year = platform::Year(local);
    double utc = modDate::DateAddEx(QStringLiteral("n"), tz->Bias(year), local);
    // The test takes local, not utc, because the transitions are local times. With a Bias of 300
    // and a DaylightBias of -60, noon in summer becomes 17:00 and then 16:00 UTC.
    if (IsDaylightTime(local, *tz, false))
        utc = modDate::DateAddEx(QStringLiteral("n"), tz->DaylightBias(year), utc);
    return utc;
}

std::unique_ptr<clsTimeZone> GetLocalTimeZone() {
    platform::TIME_ZONE_INFORMATION information;
    if (platform::GetTimeZoneInformation(information) == platform::TIME_ZONE_ID_INVALID)
        return nullptr;
    const QString name = modString::TrimNull(QString::fromUtf16(
        information.StandardName.data(), static_cast<qsizetype>(information.StandardName.size())));
    return std::make_unique<clsTimeZone>(LoadTimeZone(name));
}

clsTimeZone LoadTimeZone(const QString& keyName) {
    const QString name = keyName.trimmed();
    const QString key = QString::fromUtf16(platform::kTimeZonesKey) + u'\\' + name;
    clsTimeZone zone;
    zone.SetDisplayName(TextValue(key, QStringLiteral("Display")));
    zone.SetStandardName(TextValue(key, QStringLiteral("Std")));
    zone.SetDaylightName(TextValue(key, QStringLiteral("Dlt")));
    zone.SetMapID(TextValue(key, QStringLiteral("MapID")));
    int32_t index = 0;
    if (NumberValue(key, QStringLiteral("Index"), index)) zone.SetIndex(index);
    // An empty name would address the key that holds all zones, so it is refused before the read.
    if (name.isEmpty() || !RuleValue(key, QStringLiteral("TZI"), zone.TZI()))
        throw ProgramError(ErrorNumber::FileNotFound, platform::ProgramTitle(),
                           QStringLiteral("The time zone '%1' could not be read from the "
                                          "time-zone database")
                               .arg(name));

    const QString dynamic = key + QStringLiteral("\\Dynamic DST");
    int32_t first = 0;
    int32_t last = 0;
    if (!NumberValue(dynamic, QStringLiteral("FirstEntry"), first) ||
        !NumberValue(dynamic, QStringLiteral("LastEntry"), last))
        return zone;
    zone.SetFirstTZI(first);
    zone.SetLastTZI(last);
    // Holds the last rule read, at first the static one. If 2007 can be read but 2008 cannot, 2008
    // gets the rule of 2007.
    clsTimeZoneInformation read = zone.TZI();
    for (int32_t year = first; year <= last; ++year) {
        clsTimeZoneInformation& record = zone.AddDynamicTZI(year);
        RuleValue(dynamic, QString::number(year), read);  // a missing year keeps the rule before
        record = read;
        // Set last, because the copy above overwrites the year too.
        record.Year = year;
    }
    return zone;
}

bool ReadTZI(const QByteArray& data, clsTimeZoneInformation& record) {
    if (data.size() != platform::REG_TZI_FORMAT::kSize) return false;
    const char* bytes = data.constData();
    record.Bias = qFromLittleEndian<int32_t>(bytes);
    record.StandardBias = qFromLittleEndian<int32_t>(bytes + 4);
    record.DaylightBias = qFromLittleEndian<int32_t>(bytes + 8);
    // The three 4-byte biases end at byte 12 and a date takes 16 bytes, so the second date starts
    // at 28.
    record.StandardDate = ReadDate(bytes + 12);
    record.DaylightDate = ReadDate(bytes + 28);
    return true;
}

bool IsDaylightTime(double d, const clsTimeZone& tz, bool ambiguousIsStandard) {
    const int32_t year = platform::Year(d);
    if (!tz.ObserveDST(year)) return false;
    // The comparisons below are strict, so the margin puts a time of exactly 2:00:00 after a
    // change at 2:00, for start and end alike.
    const double start = GetDaylightTransition(year, tz) - kMargin;
    const double end = GetStandardTransition(year, tz) - kMargin;
    const double repeated = tz.DaylightBias(year) / kMinutesPerDay;  // negative
    // Tested first, because the comparisons below count this hour as daylight time. With an end at
    // 2:00 and a DaylightBias of -60 it runs from 1:00 to 2:00, less the margin.
    if (end + repeated < d && d < end) return !ambiguousIsStandard;
    // With an end in April and a start in October, January lies before the end and is daylight
    // time; July is not.
    if (end < start) return d < end || start < d;
    return start < d && d < end;
}

double GetDaylightTransition(int32_t year, const clsTimeZone& tz) {
    return Transition(year, tz.DaylightDate(year));
}

double GetStandardTransition(int32_t year, const clsTimeZone& tz) {
    return Transition(year, tz.StandardDate(year));
}

}  // namespace modTimeZone
