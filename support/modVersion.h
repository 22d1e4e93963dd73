#pragma once

#include <QString>

#include <cstdint>

// The program's version as text, and comparing version texts of the update-information file.
// A version text has fixed positions: a digit of major version, a point, a digit of minor
// version, then optionally a release letter ("d", "a", "b", "f") and a number, the letter
// before the number ("2.0b3") or after it ("2.0.3b").
namespace modVersion {

// Chooses the form of GetVersionString's text; only the lowest 8 bits count. Start-up sets it
// to 128, which asks for no letter.
extern int32_t VersionFlags;

// Letter bits of VersionFlags (tried in this order), and the bit that puts the letter last.
inline constexpr int32_t vfDevelopment = 1;  // "d"
inline constexpr int32_t vfAlpha = 2;        // "a"
inline constexpr int32_t vfBeta = 4;         // "b"
inline constexpr int32_t vfFinal = 8;        // "f"
inline constexpr int32_t vfLetterLast = 16;

// The running program's version: "2.0" for this build under VersionFlags 128.
QString GetVersionString();
// The same for the given version numbers.
QString GetVersionString(int major, int minor, int revision);

// True when Candidate names a newer version than Current; with FinalOnly, only a version
// without a release letter can be newer. A first or third character that is no digit raises
// a type mismatch, a number beyond 16 bits an overflow.
bool IsNewerVersion(const QString& candidate, const QString& current, bool finalOnly);

}  // namespace modVersion
