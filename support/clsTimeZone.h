#pragma once

#include "support/clsSystemTime.h"
#include "support/clsTimeZoneInformation.h"

#include <QString>

#include <cstdint>
#include <map>

// One time zone as the time-zone database describes it: its names, its static rule and the
// per-year rules that newer databases keep. The by-year operations answer from the rule set
// that applies to a year: the per-year rule of that year (a year outside FirstTZI..LastTZI
// takes the nearest one) when the zone has per-year rules and Year is not 0, else, and
// whenever that year has no record, the static rule.
class clsTimeZone {
public:
    const QString& DisplayName() const { return displayName_; }
    void SetDisplayName(const QString& value) { displayName_ = value; }
    const QString& StandardName() const { return standardName_; }
    void SetStandardName(const QString& value) { standardName_ = value; }
    const QString& DaylightName() const { return daylightName_; }
    void SetDaylightName(const QString& value) { daylightName_ = value; }
    const QString& MapID() const { return mapID_; }
    void SetMapID(const QString& value) { mapID_ = value; }
    int32_t Index() const { return index_; }
    void SetIndex(int32_t value) { index_ = value; }
    // The static rule.
    const clsTimeZoneInformation& TZI() const { return tzi_; }
    clsTimeZoneInformation& TZI() { return tzi_; }
    void SetTZI(const clsTimeZoneInformation& value) { tzi_ = value; }
    // The per-year rules keyed by the year's decimal text.
    const std::map<QString, clsTimeZoneInformation>& DynamicTZI() const { return dynamicTZI_; }
    int32_t FirstTZI() const { return firstTZI_; }
    void SetFirstTZI(int32_t value) { firstTZI_ = value; }
    int32_t LastTZI() const { return lastTZI_; }
    void SetLastTZI(int32_t value) { lastTZI_ = value; }

    // A new empty per-year rule under Year's decimal text (its Year field is the caller's to
    // set); a year added twice raises the keyed list's duplicate-key error.
    clsTimeZoneInformation& AddDynamicTZI(int32_t year);
    int32_t Bias(int32_t year) const { return RuleSet(year).Bias; }
    int32_t DaylightBias(int32_t year) const { return RuleSet(year).DaylightBias; }
    const clsSystemTime& DaylightDate(int32_t year) const { return RuleSet(year).DaylightDate; }
    int32_t StandardBias(int32_t year) const { return RuleSet(year).StandardBias; }
    const clsSystemTime& StandardDate(int32_t year) const { return RuleSet(year).StandardDate; }
    // Whether the rule set of Year has daylight time at all.
    bool ObserveDST(int32_t year) const { return DaylightDate(year).wMonth != 0; }

private:
    const clsTimeZoneInformation& RuleSet(int32_t year) const;

    QString displayName_;
    QString standardName_;
    QString daylightName_;
    QString mapID_;
    int32_t index_ = 0;
    clsTimeZoneInformation tzi_;
    std::map<QString, clsTimeZoneInformation> dynamicTZI_;
    int32_t firstTZI_ = 0;
    int32_t lastTZI_ = 0;
};
