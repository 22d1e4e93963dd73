#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;

// Text boxes. Numeric ones: a key filter and the reading of what it lets through. Both follow
// the user's decimal symbol, so a decimal can be typed and read back in every locale ("0,12"
// under de_DE), while a "." there is neither typed nor read as a group separator. Every box:
// the control characters it refuses.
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

// What a box holds: one line, or lines (a pasted key that comes in several).
enum class Lines { Single, Multi };

// Refuses every text typed, pasted, dropped or composed into Box that holds a control
// character (a NUL, a tab, an escape; a line break too unless the box holds lines): the store
// keeps a text only up to its first NUL, and the others have no place in a name, an address
// or a message. A text the program puts into the box is not refused, but the box then answers
// false to hasAcceptableInput().
void RefuseControlCharacters(QLineEdit* box, Lines lines);

// The decimals that show Value as the store keeps it (15 significant digits, trailing zeros
// dropped), and never fewer than Minimum: 0.1251 with 4 gives 4, 0.123456 gives 6.
int32_t DecimalsToShow(double value, int32_t minimum);

// The number the program last put into a box, kept with the text that shows it: while the box
// still holds that text the user has not changed it, and the number is taken back as it was
// given, never as its text reads back (rounded to the decimals shown, or by the reader's rule).
class ShownNumber {
public:
    // Puts Text, which shows Value, into Box.
    void Show(QLineEdit& box, double value, const QString& text);
    // The value last shown while Box holds its text still; nothing once the text was changed.
    std::optional<double> Untouched(const QLineEdit& box) const;

private:
    std::optional<double> value_;
    QString text_;
};

}  // namespace modTextBox
