#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;

// Numeric text boxes: a key filter and the reading of what it lets through. Both follow the
// user's decimal symbol, so a decimal can be typed and read back in every locale ("0,12"
// under de_DE), while a "." there is neither typed nor read as a group separator.
namespace modTextBox {

// KeyAscii to let the key through, 0 to swallow it: Backspace, "+", "-" and the digits pass,
// Enter is swallowed, the locale's decimal symbol passes when AllowDecimal, capital "D" and
// "E" when AllowExponent; every other key is swallowed.
int16_t FilterNumericKey(int16_t keyAscii, bool allowDecimal, bool allowExponent);

// The number in Text (blanks around it ignored) when it is written with what the filter lets
// through: a sign, digits, the locale's decimal symbol, an exponent after "D" or "E".
// Nothing for an empty text, a group separator, a "." under a comma locale, or an overflow.
std::optional<double> ReadNumericText(const QString& text, bool allowDecimal, bool allowExponent);

// Applies FilterNumericKey to every character typed into Box. Keys that type no character
// (arrows, Delete, Enter, shortcuts such as paste) keep their usual meaning.
void InstallNumericKeyFilter(QLineEdit* box, bool allowDecimal, bool allowExponent);

}  // namespace modTextBox
