/*
 * Holds one table of service addresses for the whole process, filled from BuiltIn on first use and
 * afterwards exchanged only as a whole through Replace.
 */
#include "ServiceHosts.h"

#include <utility>

namespace ServiceHosts {

namespace {

ServiceHostTable& Table() {
    static ServiceHostTable table = BuiltIn();
    return table;
}

}  // namespace

ServiceHostTable BuiltIn() {
    ServiceHostTable table;
    table.GoogleAccounts = QStringLiteral("https://www.google.com");
    table.GoogleSpreadsheets = QStringLiteral("https://spreadsheets.google.com");
    table.GooglePowerMeter = QStringLiteral("https://www.google.com");
    table.GoogleCalendar = QStringLiteral("https://www.google.com");
    table.Twitter = QStringLiteral("https://twitter.com");
    table.PachubeFeed = QStringLiteral("https://www.pachube.com/api/feeds/1234.xml");
    table.UpdateServer = QStringLiteral("https://www.brackwen.com");
    return table;
}

const ServiceHostTable& Current() {
    return Table();
}

// Assigns into the same object, so a reference kept from Current sees the new entries; pass the
// returned table back to restore the old ones.
ServiceHostTable Replace(const ServiceHostTable& table) {
    return std::exchange(Table(), table);
}

}  // namespace ServiceHosts
