// The board's web token: 32 bytes from the system's random source, as 64 hex digits, kept
// in a file only the sysop's user can read. Whoever holds it may watch and drive the
// board's consoles from a browser.
#pragma once

#include <string>
#include <string_view>

namespace doorkit::web {

constexpr std::size_t kTokenBytes = 32;

// The default token file: $XDG_CONFIG_HOME/doorkit/web-token, else ~/.config/doorkit/web-token.
std::string DefaultTokenFile();

// A new token from getrandom(2). Throws BoardError when the system gives no random bytes.
std::string NewToken();

// The token in `path`, made first (mode 0600, its directory 0700 when made) when there is
// none. Refuses (BoardError) a file that others may read or write, or that is not the
// sysop's, or that does not hold a token.
std::string LoadOrCreateToken(const std::string& path);
// Replaces the token in `path` by a new one (written whole, then renamed into place).
std::string ReplaceToken(const std::string& path);
// The token in `path` as it is now, or empty when the file holds none.
std::string ReadToken(const std::string& path);

// Compares in time that does not depend on where the texts differ.
bool TokensEqual(std::string_view a, std::string_view b);

}  // namespace doorkit::web
