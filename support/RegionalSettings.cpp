#include "RegionalSettings.h"

#include <QRegularExpression>

namespace RegionalSettings {

QLocale Locale() { return QLocale(); }

QString DecimalSymbol() { return Locale().decimalPoint(); }

QString GroupSymbol() { return Locale().groupSeparator(); }

QString ShortDateFormat() {
    QString format = Locale().dateFormat(QLocale::ShortFormat);
    // Qt's short forms carry two-digit years; the classic short date has four.
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString LongTimeFormat() {
    QString format = Locale().timeFormat(QLocale::LongFormat);
    // Qt's long time ends with the time zone ("t"), which the classic long time has not.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    format.remove(zone);
    return format.trimmed();
}

ScopedLocale::ScopedLocale(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }

ScopedLocale::~ScopedLocale() { QLocale::setDefault(previous_); }

}  // namespace RegionalSettings
