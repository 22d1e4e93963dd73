#pragma once

#include <QString>

// Google's ClientLogin, as the spreadsheet post and the calendar form sign in with it: a form
// POST of the account over https, answered by lines "Name=value", among them "Auth=" and the
// token, or by "Error=BadAuthentication".
namespace ClientLogin {

// https, the Google accounts host of the host table, "/accounts/ClientLogin".
QString Url();
inline constexpr char16_t kHeaders[] = u"Content-Type:application/x-www-form-urlencoded";

// "Email=", "&Passwd=", "&source=" with the three values form-encoded, "&service=" and Service.
QString Body(const QString& email, const QString& password, const QString& source,
             const QString& service);

// The token of a reply: the rest of its last line that starts with "Auth=", without blanks
// around it; empty when no such line holds one.
QString Token(const QString& reply);

}  // namespace ClientLogin
