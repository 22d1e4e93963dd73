/*
 * Translates between the written name of a key and the pair of root handle and path that the
 * registry calls take. Parse accepts both spellings of a root and refuses a path with empty names
 * or a NUL, while Text gives back the long spelling. Child extends a path by one name without
 * checking it, so it relies on names that are already valid.
 */
#include "KeyName.h"

#include "platform/ProgramError.h"
#include "platform/Registry.h"

#include <QStringList>

namespace {

struct Root {
    const char* name;
    const char* shortName;
    uint32_t handle;
};
constexpr Root kRoots[] = {
    {"HKEY_CURRENT_USER", "HKCU", platform::HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", platform::HKEY_LOCAL_MACHINE},
};

}  // namespace

// The part before the first backslash must equal a root name as a whole, so HKCUX matches none and
// ends at the throw below the loop.
KeyName KeyName::Parse(const QString& text) {
    const qsizetype separator = text.indexOf(u'\\');
    const QString rootText = separator < 0 ? text : text.left(separator);
    for (const Root& root : kRoots) {
        if (rootText.compare(QLatin1String(root.name), Qt::CaseInsensitive) != 0 &&
            rootText.compare(QLatin1String(root.shortName), Qt::CaseInsensitive) != 0) {
            continue;
        }
        // Without a backslash the path is empty, which stands for the root itself.
        KeyName key{root.handle, separator < 0 ? QString() : text.mid(separator + 1)};
        if (key.path.endsWith(u'\\')) key.path.chop(1);
        if (key.path.startsWith(u'\\') || key.path.endsWith(u'\\') ||
            key.path.contains(QLatin1String("\\\\"))) {
            throw ProgramError(
                platform::RegistryError::BadPathname, QStringLiteral("pellucor-reg"),
                QStringLiteral("Invalid key name \"%1\": empty name between backslashes.")
                    .arg(text));
        }
        // The store makes no key of such a name: no later command could name it.
        if (key.path.contains(QChar(u'\0'))) {
            throw ProgramError(platform::RegistryError::InvalidParameter,
                               QStringLiteral("pellucor-reg"),
                               QStringLiteral("Invalid key name \"%1\": it holds a NUL character.")
                                   .arg(Shown(text)));
        }
        return key;
    }
    throw ProgramError(
        platform::RegistryError::InvalidHandle, QStringLiteral("pellucor-reg"),
        QStringLiteral("Invalid key name \"%1\": it must start with HKEY_CURRENT_USER (HKCU) "
                       "or HKEY_LOCAL_MACHINE (HKLM).")
            .arg(text));
}

QString KeyName::Text() const {
    QString text;
    for (const Root& candidate : kRoots) {
        if (candidate.handle == root) text = QLatin1String(candidate.name);
    }
    return path.isEmpty() ? text : text + u'\\' + path;
}

// Below a root the name becomes the path alone, since a leading backslash would make an empty
// first name.
KeyName KeyName::Child(const QString& name) const {
    return KeyName{root, path.isEmpty() ? name : path + u'\\' + name};
}

// The replacement works on a copy, so the caller's name keeps its NUL.
QString Shown(const QString& name) {
    return QString(name).replace(QChar(u'\0'), QLatin1String("\\0"));
}
