#pragma once

#include <QString>

#include <exception>
#include <string>

// The one exception type of the program: a raised error with a number, a source and a
// description, as the classic runtime's Err object carries them. Platform failures use the
// same type with a text a user would understand.
class ProgramError : public std::exception {
public:
    ProgramError(int number, QString source, QString description);

    int Number() const { return number_; }
    const QString& Source() const { return source_; }
    const QString& Description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // The runtime's own errors, with their classic numbers and texts.
    static ProgramError InvalidProcedureCall(const QString& source);
    static ProgramError Overflow(const QString& source);
    static ProgramError SubscriptOutOfRange(const QString& source);
    static ProgramError TypeMismatch(const QString& source);
    // The errors of a keyed list: a key not present, a key added twice.
    static ProgramError ElementNotFound(const QString& source);
    static ProgramError KeyNotUnique(const QString& source);

private:
    int number_;
    QString source_;
    QString description_;
    std::string what_;
};

namespace ErrorNumber {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int ObjectNotSet = 91;
inline constexpr int ElementNotFound = 35601;
inline constexpr int KeyNotUnique = 35602;
}  // namespace ErrorNumber
