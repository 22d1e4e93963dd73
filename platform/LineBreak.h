#pragma once

#include <QLatin1String>

namespace platform {

// The line break of the program's messages, logs, files and requests: carriage return and
// line feed, as the classic runtime writes it.
inline constexpr QLatin1String kCrLf("\r\n");

}  // namespace platform
