#pragma once

#include <QString>

// Where the online services and the maker's server are reached: one table for the whole
// program, each entry a scheme, a host and, where needed, a port ("https://www.google.com").
// The services add their own paths. Every service whose requests carry a password, a token or
// a key is reached over https. Tests point the table at a server of their own.
struct ServiceHostTable {
    QString GoogleAccounts;      // the account login, https
    QString GoogleSpreadsheets;  // the spreadsheet feeds, https
    QString GooglePowerMeter;    // the measurement feeds, https
    QString GoogleCalendar;      // the calendar feeds, https
    QString Twitter;             // the status updates, https
    QString PachubeFeed;         // the example feed a first start offers (a whole address), https
    QString UpdateServer;        // the maker's web site: update information, help, home page

    bool operator==(const ServiceHostTable&) const = default;
};

namespace ServiceHosts {

// The hosts of this build.
ServiceHostTable BuiltIn();

// The table in force: the built-in one unless Replace put another in its place.
const ServiceHostTable& Current();

// Puts Table in force and returns the one it replaces.
ServiceHostTable Replace(const ServiceHostTable& table);

}  // namespace ServiceHosts
