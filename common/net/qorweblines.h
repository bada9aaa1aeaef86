#pragma once
// Lets the library's line loaders read web addresses through TQorPost.

namespace QorNet {

// Registers TQorPost's GetFile as the library's downloader of web addresses. Call once at start.
void enablewebloading();

} // namespace QorNet
