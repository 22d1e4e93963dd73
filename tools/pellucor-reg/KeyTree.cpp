#include "KeyTree.h"

#include "platform/ProgramError.h"

namespace KeyTree {
namespace {

using platform::RegistryKey;
namespace Error = platform::RegistryError;

RegistryKey OpenForReading(const KeyName& key) {
    RegistryKey handle;
    Check(RegistryKey::Open(key.root, key.path, platform::KEY_READ, handle), key.Text());
    return handle;
}

}  // namespace

void Check(long error, const QString& what) {
    if (error == Error::Success) return;
    throw ProgramError(static_cast<int>(error), what,
                       what + QStringLiteral(": ") + platform::RegistryErrorText(error));
}

bool Exists(const KeyName& key) {
    RegistryKey handle;
    const long error = RegistryKey::Open(key.root, key.path, platform::KEY_READ, handle);
    if (error == Error::FileNotFound) return false;
    Check(error, key.Text());
    return true;
}

QStringList SubKeys(const KeyName& key) {
    const RegistryKey handle = OpenForReading(key);
    QStringList names;
    QString name;
    long error;
    for (uint32_t index = 0; (error = handle.EnumKey(index, name)) == Error::Success; ++index)
        names.append(name);
    if (error != Error::NoMoreItems) Check(error, key.Text());
    return names;
}

QList<platform::RegistryValue> Values(const KeyName& key) {
    const RegistryKey handle = OpenForReading(key);
    QList<platform::RegistryValue> values;
    platform::RegistryValue value;
    long error;
    for (uint32_t index = 0; (error = handle.EnumValue(index, value)) == Error::Success; ++index)
        values.append(value);
    if (error != Error::NoMoreItems) Check(error, key.Text());
    return values;
}

void DeleteTree(const KeyName& key) {
    if (key.path.isEmpty()) Check(Error::AccessDenied, key.Text());  // never a whole root
    for (const QString& name : SubKeys(key)) DeleteTree(key.Child(name));
    Check(platform::RegistryDeleteKey(key.root, key.path), key.Text());
}

}  // namespace KeyTree
