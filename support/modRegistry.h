#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <utility>

// The settings store: every setting, meter and window position lives in the registry as
// REG_SZ text below the current user's key "Software\Brackwen\" + the application name,
// one key per section. Each operation opens what it needs and closes it again; failures are
// reported by the result (false, the caller's default, out-arguments left as they were),
// never by a message or an exception. Values are written in the stored text forms of
// StoredText, which the callers read back.
namespace modRegistry {

inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001;
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002;

// The key below HKEY_CURRENT_USER\Software that a legacy runtime kept its per-application
// settings in (application, then sections, then text values). Nothing on this platform
// writes there, so ConvertSettings normally finds nothing.
inline constexpr char16_t kLegacySettingsKey[] = u"Software\\Legacy Program Settings";

// "Software\Brackwen\" + AppName (the program's title when empty) + "\" + Section when
// Section is not empty.
QString GetKeyPath(const QString& appName, const QString& section);

// The text of value Key ("*": the unnamed value) up to its first NUL; Default when the
// section or the value is missing or the text is empty. A value of another type than text is
// read through its bytes as text (platform::RegistryValueText).
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue);
// Writes the text form of Value as REG_SZ, creating the section and every key above it.
[[nodiscard]] bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                               const QVariant& value);
// Writes each (Key, Value) of Values as SaveSetting does, all into the one section, which is
// looked up (or created) once for all of them. A value that cannot be written does not stop
// the others; true when every one was written.
[[nodiscard]] bool SaveSettings(const QString& appName, const QString& section,
                                const QList<std::pair<QString, QVariant>>& values);
[[nodiscard]] bool DeleteSetting(const QString& appName, const QString& section,
                                 const QString& key);
// Removes the section with its values and up to three levels of subkeys; true when the
// section's own key was deleted.
[[nodiscard]] bool DeleteSection(const QString& appName, const QString& section);
[[nodiscard]] bool SectionExists(const QString& appName, const QString& section);
// Copies the sections of the legacy settings area into the program's key, once: only while
// the program's key does not exist yet (or always, with Overwrite). A copy that cannot be
// made whole leaves nothing behind, so the next start tries again.
void ConvertSettings(const QString& appName, bool overwrite);

[[nodiscard]] bool RegKeyExists(uint32_t root, const QString& path);
// The subkeys in sorted order; true when there was at least one. Keys is left as it was when
// the key cannot be opened. A key that is missing, one without subkeys and a store that fails
// all answer false: ListRegKeys tells them apart.
[[nodiscard]] bool EnumRegKeys(uint32_t root, const QString& path, QStringList& keys);
// The subkeys in sorted order, for a caller that must know the list is whole: 0 (Success) with
// the names, none for a key that is missing or has no subkeys; otherwise the store's error
// (platform::RegistryError), and Keys is left as it was.
[[nodiscard]] long ListRegKeys(uint32_t root, const QString& path, QStringList& keys);
// The REG_SZ values in creation order: their names in Names and their texts in Values keyed
// by those names. True when the key could be opened.
[[nodiscard]] bool EnumRegValues(uint32_t root, const QString& path, QStringList& names,
                                 QMap<QString, QString>& values);
// REG_SZ and REG_MULTI_SZ as text without the terminating NUL, REG_EXPAND_SZ as text with
// it, REG_DWORD and REG_DWORD_BIG_ENDIAN as qint32 of the bytes as stored, anything else as
// QByteArray. Value is unchanged when the value cannot be read.
[[nodiscard]] bool QueryRegValue(uint32_t root, const QString& path, const QString& name,
                                 QVariant& value);
[[nodiscard]] bool SetRegString(uint32_t root, const QString& path, const QString& name,
                                const QVariant& value);
[[nodiscard]] bool DeleteRegValue(uint32_t root, const QString& path, const QString& name);
// Deletes a key that has no subkeys.
[[nodiscard]] bool DeleteRegKey(uint32_t root, const QString& path);
[[nodiscard]] bool IsWindowsNT();

}  // namespace modRegistry
