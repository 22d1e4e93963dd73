/*
 * Builds the sign-in request and takes the token out of its answer, but sends nothing itself.
 * GoogleSpreadsheet sends what Url, Body and kHeaders give and hands the response to Token.
 */
#include "ClientLogin.h"

#include "publish/RequestText.h"
#include "support/ServiceHosts.h"

#include <QRegularExpression>
#include <QStringList>

namespace ClientLogin {

QString Url() {
    return ServiceHosts::Current().GoogleAccounts + QStringLiteral("/accounts/ClientLogin");
}

QString Body(const QString& email, const QString& password, const QString& source,
             const QString& service) {
    using RequestText::FormEncode;
    // Service goes in as it stands, so it must need no encoding, as with wise.
    return QStringLiteral("Email=") + FormEncode(email) + QStringLiteral("&Passwd=") +
           FormEncode(password) + QStringLiteral("&source=") + FormEncode(source) +
           QStringLiteral("&service=") + service;
}

QString Token(const QString& reply) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QString prefix = QStringLiteral("Auth=");
    QString token;
    for (const QString& line : reply.split(lineBreak)) {
        if (line.startsWith(prefix)) token = line.mid(prefix.size()).trimmed();
    }
    return token;
}

}  // namespace ClientLogin
