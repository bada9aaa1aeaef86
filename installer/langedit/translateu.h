#pragma once
// Machine translation of short texts through the public web endpoint of Google Translate (no
// account or key). Never fails towards the caller: anything that goes wrong gives back the text.

#include <QByteArray>
#include <QString>

namespace Kelmora {

// The endpoint's host, optionally with ":port": key TranslateHost of section [Languages] in the
// machine-wide Kelmora.ini, so a site can point it at another service; by default Google's.
QString translatehost();
QString translatehost(const QString &aIniFile);

// aText as sent in the q parameter: UTF-8 bytes of blanks, controls, non-ASCII and the unsafe
// characters percent-encoded, valid escapes kept; "&", "=", "+", "/" and "?" left as they are.
QByteArray encodetranslatetext(const QString &aText);

// The translation in a reply body, or aText when the body holds none.
QString translationfromreply(const QByteArray &aBody, const QString &aText);

// Translates aText from fromcode to tocode over verified TLS 1.2 or later. A failed request shows
// one warning; it and every other failure return aText unchanged. While it waits, windows paint
// but take no input.
QString translatetext(const QString &fromcode, const QString &tocode, const QString &text);
QString translatetext(
    const QString &fromcode, const QString &tocode, const QString &text, const QString &aHost);

} // namespace Kelmora
