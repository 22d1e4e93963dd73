#pragma once

#include "KeyName.h"

#include "platform/Registry.h"

#include <QList>
#include <QStringList>

// Reading and deleting whole keys of the store for the tool. Every failure throws a
// ProgramError whose number is the registry's error and whose description says what failed.
namespace KeyTree {

// Throws when error is not 0; what names the key or value concerned.
void Check(long error, const QString& what);

bool Exists(const KeyName& key);
// Subkey names in the store's (sorted) order.
QStringList SubKeys(const KeyName& key);
// Values in creation order.
QList<platform::RegistryValue> Values(const KeyName& key);
// Deletes the key with everything below it.
void DeleteTree(const KeyName& key);

}  // namespace KeyTree
