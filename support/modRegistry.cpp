#include "modRegistry.h"

#include "platform/MessageBox.h"
#include "platform/ProgramError.h"
#include "platform/Registry.h"
#include "support/StoredText.h"

#include <cstring>

namespace modRegistry {
namespace {

using platform::RegistryKey;
using platform::RegistryError::Success;

// The section operations' value name: "*" stands for the unnamed value.
QString ValueName(const QString& key) {
    return key == u"*" ? QString() : key;
}

QString UpToNul(const QString& text) {
    return text.left(text.indexOf(QChar(u'\0')));
}

// Writes the text form of Value as REG_SZ into the key.
bool WriteText(RegistryKey& key, const QString& name, const QVariant& value) {
    QString text;
    try {
        text = StoredText::FormatValue(value);
    } catch (const ProgramError&) {
        return false;  // a date outside the date type's range has no text
    }
    return key.SetValue(name, platform::REG_SZ, platform::RegistryStringData(text)) == Success;
}

// The same into the key at path, created with the keys above it.
bool WriteText(uint32_t root, const QString& path, const QString& name, const QVariant& value) {
    RegistryKey key;
    if (RegistryKey::Create(root, path, platform::KEY_ALL_ACCESS, key) != Success) return false;
    return WriteText(key, name, value);
}

bool RemoveValue(uint32_t root, const QString& path, const QString& name) {
    RegistryKey key;
    if (RegistryKey::Open(root, path, platform::KEY_ALL_ACCESS, key) != Success) return false;
    return key.DeleteValue(name) == Success;
}

// Appends the key's subkey names in order; the answer that ended the listing is NoMoreItems
// at its end, anything else a failure part-way.
long AppendSubKeys(const RegistryKey& key, QStringList& keys) {
    QString name;
    uint32_t index = 0;
    long result = Success;
    while ((result = key.EnumKey(index++, name)) == Success) keys.append(UpToNul(name));
    return result;
}

// The names DeleteSection removes. A listing that fails leaves its keys in place, and the
// keys above them then cannot be deleted either (a key with subkeys stays), so the deletion
// of the section itself still tells whether everything went.
QStringList SubKeys(const QString& path) {
    QStringList keys;
    static_cast<void>(EnumRegKeys(HKEY_CURRENT_USER, path, keys));
    return keys;
}

}  // namespace

QString GetKeyPath(const QString& appName, const QString& section) {
    QString path = QStringLiteral("Software\\Brackwen\\") +
                   (appName.isEmpty() ? platform::ProgramTitle() : appName);
    if (!section.isEmpty()) path += u'\\' + section;
    return path;
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    RegistryKey handle;
    if (RegistryKey::Open(HKEY_CURRENT_USER, GetKeyPath(appName, section), platform::KEY_READ,
                          handle) != Success) {
        return defaultValue;
    }
    uint32_t type = platform::REG_NONE;
    QByteArray data;
    // Whatever the value holds is taken as text; the type only says how its bytes spell it.
    if (handle.QueryValue(ValueName(key), type, data) != Success) return defaultValue;
    const QString text = UpToNul(platform::RegistryValueText(type, data));
    return text.isEmpty() ? defaultValue : text;
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QVariant& value) {
    return WriteText(HKEY_CURRENT_USER, GetKeyPath(appName, section), ValueName(key), value);
}

bool SaveSettings(const QString& appName, const QString& section,
                  const QList<std::pair<QString, QVariant>>& values) {
    RegistryKey key;
    if (RegistryKey::Create(HKEY_CURRENT_USER, GetKeyPath(appName, section),
                            platform::KEY_ALL_ACCESS, key) != Success)
        return false;
    bool saved = true;
    for (const auto& [name, value] : values)
        saved = WriteText(key, ValueName(name), value) && saved;
    return saved;
}

bool DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    return RemoveValue(HKEY_CURRENT_USER, GetKeyPath(appName, section), ValueName(key));
}

bool DeleteSection(const QString& appName, const QString& section) {
    // Three levels below the section, each level's names collected before any is deleted.
    const auto path = [&](const QString& below) {
        return GetKeyPath(appName, section.isEmpty() ? below : section + u'\\' + below);
    };
    // The inner deletions need no look: a key that stays keeps every key above it, so the
    // section's own deletion, the answer, fails as well.
    const auto remove = [](const QString& key) {
        static_cast<void>(DeleteRegKey(HKEY_CURRENT_USER, key));
    };
    for (const QString& s1 : SubKeys(GetKeyPath(appName, section))) {
        for (const QString& s2 : SubKeys(path(s1))) {
            const QString level2 = s1 + u'\\' + s2;
            for (const QString& s3 : SubKeys(path(level2))) remove(path(level2 + u'\\' + s3));
            remove(path(level2));
        }
        remove(path(s1));
    }
    return DeleteRegKey(HKEY_CURRENT_USER, GetKeyPath(appName, section));
}

bool SectionExists(const QString& appName, const QString& section) {
    return RegKeyExists(HKEY_CURRENT_USER, GetKeyPath(appName, section));
}

void ConvertSettings(const QString& appName, bool overwrite) {
    const QString app = appName.isEmpty() ? platform::ProgramTitle() : appName;
    if (!overwrite && RegKeyExists(HKEY_CURRENT_USER, GetKeyPath(app, QString()))) return;
    const QString legacy = QString::fromUtf16(kLegacySettingsKey) + u'\\' + app;
    QStringList sections;
    if (!RegKeyExists(HKEY_CURRENT_USER, legacy) ||
        !EnumRegKeys(HKEY_CURRENT_USER, legacy, sections))
        return;
    // One unit: a copy cut short would leave the program's key in place, and no later start
    // would copy the rest. A section that cannot be read or a value that cannot be written
    // ends the copy uncommitted, and so does a failed commit: the next start tries again.
    platform::RegistryTransaction transaction;
    for (const QString& section : sections) {
        QStringList names;
        QMap<QString, QString> values;
        if (!EnumRegValues(HKEY_CURRENT_USER, legacy + u'\\' + section, names, values)) return;
        for (const QString& name : names)
            if (!SaveSetting(app, section, name, values.value(name))) return;
    }
    static_cast<void>(transaction.Commit());
}

bool RegKeyExists(uint32_t root, const QString& path) {
    RegistryKey key;
    return RegistryKey::Open(root, path, platform::KEY_READ, key) == Success;
}

bool EnumRegKeys(uint32_t root, const QString& path, QStringList& keys) {
    RegistryKey key;
    if (RegistryKey::Open(root, path, platform::KEY_READ, key) != Success) return false;
    keys.clear();
    // Any answer ends the list, its end or a failure alike: the names found so far are it.
    static_cast<void>(AppendSubKeys(key, keys));
    return !keys.isEmpty();
}

long ListRegKeys(uint32_t root, const QString& path, QStringList& keys) {
    RegistryKey key;
    const long opened = RegistryKey::Open(root, path, platform::KEY_READ, key);
    if (opened == platform::RegistryError::FileNotFound) {
        keys.clear();
        return Success;
    }
    if (opened != Success) return opened;
    QStringList names;
    const long ended = AppendSubKeys(key, names);
    if (ended != platform::RegistryError::NoMoreItems) return ended;
    keys = names;
    return Success;
}

bool EnumRegValues(uint32_t root, const QString& path, QStringList& names,
                   QMap<QString, QString>& values) {
    RegistryKey key;
    if (RegistryKey::Open(root, path, platform::KEY_READ, key) != Success) return false;
    names.clear();
    values.clear();
    platform::RegistryKeyInfo info;
    if (key.QueryInfo(info) != Success) return true;
    platform::RegistryValue value;
    for (uint32_t index = 0; key.EnumValue(index, value) == Success; ++index) {
        if (value.type != platform::REG_SZ) continue;
        const QString name = UpToNul(value.name);
        if (values.contains(name)) continue;  // a name that only differed after a NUL
        names.append(name);
        values.insert(name, UpToNul(platform::RegistryDataText(value.data)));
    }
    return true;
}

bool QueryRegValue(uint32_t root, const QString& path, const QString& name, QVariant& value) {
    RegistryKey key;
    if (RegistryKey::Open(root, path, platform::KEY_READ, key) != Success) return false;
    uint32_t type = platform::REG_NONE;
    QByteArray data;
    if (key.QueryValue(name, type, data) != Success) return false;
    switch (type) {
        case platform::REG_SZ:
        case platform::REG_MULTI_SZ: {
            QString text = platform::RegistryDataText(data);
            if (text.endsWith(QChar(u'\0'))) text.chop(1);  // inner separators stay
            value = text;
            return true;
        }
        case platform::REG_EXPAND_SZ:
            value = platform::RegistryDataText(data);
            return true;
        case platform::REG_DWORD:
        case platform::REG_DWORD_BIG_ENDIAN: {
            if (data.size() > 4) return false;  // would not fit the 32-bit integer
            // The bytes in the order stored, shorter data filled with zeros.
            uint8_t bytes[4] = {0, 0, 0, 0};
            std::memcpy(bytes, data.constData(), static_cast<size_t>(data.size()));
            value = static_cast<qint32>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                        (uint32_t{bytes[3]} << 24));
            return true;
        }
        default:
            value = data;
            return true;
    }
}

bool SetRegString(uint32_t root, const QString& path, const QString& name, const QVariant& value) {
    return WriteText(root, path, name, value);
}

bool DeleteRegValue(uint32_t root, const QString& path, const QString& name) {
    return RemoveValue(root, path, name);
}

bool DeleteRegKey(uint32_t root, const QString& path) {
    return platform::RegistryDeleteKey(root, path) == Success;
}

bool IsWindowsNT() {
    return true;
}

}  // namespace modRegistry
