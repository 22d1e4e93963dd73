#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Value types and data as the tool's command line shows and takes them.
namespace ValueData {

// "REG_SZ", "REG_DWORD", ...; another type as its number, "REG_0x8".
QString TypeName(uint32_t type);
// The inverse for the types the tool can write (case-insensitive); throws ProgramError.
uint32_t ParseTypeName(const QString& name);

// Texts without their terminating NUL, REG_MULTI_SZ parts joined by "\0", DWORDs as 0x...,
// anything else as hexadecimal digits.
QString DisplayText(uint32_t type, const QByteArray& data);

// The data of /d for a type: texts as given (REG_MULTI_SZ parts separated by "\0"), DWORDs
// decimal or 0x..., REG_BINARY and REG_NONE as hexadecimal digits. Throws ProgramError.
QByteArray FromArgument(uint32_t type, const QString& text);

}  // namespace ValueData
