#include "SecretMask.h"

#include "app/ProgramSettings.h"

#include <algorithm>

namespace {

const QString kMasked = QStringLiteral("***");

// A patterns cache beyond this size is emptied: the secrets change seldom.
constexpr qsizetype kCachedPatterns = 64;

QString Hex(uint value, int width = 0) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0'));
}

// The ways a server may write one character of a secret, as a group of alternatives: the
// character itself, its UTF-8 bytes percent-encoded, its character references, its JSON
// escape; the hexadecimal digits and the entity names in any case.
QString CharacterPattern(char32_t c) {
    const QString text = QString::fromUcs4(&c, 1);
    QString percent;
    for (const char byte : text.toUtf8()) percent += u'%' + Hex(static_cast<uchar>(byte), 2);
    QString json;
    for (const QChar unit : text) json += QStringLiteral("\\\\u") + Hex(unit.unicode(), 4);
    QStringList anyCase{percent, QStringLiteral("&#x0*") + Hex(c) + u';', json};
    QStringList forms{QRegularExpression::escape(text),
                      QStringLiteral("&#0*%1;").arg(static_cast<uint>(c))};
    switch (c) {
        case U' ':
            forms << QStringLiteral("\\+");  // a form-encoded blank
            break;
        case U'&':
            anyCase << QStringLiteral("&amp;");
            break;
        case U'<':
            anyCase << QStringLiteral("&lt;");
            break;
        case U'>':
            anyCase << QStringLiteral("&gt;");
            break;
        case U'"':
            anyCase << QStringLiteral("&quot;");
            forms << QStringLiteral("\\\\\"");
            break;
        case U'\'':
            anyCase << QStringLiteral("&apos;");
            break;
        case U'\\':
            forms << QStringLiteral("\\\\\\\\");
            break;
        case U'/':
            forms << QStringLiteral("\\\\/");
            break;
        default:
            break;
    }
    forms << QStringLiteral("(?i:") + anyCase.join(u'|') + u')';
    return QStringLiteral("(?:") + forms.join(u'|') + u')';
}

}  // namespace

void SecretMask::Remember(const QString& secret) {
    if (secret.size() < kShortest) return;
    remembered_.removeAll(secret);
    remembered_.prepend(secret);
    while (static_cast<std::size_t>(remembered_.size()) > kRemembered) remembered_.removeLast();
}

QString SecretMask::Mask(const QString& text) const {
    QStringList secrets = remembered_;
    for (const QString& value : ProgramSettingsStore::ProtectedValues(Settings))
        secrets << value << value.trimmed();  // a server may drop the blanks around a key
    secrets.removeDuplicates();
    // The longest first, so that a secret that holds another one is masked whole.
    std::stable_sort(secrets.begin(), secrets.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString masked = text;
    for (const QString& secret : secrets) {
        if (secret.size() < kShortest) continue;
        if (secret.size() > kLongestEncoded)
            masked.replace(secret, kMasked);
        else
            masked.replace(Pattern(secret), kMasked);
    }
    static const QRegularExpression named(
        // In quotes, also in JSON-escaped ones (\"...\").
        QStringLiteral("\\b(Auth|SID|LSID|token|key|Passwd)=(?:\\\\?\"[^\"\\r\\n]*\"|"
                       "\\\\?'[^'\\r\\n]*'|[^&\\s\"'<]*)"),
        QRegularExpression::CaseInsensitiveOption);
    masked.replace(named, QStringLiteral("\\1=") + kMasked);
    return masked;
}

const QRegularExpression& SecretMask::Pattern(const QString& secret) const {
    if (const auto found = patterns_.constFind(secret); found != patterns_.cend()) return *found;
    if (patterns_.size() >= kCachedPatterns) patterns_.clear();
    QString pattern;
    for (const char32_t c : secret.toUcs4()) pattern += CharacterPattern(c);
    return *patterns_.insert(secret, QRegularExpression(pattern));
}
