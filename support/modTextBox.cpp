/*
 * Guards number entry in line edits and converts between their text and doubles. An event filter
 * drops unsuitable characters as they are typed, but it judges single keys only, so the finished
 * text still has to pass the pattern in ReadNumericText. A separate validator keeps control
 * characters out. For display, one function finds how many decimals a value needs, and ShownNumber
 * remembers the value behind a shown text so that an unedited box gives it back without rounding.
 */
#include "modTextBox.h"

#include "support/RegionalSettings.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <cmath>

namespace modTextBox {

namespace {

constexpr int16_t kBackspace = 8;
constexpr int16_t kEnter = 13;
// The significant digits of a stored number.
constexpr int kStoredDigits = 15;

class NumericKeyFilter : public QObject {
public:
    NumericKeyFilter(QObject* parent, bool allowDecimal, bool allowExponent)
        : QObject(parent), allowDecimal_(allowDecimal), allowExponent_(allowExponent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Only a single printable character without Ctrl or Meta is judged; cursor keys,
            // Backspace, Enter and shortcuts pass through to the box.
            const bool typesCharacter =
                text.size() == 1 && text.at(0).isPrint() &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
            if (typesCharacter) {
                const auto code = static_cast<int16_t>(text.at(0).unicode());
                // Returning true ends the event here, so the box never sees the key.
                if (FilterNumericKey(code, allowDecimal_, allowExponent_) == 0) return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool allowDecimal_;
    bool allowExponent_;
};

class ControlCharacterValidator : public QValidator {
public:
    ControlCharacterValidator(QObject* parent, Lines lines) : QValidator(parent), lines_(lines) {}

    // Tab counts as a control character and is refused in both modes; Multi exempts only CR and
    // LF. The answer is never Intermediate, as no later typing could mend such a text.
    State validate(QString& input, int&) const override {
        for (const QChar c : input) {
            if (c.category() != QChar::Other_Control) continue;
            if (lines_ == Lines::Multi && (c == u'\r' || c == u'\n')) continue;
            return Invalid;
        }
        return Acceptable;
    }

private:
    Lines lines_;
};

}  // namespace

// Returns the key to accept it or 0 to drop it. Position is not considered, so "1-2+" can be
// typed. Exponent letters count in upper case only.
int16_t FilterNumericKey(int16_t keyAscii, bool allowDecimal, bool allowExponent) {
    if (keyAscii == kBackspace || keyAscii == u'+' || keyAscii == u'-') return keyAscii;
    if (keyAscii == kEnter) return 0;
    const QString decimal = RegionalSettings::DecimalSymbol();
    if (decimal.size() == 1 && keyAscii == static_cast<int16_t>(decimal.at(0).unicode())) {
        return allowDecimal ? keyAscii : 0;
    }
    if (keyAscii >= u'0' && keyAscii <= u'9') return keyAscii;
    if (keyAscii == u'D' || keyAscii == u'E') return allowExponent ? keyAscii : 0;
    return 0;
}

std::optional<double> ReadNumericText(const QString& text, bool allowDecimal, bool allowExponent) {
    // Escaped because a decimal symbol such as "." would otherwise match any character in the
    // pattern.
    const QString decimal = QRegularExpression::escape(RegionalSettings::DecimalSymbol());
    const QString mantissa = allowDecimal ? QStringLiteral("(\\d+(%1\\d*)?|%1\\d+)").arg(decimal)
                                          : QStringLiteral("\\d+");
    const QString exponent = allowExponent ? QStringLiteral("([DE][+-]?\\d+)?") : QString();
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?") + mantissa + exponent));
    QString number = text.trimmed();
    if (!pattern.match(number).hasMatch()) return std::nullopt;

    // Brings the text into the C locale's form: with a decimal comma, "1,5D3" becomes "1.5E3" and
    // reads as 1500.
    number.replace(RegionalSettings::DecimalSymbol(), QStringLiteral(".")).replace(u'D', u'E');
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok) return std::nullopt;
    return value;
}

// The box is the filter's parent and deletes it. A second call adds another filter, and a key must
// then pass both.
void InstallNumericKeyFilter(QLineEdit* box, bool allowDecimal, bool allowExponent) {
    box->installEventFilter(new NumericKeyFilter(box, allowDecimal, allowExponent));
}

void RefuseControlCharacters(QLineEdit* box, Lines lines) {
    // setValidator does not take ownership, so the box is passed as parent to delete the
    // validator.
    box->setValidator(new ControlCharacterValidator(box, lines));
}

// Raises the decimals from minimum until the fixed-point text reads back as the value rounded to
// 15 significant digits. 0.1 + 0.2 with minimum 0 is stored as 0.3: "0" differs, "0.3" matches, so
// the answer is 1.
int32_t DecimalsToShow(double value, int32_t minimum) {
    // Zero and non-finite values have no usable logarithm for the bound below.
    if (!std::isfinite(value) || value == 0) return minimum;
    // QString's own number texts are the C locale's, whatever the user's or the C library's.
    const double stored = QString::number(value, 'g', kStoredDigits).toDouble();
    // The decimal at which the stored digits end; beyond it nothing is left to show.
    const auto last =
        static_cast<int32_t>(kStoredDigits - 1 - std::floor(std::log10(std::fabs(stored))));
    int32_t decimals = minimum;
    // The bound ends the loop even if no text matches; for 1234.5 it is 14 - 3 = 11.
    while (decimals < last && QString::number(value, 'f', decimals).toDouble() != stored)
        ++decimals;
    return decimals;
}

// The text is set before the new pair is stored, so a handler run by the box's change signal still
// finds the previous pair.
void ShownNumber::Show(QLineEdit& box, double value, const QString& text) {
    box.setText(text);
    value_ = value;
    text_ = text;
}

// Compares texts, not edits: a box changed and then typed back to the same text still gives the
// full value, say 3.14159 behind "3.14".
std::optional<double> ShownNumber::Untouched(const QLineEdit& box) const {
    return box.text() == text_ ? value_ : std::nullopt;
}

}  // namespace modTextBox
