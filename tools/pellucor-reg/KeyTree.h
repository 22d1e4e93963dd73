#pragma once

#include "KeyName.h"

#include "platform/Registry.h"

#include <QList>
#include <QStringList>

#include <functional>

// Reading and deleting whole keys of the store for the tool. Every failure throws a
// ProgramError whose number is the registry's error and whose description says what failed.
// Trees are walked without recursion and through open keys, so a chain thousands of keys
// deep costs no more per key than a flat one.
namespace KeyTree {

// Throws when error is not 0; what names the key or value concerned.
void Check(long error, const QString& what);

bool Exists(const KeyName& key);
platform::RegistryKey Open(const KeyName& key, uint32_t access);
// Subkey names in the store's (sorted) order.
QStringList SubKeys(const KeyName& key);
QStringList SubKeys(const platform::RegistryKey& handle, const KeyName& key);
// Values in creation order.
QList<platform::RegistryValue> Values(const KeyName& key);
QList<platform::RegistryValue> Values(const platform::RegistryKey& handle, const KeyName& key);

// Calls visit for the key and every key below it, each key before its subkeys and those in
// the store's order, with the key open for reading.
using Visitor = std::function<void(const KeyName& key, const platform::RegistryKey& handle)>;
void Walk(const KeyName& key, const Visitor& visit);

// Deletes the key with everything below it.
void DeleteTree(const KeyName& key);

}  // namespace KeyTree
