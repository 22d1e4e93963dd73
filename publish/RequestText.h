#pragma once

#include <QString>

// The texts that go into the services' requests.
namespace RequestText {

// Text for XML element content: "&", "<" and ">" escaped.
QString XmlText(const QString& text);
// Text for an XML attribute in single or double quotes: "&", "<", ">", "'" and '"' escaped.
QString XmlAttribute(const QString& text);

// A value of an application/x-www-form-urlencoded body: UTF-8, every byte but letters,
// digits and "-._~" percent-encoded, a blank as "+".
QString FormEncode(const QString& text);

// Whether Address may receive a request that carries a token: an https address on the scheme,
// host and port of Host (an entry of the service host table).
bool IsServiceAddress(const QString& address, const QString& host);

}  // namespace RequestText
