#pragma once

#include <QLocale>
#include <QString>

// The user's regional settings: the one place that says how numbers, amounts and dates are
// written for the user. It follows QLocale's default locale, which tests pin with
// ScopedLocale, and supplies the classic forms that Qt's own formats differ from (a short
// date with a four-digit year, a long time without the time zone).
namespace RegionalSettings {

QLocale Locale();

QString DecimalSymbol();
QString GroupSymbol();
// "M/d/yyyy" under en_US, "dd.MM.yyyy" under de_DE.
QString ShortDateFormat();
// "h:mm:ss AP" under en_US, "HH:mm:ss" under de_DE.
QString LongTimeFormat();

// Pins the default locale while it lives (tests: en_US or de_DE).
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale);
    explicit ScopedLocale(const char* name) : ScopedLocale(QLocale(QString::fromLatin1(name))) {}
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};

}  // namespace RegionalSettings
