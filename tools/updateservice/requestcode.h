#pragma once
// Pieces of the request texts that both operations share.

#include <QString>

namespace Kelmora {

// "KRV=" carries today's date as ddmmyy. A request sent in the last minute before midnight still
// counts as today's.
bool isTodaysCode(const QString &code);

// Folders compare with one trailing delimiter of either kind left out: the client's own rule for
// adding one keeps a slash where the text holds one, and adds a backslash elsewhere.
bool sameFolder(const QString &folder, const QString &webFolder);

// A file name alone: nothing that could reach outside the folder of builds.
bool isPlainName(const QString &name);

// Our replies pass through the client's decoding, which leaves a text holding a double quote
// as it is: such a text goes raw, any other percent-encoded.
QString encodeReply(const QString &text);

} // namespace Kelmora
