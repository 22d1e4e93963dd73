#pragma once

#include "KeyName.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// The .reg text format (REGEDIT4 style): a header line, then for each key a line
// "[HKEY_CURRENT_USER\...]" followed by its values, "name"=data or @=data for the unnamed
// value, data being "text" (with \\ and \" escaped), dword:0000000a, hex:.. for REG_BINARY or
// hex(N):.. with the stored bytes of type N (text types hold UTF-16LE there). On import,
// [-KEY] deletes a key with everything below it and "name"=- deletes a value.
namespace RegFile {

// Writes the key and every key below it to out as UTF-8 text with the header "REGEDIT4",
// key by key, so that a large tree is never held whole. Throws ProgramError when a name
// cannot be written or out refuses the text; what was written by then is incomplete.
void Export(const KeyName& key, QIODevice& out);

// Applies a .reg file (UTF-8, or UTF-16 with its byte-order mark; the REGEDIT4 header or the
// "Windows Registry Editor Version 5.00" one) as one unit: every change or none. Bad input
// throws ProgramError naming the line, before anything is changed.
void Import(const QByteArray& content);

}  // namespace RegFile
