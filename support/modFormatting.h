#pragma once

#include "support/NoValue.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// The texts of every number, amount of money, percentage and date that the program shows,
// logs or posts, in the user's regional settings. On top of the locale's own forms they add a
// no-value check (the caller's marker becomes the caller's placeholder text) and, for numbers,
// automatic decimals chosen from the value's order of magnitude.
//
// Values are taken as the callers hold them: a number of any width, a date (a day count in a
// double, or a QDate/QDateTime), or a text. A text that is no number (no date) is a type
// mismatch, raised as a ProgramError.
namespace modFormatting {

// Yes, no, or whatever the user's regional settings say; the classic numbers.
enum class TriState : int32_t { False = 0, True = -1, UseDefault = -2 };

// Digits -1 picks the decimals from the magnitude of the value.
inline constexpr int32_t AutoDigits = -1;

QString FormatNumberAuto(const QVariant& value, int32_t digits = AutoDigits,
                         TriState leading = TriState::UseDefault,
                         TriState parens = TriState::UseDefault,
                         TriState group = TriState::UseDefault, double missingValue = NoValue,
                         const QString& noValueText = QString());
// The same number with the same automatic decimals in the form programs read whatever the
// user's regional settings: "." as the decimal symbol, "-" before a negative value, no grouping
// ("1500.0", "-0.0333"), for files that other programs read.
QString FormatNumberAutoInvariant(double value, double missingValue = NoValue,
                                  const QString& noValueText = QString());
QString FormatCurrencyAuto(const QVariant& value, int32_t digits = AutoDigits,
                           TriState leading = TriState::UseDefault,
                           TriState parens = TriState::UseDefault,
                           TriState group = TriState::UseDefault, double missingValue = NoValue,
                           const QString& noValueText = QString());
// Value 0.5 is fifty per cent.
QString FormatPercentAuto(const QVariant& value, int32_t digits = AutoDigits,
                          TriState leading = TriState::UseDefault,
                          TriState parens = TriState::UseDefault,
                          TriState group = TriState::UseDefault, double missingValue = NoValue,
                          const QString& noValueText = QString());

enum NamedFormat : int32_t {
    DateAndTime = 0,  // short date, a blank, long time: every timestamp of the program
    LongDate = 1,
    ShortDate = 2,
    LongTime = 3,
    ShortTime = 4,
};

QString FormatDateTimeText(double d, int32_t namedFormat = DateAndTime, double missingValue = 0,
                           const QString& noValueText = QString());

// With UseDayWords and a Format of exactly "ddd" or "dddd", today's and yesterday's midnight
// become "Today" and "Yesterday"; any other time of day keeps its weekday name.
QString FormatDateRelative(double d, const QString& format, double missingValue = 0,
                           const QString& noValueText = QString(), bool useDayWords = false);

// Without a MissingValue the marker follows the type of Value: 1E+308 for a floating-point
// number, the date 0 for a date, none for anything else.
QString FormatEx(const QVariant& value, const QString& format,
                 const std::optional<QVariant>& missingValue = std::nullopt,
                 const QString& noValueText = QString());

}  // namespace modFormatting
