#pragma once

#include <QString>

#include <exception>
#include <utility>

// The edge between Qt's event loop and the program. Qt cannot carry an exception out of a slot
// or an event handler, so every handler that calls program code runs its body through Run: a
// failure that the body lets pass ends there, in the handler's report, and the program goes on
// with the next event. A handler the user starts (a command, a click) reports in a box
// titled "Error!" (ShowFailure), one that a timer or the mouse's moves start in the error log,
// as the tick reports.
namespace HandlerEdge {

// A failure that reached the edge, in the program's words: a ProgramError's description, an
// index out of range as the runtime's "Subscript out of range", memory that ran out as "Out of
// memory", any other exception by its own text.
QString Description(const std::exception_ptr& failure);

// The report of a handler the user started: the description in a box titled "Error!".
void ShowFailure(const QString& description);

// Runs Body; a failure it lets pass goes to Report (called with its description) once the
// body's frames have unwound, and Run returns as Body would have.
template <typename Body, typename Report>
void Run(Body&& body, Report&& report) {
    QString failure;
    try {
        std::forward<Body>(body)();
        return;
    } catch (...) {
        failure = Description(std::current_exception());
    }
    std::forward<Report>(report)(failure);
}

}  // namespace HandlerEdge
