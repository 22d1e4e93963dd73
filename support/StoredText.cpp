#include "StoredText.h"

#include "support/RegionalSettings.h"

#include <cstdio>

namespace StoredText {

QString FormatNumber(double value) {
    if (value == 0.0) return QStringLiteral("0");  // never "-0"
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return QString::fromLatin1(buffer);
}

double ParseNumber(const QString& text, bool* ok) {
    bool parsed = false;
    const QString trimmed = text.trimmed();
    double value = QLocale::c().toDouble(trimmed, &parsed);
    if (!parsed) {
        QLocale locale = RegionalSettings::Locale();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        value = locale.toDouble(trimmed, &parsed);
    }
    if (ok) *ok = parsed;
    return parsed ? value : 0.0;
}

}  // namespace StoredText
