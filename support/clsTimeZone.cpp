/*
 * Files per-year rules under the year's decimal text and finds the set that answers for a given
 * year.
 */
#include "clsTimeZone.h"

#include "platform/ProgramError.h"

#include <algorithm>

clsTimeZoneInformation& clsTimeZone::AddDynamicTZI(int32_t year) {
    const auto [entry, added] = dynamicTZI_.try_emplace(QString::number(year));
    if (!added) throw ProgramError::KeyNotUnique(QStringLiteral("clsTimeZone"));
    // std::map never moves its nodes, so this reference stays valid while further years are added.
    return entry->second;
}

const clsTimeZoneInformation& clsTimeZone::RuleSet(int32_t year) const {
    if (dynamicTZI_.empty() || year == 0) return tzi_;
    const int32_t clamped = std::max(firstTZI_, std::min(year, lastTZI_));
    const auto found = dynamicTZI_.find(QString::number(clamped));
    return found == dynamicTZI_.end() ? tzi_ : found->second;
}
