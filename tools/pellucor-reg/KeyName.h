#pragma once

#include <QString>

#include <cstdint>

// Full key names as the tool and .reg files write them: a root (HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE, or their short forms HKCU and HKLM, in any case) and a path below it.
struct KeyName {
    uint32_t root = 0;
    QString path;

    // Throws ProgramError with a message for an unknown root or an empty name in the path.
    static KeyName Parse(const QString& text);

    // "HKEY_CURRENT_USER\Software\..." (the root alone for the empty path).
    QString Text() const;
    KeyName Child(const QString& name) const;
};

// A name as messages show it: a NUL, which would end the printed text, as "\0".
QString Shown(const QString& name);
