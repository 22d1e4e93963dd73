#include "RegionalSettings.h"

#include <QRegularExpression>

#include <cmath>

namespace RegionalSettings {

namespace {

QLocale NumberLocale(bool group) {
    QLocale locale = Locale();
    if (group) {
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    } else {
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    }
    return locale;
}

}  // namespace

QLocale Locale() {
    // The C and POSIX locales (a minimal system, a service) have no currency or date forms of
    // their own: the program then writes as in the United States.
    const QLocale locale;
    if (locale.language() == QLocale::C) return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString DecimalSymbol() {
    return Locale().decimalPoint();
}

QString GroupSymbol() {
    return Locale().groupSeparator();
}

bool GroupsDigits() {
    return !(Locale().numberOptions() & QLocale::OmitGroupSeparator);
}

bool LeadingZero() {
    return true;
}

// QLocale has no default count of decimals; both classic regional settings we follow use 2.
int NumberDecimals() {
    return 2;
}

int CurrencyDecimals() {
    // QLocale keeps the currency's decimals to itself; its text of a whole amount shows them.
    const QString one = Locale().toCurrencyString(1.0);
    const qsizetype point = one.indexOf(DecimalSymbol());
    if (point < 0) return 0;
    int digits = 0;
    for (qsizetype i = point + DecimalSymbol().size(); i < one.size() && one.at(i).isDigit(); ++i) {
        ++digits;
    }
    return digits;
}

QString NumberText(double value, int decimals, bool group) {
    return NumberLocale(group).toString(value, 'f', decimals);
}

QString CurrencyText(double value, int decimals, bool group) {
    const QLocale locale = NumberLocale(group);
    return locale.toCurrencyString(value, locale.currencySymbol(), decimals);
}

std::optional<double> ReadNumberText(const QString& text, NonFinite nonFinite) {
    bool ok = false;
    const double value = Locale().toDouble(text.trimmed(), &ok);
    if (std::isfinite(value)) return ok ? std::optional(value) : std::nullopt;
    // QLocale reads "inf" and "nan", and fails a number too large with an infinity.
    if (nonFinite == NonFinite::Refused || (!ok && !std::isinf(value))) return std::nullopt;
    return value;
}

std::optional<double> ReadCurrencyText(const QString& text, NonFinite nonFinite) {
    QString number = text;
    number.remove(Locale().currencySymbol());
    // The currency forms put (no-break) blanks between symbol and number, and some locales
    // group digits with them.
    number.removeIf([](QChar c) { return c.isSpace(); });
    bool negative = false;
    if (number.size() >= 2 && number.front() == u'(' && number.back() == u')') {
        negative = true;
        number = number.mid(1, number.size() - 2);
    }
    const std::optional<double> value = ReadNumberText(number, nonFinite);
    if (!value || (negative && *value < 0)) return std::nullopt;
    return negative ? -*value : *value;
}

QString NegativeSign() {
    return Locale().negativeSign();
}

QString PercentSign() {
    return Locale().percent();
}

QString ShortDateFormat() {
    QString format = Locale().dateFormat(QLocale::ShortFormat);
    // Qt's short forms carry two-digit years; the classic short date has four.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString LongDateFormat() {
    return Locale().dateFormat(QLocale::LongFormat);
}

QString LongTimeFormat() {
    QString format = Locale().timeFormat(QLocale::LongFormat);
    // Qt's long time ends with the time zone ("t"), which the classic long time has not.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    format.remove(zone);
    return format.trimmed();
}

QString ShortTimeFormat() {
    return Locale().timeFormat(QLocale::ShortFormat);
}

QString TimeSeparator() {
    static const QRegularExpression separator(QStringLiteral("[hH]+([^hHmM]+)[mM]"));
    const QRegularExpressionMatch match = separator.match(LongTimeFormat());
    return match.hasMatch() ? match.captured(1) : QStringLiteral(":");
}

QString AMDesignator() {
    return Locale().amText();
}

QString PMDesignator() {
    return Locale().pmText();
}

QString DayName(int weekday, bool abbreviate) {
    // QLocale counts from Monday = 1 to Sunday = 7.
    const int qtDay = weekday == 1 ? 7 : weekday - 1;
    return Locale().dayName(qtDay, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString MonthName(int month, bool abbreviate) {
    return Locale().monthName(month, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
}

}  // namespace RegionalSettings
