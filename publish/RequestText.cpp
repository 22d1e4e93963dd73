/*
 * Escapes and encodes values for the services' requests and checks addresses against a service's
 * host.
 */
#include "RequestText.h"

#include <QUrl>

namespace RequestText {

QString XmlText(const QString& text) {
    QString escaped = text;
    // "&" must go first: after "<" had become "&lt;", this step would turn it into "&amp;lt;".
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped;
}

QString XmlAttribute(const QString& text) {
    QString escaped = XmlText(text);
    escaped.replace(u'\'', QStringLiteral("&apos;"));
    escaped.replace(u'"', QStringLiteral("&quot;"));
    return escaped;
}

QString FormEncode(const QString& text) {
    // Blanks are left out of the encoding for the next step to replace; a real "+" is already %2B
    // by then, so "a b+c" gives "a+b%2Bc".
    QByteArray encoded = QUrl::toPercentEncoding(text, " ");
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

bool IsServiceAddress(const QString& address, const QString& host) {
    const QUrl url(address, QUrl::StrictMode);
    const QUrl service(host, QUrl::StrictMode);
    // A missing port counts as 443, so an address with an explicit :443 matches a host without
    // one; user info or an invalid address gives False.
    return url.isValid() && service.isValid() && url.scheme() == u"https" &&
           service.scheme() == u"https" && url.userInfo().isEmpty() &&
           url.host().compare(service.host(), Qt::CaseInsensitive) == 0 &&
           url.port(443) == service.port(443);
}

}  // namespace RequestText
