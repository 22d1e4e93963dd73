/*
 * Converts value types and stored bytes to the text a person reads, and command arguments back to
 * types and bytes. Both directions share the type table, the separator for string lists and a pair
 * of DWORD helpers that mirror each other. The type decides the form: numbers, strings, lists of
 * strings, and hex digits for everything else. Input that does not fit its type throws through
 * Fail.
 */
#include "ValueData.h"

#include "platform/ProgramError.h"
#include "platform/Registry.h"

#include <QRegularExpression>
#include <QStringList>

namespace ValueData {
namespace {

struct TypeEntry {
    uint32_t type;
    const char* name;
};
// TypeName and ParseTypeName both search this table. A new type also needs a place in the message
// of ParseTypeName, and a case in FromArgument unless hex digits suit it.
constexpr TypeEntry kTypes[] = {
    {platform::REG_NONE, "REG_NONE"},
    {platform::REG_SZ, "REG_SZ"},
    {platform::REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {platform::REG_BINARY, "REG_BINARY"},
    {platform::REG_DWORD, "REG_DWORD"},
    {platform::REG_DWORD_BIG_ENDIAN, "REG_DWORD_BIG_ENDIAN"},
    {platform::REG_MULTI_SZ, "REG_MULTI_SZ"},
};

// These are two visible characters, a backslash and a zero, not a NUL.
const QString kMultiSeparator = QStringLiteral("\\0");

[[noreturn]] void Fail(const QString& message) {
    throw ProgramError(platform::RegistryError::InvalidParameter, QStringLiteral("pellucor-reg"),
                       message);
}

// The caller must make sure that data holds four bytes. The bytes 0A 00 00 00 give 10, or
// 0x0A000000 when bigEndian is set.
uint32_t DwordOf(const QByteArray& data, bool bigEndian) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(data[bigEndian ? i : 3 - i]);
        value = (value << 8) | byte;
    }
    return value;
}

QByteArray DwordData(uint32_t value, bool bigEndian) {
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[bigEndian ? 3 - i : i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return data;
}

}  // namespace

QString TypeName(uint32_t type) {
    for (const TypeEntry& entry : kTypes) {
        if (entry.type == type) return QLatin1String(entry.name);
    }
    // A type outside the table is shown by its number, 11 as REG_0xb; ParseTypeName does not take
    // this form back.
    return QStringLiteral("REG_0x%1").arg(type, 0, 16);
}

uint32_t ParseTypeName(const QString& name) {
    for (const TypeEntry& entry : kTypes) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return entry.type;
    }
    Fail(QStringLiteral(
             "Unknown value type \"%1\": use REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, "
             "REG_DWORD_BIG_ENDIAN, REG_BINARY or REG_NONE.")
             .arg(name));
}

QString DisplayText(uint32_t type, const QByteArray& data) {
    const bool dword = type == platform::REG_DWORD || type == platform::REG_DWORD_BIG_ENDIAN;
    // A DWORD of another length has no number to show and falls through to the hex digits at the
    // end.
    if (dword && data.size() == 4) {
        return QStringLiteral("0x%1").arg(DwordOf(data, type == platform::REG_DWORD_BIG_ENDIAN), 0,
                                          16);
    }
    if (type == platform::REG_SZ || type == platform::REG_EXPAND_SZ ||
        type == platform::REG_MULTI_SZ) {
        QStringList parts = platform::RegistryDataText(data).split(QChar(u'\0'));
        // Drop what the terminators leave: one empty part per terminating NUL.
        while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
        return parts.join(kMultiSeparator);
    }
    return QString::fromLatin1(data.toHex().toUpper());
}

QByteArray FromArgument(uint32_t type, const QString& text) {
    switch (type) {
        case platform::REG_SZ:
        case platform::REG_EXPAND_SZ:
            return platform::RegistryStringData(text);
        case platform::REG_MULTI_SZ: {
            QByteArray data;
            // Empty text means a list without strings. Splitting it would give one empty part, and
            // so a list with one empty string.
            if (!text.isEmpty()) {
                for (const QString& part : text.split(kMultiSeparator))
                    data += platform::RegistryStringData(part);
            }
            // Each string brings its own terminator, and these two zero bytes are the UTF-16 NUL
            // that closes the list.
            return data + QByteArray(2, '\0');
        }
        case platform::REG_DWORD:
        case platform::REG_DWORD_BIG_ENDIAN: {
            bool ok = false;
            const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
            // The number is read in 64 bits, so 4294967296 still converts and is then refused by
            // the range check. Without 0x the base is always 10, so 010 means ten.
            const qulonglong value =
                hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
            if (!ok || value > 0xFFFFFFFFull) {
                Fail(QStringLiteral("Invalid DWORD \"%1\": give a number from 0 to 4294967295, "
                                    "decimal or 0x....")
                         .arg(text));
            }
            return DwordData(static_cast<uint32_t>(value), type == platform::REG_DWORD_BIG_ENDIAN);
        }
        // REG_BINARY, REG_NONE and types outside the table take raw bytes as hex digits; empty
        // text gives empty data.
        default: {
            static const QRegularExpression pairs(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
            // The check has to come first, because fromHex skips characters that are not hex
            // digits instead of reporting them.
            if (!pairs.match(text).hasMatch()) {
                Fail(QStringLiteral("Invalid binary data \"%1\": give pairs of hexadecimal digits.")
                         .arg(text));
            }
            return QByteArray::fromHex(text.toLatin1());
        }
    }
}

}  // namespace ValueData
