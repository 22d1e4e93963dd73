#pragma once

#include "meters/clsKillAWatt.h"

#include <QString>

#include <memory>
#include <vector>

// "XBEE" followed by the meter's address in decimal: XBEE5, XBEE-2.
QString KillAWattKey(const clsKillAWatt& meter);

// The meters in tab order, each under a key that no other meter has. Positions are 1-based,
// as the tabs count them (tab 0 is the Total's). Meters are shared: a caller that holds one
// keeps it alive even when it is removed meanwhile.
class KillAWattCollection {
public:
    using Meter = std::shared_ptr<clsKillAWatt>;

    int Count() const { return static_cast<int>(items_.size()); }
    // Out of range is the runtime's "Subscript out of range".
    const Meter& Item(int position) const;
    bool Contains(const QString& key) const;
    // Appends the meter; a key already present fails with the collection's error 457.
    void Add(Meter meter, const QString& key);
    void Remove(int position);
    // Gives the meter at a position a new key, refused (457) when another meter has it.
    void ReKey(int position, const QString& key);
    // A copy of the meters, for loops that may run while the collection changes.
    std::vector<Meter> Items() const;

private:
    struct Entry {
        QString key;
        Meter meter;
    };
    void CheckPosition(int position) const;
    std::vector<Entry> items_;
};

namespace CollectionError {
inline constexpr int KeyAlreadyAssociated = 457;
}
