/*
 * Lists, walks and deletes keys through open handles. Error numbers go through Check, which throws
 * with the key's full name, but the expected ones are sorted out first: FileNotFound in Exists and
 * NoMoreItems at the end of a listing. Walk goes from the top down with a stack of opened keys
 * still to visit, and DeleteTree works from the bottom up along a chain of open keys.
 */
#include "KeyTree.h"

#include "platform/ProgramError.h"

#include <vector>

namespace KeyTree {
using platform::RegistryKey;
namespace Error = platform::RegistryError;

void Check(long error, const QString& what) {
    if (error == Error::Success) return;
    throw ProgramError(static_cast<int>(error), what,
                       what + QStringLiteral(": ") + platform::RegistryErrorText(error));
}

// Only FileNotFound means absent. Another error, such as refused access, throws, so that a caller
// doesn't take an unreadable key for a missing one.
bool Exists(const KeyName& key) {
    RegistryKey handle;
    const long error = RegistryKey::Open(key.root, key.path, platform::KEY_READ, handle);
    if (error == Error::FileNotFound) return false;
    Check(error, key.Text());
    return true;
}

RegistryKey Open(const KeyName& key, uint32_t access) {
    RegistryKey handle;
    Check(RegistryKey::Open(key.root, key.path, access, handle), key.Text());
    return handle;
}

QStringList SubKeys(const KeyName& key) {
    return SubKeys(Open(key, platform::KEY_READ), key);
}

QStringList SubKeys(const RegistryKey& handle, const KeyName& key) {
    QStringList names;
    QString name;
    long error;
    for (uint32_t index = 0; (error = handle.EnumKey(index, name)) == Error::Success; ++index)
        names.append(name);
    // NoMoreItems is how a complete listing ends; another error throws, so a partial list is never
    // returned.
    if (error != Error::NoMoreItems) Check(error, key.Text());
    return names;
}

QList<platform::RegistryValue> Values(const KeyName& key) {
    return Values(Open(key, platform::KEY_READ), key);
}

QList<platform::RegistryValue> Values(const RegistryKey& handle, const KeyName& key) {
    QList<platform::RegistryValue> values;
    platform::RegistryValue value;
    long error;
    for (uint32_t index = 0; (error = handle.EnumValue(index, value)) == Error::Success; ++index)
        values.append(value);
    if (error != Error::NoMoreItems) Check(error, key.Text());
    return values;
}

void Walk(const KeyName& key, const Visitor& visit) {
    struct Pending {
        KeyName key;
        RegistryKey handle;
    };
    // Subkeys are stacked last first, so that the first comes off next.
    std::vector<Pending> pending{{key, Open(key, platform::KEY_READ)}};
    while (!pending.empty()) {
        // The entry is moved out before it is popped, because the pushes below reuse or reallocate
        // its place in the vector.
        const Pending next = std::move(pending.back());
        pending.pop_back();
        visit(next.key, next.handle);
        const QStringList names = SubKeys(next.handle, next.key);
        // With subkeys A and B, B is pushed first and A on top of it. A comes off next and its own
        // subkeys land above B, so all of A's tree is visited before B.
        for (auto name = names.crbegin(); name != names.crend(); ++name) {
            Pending child{next.key.Child(*name), {}};
            Check(next.handle.OpenSubKey(*name, platform::KEY_READ, child.handle),
                  child.key.Text());
            pending.push_back(std::move(child));
        }
    }
}

// Nothing is undone here on failure: an error part way throws with the deeper keys already
// deleted. A caller that needs all or nothing must wrap the call in a transaction, as
// RegFile::Import does.
void DeleteTree(const KeyName& key) {
    if (key.path.isEmpty()) Check(Error::AccessDenied, key.Text());  // never a whole root
    // The open keys from the one to delete down to the one being emptied, each with its name
    // below the previous one; a key is deleted once it has no subkey left.
    struct Level {
        RegistryKey handle;
        QString name;
    };
    std::vector<Level> levels{{Open(key, platform::KEY_ALL_ACCESS), QString()}};
    // The full name of a level, built only for a message.
    const auto where = [&](size_t depth) {
        KeyName name = key;
        for (size_t i = 1; i <= depth; ++i) name = name.Child(levels[i].name);
        return name.Text();
    };
    // For a key K that holds A\B, the loop opens A and then B, finds B empty and deletes it
    // through A, then deletes A through K. It asks for index 0 each time, because the subkey found
    // there before is gone by then.
    for (;;) {
        const size_t depth = levels.size() - 1;
        Level below;
        long error = levels.back().handle.EnumKey(0, below.name);
        if (error == Error::Success) {
            error =
                levels.back().handle.OpenSubKey(below.name, platform::KEY_ALL_ACCESS, below.handle);
            // The subkey is not in levels yet, so its name is added by hand. Testing error first
            // spares building the full name for each key that opens without trouble.
            if (error) Check(error, where(depth) + u'\\' + below.name);
            levels.push_back(std::move(below));
            continue;
        }
        if (error != Error::NoMoreItems) Check(error, where(depth));
        // The top key has no open parent in the chain, so it is deleted by its path after the
        // loop.
        if (depth == 0) break;
        error = levels[depth - 1].handle.DeleteSubKey(levels.back().name);
        if (error) Check(error, where(depth));
        levels.pop_back();
    }
    Check(platform::RegistryDeleteKey(key.root, key.path), key.Text());
}

}  // namespace KeyTree
