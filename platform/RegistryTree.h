#pragma once

#include "platform/Registry.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// Keys that the platform serves read-only in place of the store, below one key path (the
// time-zone database is one). A key is named by the list of names below the tree's top key;
// the empty list is the top itself.
class RegistryTree {
public:
    virtual ~RegistryTree() = default;

    // The key at Path, its names matched without regard to case: true with Names set to the
    // path as the tree spells it, false when there is no such key.
    virtual bool FindKey(const QStringList& path, QStringList& names) const = 0;
    // The subkeys' names and the values of a key that FindKey named (Path as it answered).
    virtual QStringList SubKeys(const QStringList& path) const = 0;
    virtual std::vector<RegistryValue> Values(const QStringList& path) const = 0;
    // One value, its name matched without regard to case; the default looks among Values.
    virtual bool QueryValue(const QStringList& path, const QString& name,
                            RegistryValue& value) const;
};

}  // namespace platform
