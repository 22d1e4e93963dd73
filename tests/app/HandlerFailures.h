#pragma once

#include "platform/ProgramError.h"

#include <QString>

#include <functional>
#include <stdexcept>

// A failure that a handler's body lets pass, and the words the program reports it in.
struct HandlerFailure {
    const char* name;
    std::function<void()> raise;
    const char* reported;
};

// What the program's handlers meet: the program's own error, and an index out of range that a
// standard container's at() raises.
inline const HandlerFailure kHandlerFailures[] = {
    {"a program error", [] { throw ProgramError::Overflow(QStringLiteral("clsKillAWatt")); },
     "Overflow"},
    {"an index out of range", [] { throw std::out_of_range("map::at"); }, "Subscript out of range"},
};
