#pragma once

#include <QString>

#include <optional>

// Secrets kept in the settings (passwords, API keys) are stored encrypted for the current user:
// authenticated encryption (libsodium's secretbox, a fresh random nonce every time) under a
// random key of this user. The key lives in its own file, readable by the user alone, under
// $XDG_DATA_HOME/Brackwen/Pellucor/ (never beside the settings file), so a copied settings
// file reveals nothing.
namespace platform::ProtectedData {

// The stored form of Plain: a version prefix and the nonce and ciphertext in base64. Nullopt
// when the key can neither be read nor made; the caller must then not store the value at all.
std::optional<QString> Protect(const QString& plain);

// The secret that Stored holds. A text without our prefix is the value itself: it was stored
// in plain text by an earlier version. A text with the prefix that does not decrypt under this
// user's key (the key file was lost or replaced, the text was damaged) gives nullopt: it is
// sealed, and must stay in the store as it is, so that the secret comes back with its key.
std::optional<QString> Unprotect(const QString& stored);

}  // namespace platform::ProtectedData
