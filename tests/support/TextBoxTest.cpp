/*
 * Checks the numeric text boxes: how many decimals a value is shown with, which keys may be typed,
 * and how the finished text is read. The key filter and the reader follow the same decimal symbol
 * and the same two permissions, for a decimal and for an exponent, and the last test runs both on
 * a real QLineEdit.
 */
#include "support/NoValue.h"
#include "support/RegionalSettings.h"
#include "support/modTextBox.h"
#include "tests/fixtures/ScopedLocale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace modTextBox;

namespace {

// The filter returns the key itself to let it through and 0 to swallow it, so equality with the
// key means that it passed.
bool Passes(char key, bool allowDecimal = true, bool allowExponent = false) {
    return FilterNumericKey(static_cast<int16_t>(key), allowDecimal, allowExponent) == key;
}

// Sends one key press per character, with key code 0 and the character as its text, so a filter on
// the box has to go by the text. sendEvent delivers at once, and the box is up to date on return.
void Type(QLineEdit& box, const QString& keys) {
    for (const QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&box, &press);
    }
}

}  // namespace

TEST(DecimalsToShow, AsManyAsTheStoredDigitsNeedAndNeverFewerThanAsked) {
    const struct {
        double value;
        int32_t minimum;
        // Digits are counted after rounding to 15 significant ones. 1234.56789012345 has 4 before
        // the point, which leaves 11 decimals; 0.000123456789012345 has three zeros and then 15
        // digits, 18 in all. The minimum wins when fewer are needed, and NoValue gets the minimum.
        int32_t decimals;
    } cases[] = {
        {0.1251, 4, 4},
        {0.106, 4, 4},
        {1.5, 4, 4},
        {0, 4, 4},
        {NoValue, 4, 4},
        {0.123456, 4, 6},
        {-0.123456, 4, 6},
        {0.123456, 0, 6},
        {0.1 + 0.2, 4, 4},  // 0.30000000000000004: the store keeps 15 digits, 0.3
        {1234.56789012345, 4, 11},
        {123456789012.345, 4, 4},
        {1e-7, 4, 7},
        {0.000123456789012345, 4, 18},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalsToShow(c.value, c.minimum), c.decimals) << c.value;
}

TEST(FilterNumericKey, FollowsTheDecimalSymbol) {
    {
        ScopedLocale pin("en_US");
        for (const char key : {'-', '+', '7', '0', '9', '.', '\b'}) EXPECT_TRUE(Passes(key)) << key;
        for (const char key : {'E', 'e', ',', '\r', ' ', 'x', 'D'})
            EXPECT_FALSE(Passes(key)) << key;
        EXPECT_FALSE(Passes('.', false));
        // The exponent letters are upper-case E and D, and they pass only where an exponent is
        // allowed.
        EXPECT_TRUE(Passes('E', true, true));
        EXPECT_TRUE(Passes('D', true, true));
        EXPECT_FALSE(Passes('d', true, true));
        EXPECT_EQ(FilterNumericKey(13, true, true), 0);
    }
    ScopedLocale pin("de_DE");
    EXPECT_TRUE(Passes(','));
    EXPECT_FALSE(Passes(',', false));
    EXPECT_FALSE(Passes('.'));  // the group separator there
}

TEST(ReadNumericText, ReadsWhatTheFilterLetsThrough) {
    // The reader is as strict as the filter: "1e3" is refused because a lower-case e cannot be
    // typed. D works like E, so "+1.5D-1" is 0.15. A bare sign or symbol is no number, yet "-,5"
    // is -0.5.
    const struct {
        const char* locale;
        const char* text;
        bool allowDecimal, allowExponent;
        std::optional<double> value;
    } cases[] = {
        {"de_DE", "0,12", true, false, 0.12},
        {"de_DE", "0.12", true, false, std::nullopt},  // never 12
        {"de_DE", "1.234", true, false, std::nullopt},
        {"de_DE", "-,5", true, false, -0.5},
        {"de_DE", "3,5E2", true, true, 350},
        {"en_US", "0.12", true, false, 0.12},
        {"en_US", "0,12", true, false, std::nullopt},
        {"en_US", " 7. ", true, false, 7},
        {"en_US", "+1.5D-1", true, true, 0.15},
        {"en_US", "1.5E3", true, false, std::nullopt},  // no exponent in this box
        {"en_US", "1.5", false, false, std::nullopt},   // no decimal in this box
        {"en_US", "-42", false, false, -42},
        {"en_US", "", true, true, std::nullopt},
        {"en_US", "-", true, true, std::nullopt},
        {"en_US", ".", true, true, std::nullopt},
        {"en_US", "1e3", true, true, std::nullopt},
        {"en_US", "1E999", true, true, std::nullopt},  // overflow
    };
    for (const auto& c : cases) {
        ScopedLocale pin(c.locale);
        EXPECT_EQ(ReadNumericText(QString::fromLatin1(c.text), c.allowDecimal, c.allowExponent),
                  c.value)
            << c.locale << " \"" << c.text << "\"";
    }
}

TEST(NumericKeyFilter, TypingIntoABox) {
    ScopedLocale pin("de_DE");
    QLineEdit box;
    InstallNumericKeyFilter(&box, true, false);
    // The letter a, the point, the blank and the E are swallowed, which leaves "-0,125". The point
    // is dropped, not turned into a comma.
    Type(box, QStringLiteral("-0,1a2.5 E"));
    EXPECT_EQ(box.text(), "-0,125");
    EXPECT_EQ(ReadNumericText(box.text(), true, false), -0.125);
    // Keys that type no character keep their meaning.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(&box, &backspace);
    // The backspace carries "\b" as its text and must still reach the box, where it removes the 5.
    EXPECT_EQ(box.text(), "-0,12");
}
