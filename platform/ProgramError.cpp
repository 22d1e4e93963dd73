/*
 * Builds the program's exceptions. Each factory pairs a constant from ErrorNumber with its fixed
 * text and takes just the source from the caller; it returns the error, and throwing it is left to
 * the caller.
 */
#include "ProgramError.h"

#include <utility>

// what_ is made from the member description_, since the parameter has already been moved from.
// This relies on description_ being declared before what_, because members are initialized in
// declaration order.
ProgramError::ProgramError(int number, QString source, QString description)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)),
      what_(description_.toStdString()) {}

ProgramError ProgramError::InvalidProcedureCall(const QString& source) {
    return {ErrorNumber::InvalidProcedureCall, source,
            QStringLiteral("Invalid procedure call or argument")};
}

ProgramError ProgramError::Overflow(const QString& source) {
    return {ErrorNumber::Overflow, source, QStringLiteral("Overflow")};
}

ProgramError ProgramError::SubscriptOutOfRange(const QString& source) {
    return {ErrorNumber::SubscriptOutOfRange, source, QStringLiteral("Subscript out of range")};
}

ProgramError ProgramError::TypeMismatch(const QString& source) {
    return {ErrorNumber::TypeMismatch, source, QStringLiteral("Type mismatch")};
}

ProgramError ProgramError::ElementNotFound(const QString& source) {
    return {ErrorNumber::ElementNotFound, source, QStringLiteral("Element not found")};
}

ProgramError ProgramError::KeyNotUnique(const QString& source) {
    return {ErrorNumber::KeyNotUnique, source, QStringLiteral("Key is not unique in collection")};
}
