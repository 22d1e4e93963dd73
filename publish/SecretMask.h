#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstddef>

// Keeps the passwords, tokens and keys of the online services out of the texts that the error
// log keeps and the window shows. A server may echo what a request carried in any form, so a
// secret is replaced by "***" wherever it stands as it is or with any of its characters
// percent-encoded (a blank also as "+"), written as an XML or HTML character reference
// ("&amp;", "&#38;", "&#x26;") or escaped for JSON ("\u0026", "\/"), whatever the case of
// the hexadecimal digits. A scheme that carries a secret in base64 (Basic authorisation)
// remembers the base64 text as a secret of its own.
//
// The secrets are the protected settings as they stand, and every one that a post said it
// carries (the most recent kRemembered of them): a password the user replaced meanwhile, a
// token a login handed over. After the values, what follows "Auth=", "SID=", "LSID=",
// "token=", "key=" or "Passwd=" (bare or in quotes) is masked too, so that a token nobody told
// the mask about stays hidden as well.
class SecretMask {
public:
    // Shorter values are left to the patterns: a secret of a few characters would blank out
    // ordinary words and numbers of the text, and by that show where it stands.
    static constexpr qsizetype kShortest = 6;
    // Longer ones (no password, key or token is; a text pasted by mistake may be) are masked
    // only as they stand: an expression for every form of them would cost more than it finds.
    static constexpr qsizetype kLongestEncoded = 1024;
    static constexpr std::size_t kRemembered = 16;

    // A secret a request carries or a reply handed over; masked from now on.
    void Remember(const QString& secret);

    QString Mask(const QString& text) const;

private:
    // Matches Secret in every form above.
    const QRegularExpression& Pattern(const QString& secret) const;

    QStringList remembered_;  // the most recent first
    mutable QHash<QString, QRegularExpression> patterns_;
};
