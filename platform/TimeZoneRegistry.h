#pragma once

#include "platform/RegistryTree.h"

#include <QString>

namespace platform {

// Where the registry serves the time-zone database, below HKEY_LOCAL_MACHINE.
inline constexpr char16_t kTimeZonesKey[] =
    u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";

// The time-zone database of the registry, served read-only from the system's tz database:
// one key per zone and link, named by its tz name ("America/New_York"), with the values
// "Display" ("(UTC-05:00) America/New_York"), "Std" and "Dlt" (the tz name, which is also
// the standard name that GetTimeZoneInformation reports) and "TZI" (the rule in force in the
// clock's year), and a subkey "Dynamic DST" with "FirstEntry" and "LastEntry" (the years
// FirstYear and LastYear) and one rule per year named by its decimal digits.
class TimeZoneRegistry : public RegistryTree {
public:
    static constexpr int FirstYear = 1970;
    static constexpr int LastYear = 2037;

    bool FindKey(const QStringList& path, QStringList& names) const override;
    QStringList SubKeys(const QStringList& path) const override;
    std::vector<RegistryValue> Values(const QStringList& path) const override;
    bool QueryValue(const QStringList& path, const QString& name,
                    RegistryValue& value) const override;
};

}  // namespace platform
