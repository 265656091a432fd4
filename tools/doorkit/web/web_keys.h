// The sysop's keys from a browser, checked before they reach a node's console as the
// bytes of a terminal: what the terminal component sends for a key press, and the named
// keys of the page's buttons (those a browser keeps for itself, or a phone lacks).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace doorkit::web {

// More keys than this in one message are refused (a paste, or no browser of ours).
constexpr std::size_t kMaxKeyBytes = 256;

// Empty when `bytes` are keys a terminal sends: text, control characters, an ESC alone or
// before one character (Alt), a CSI sequence (ESC [ digits and ; then one final) or an
// SS3 one (ESC O then a letter), an ESC before either (Alt with it). Else why not.
std::string CheckKeys(std::string_view bytes);

// The terminal's bytes for a button's key: "F1".."F10", "Alt-A".."Alt-Z", "Alt-0".."Alt-9",
// "PgUp", "PgDn", "Esc", "Enter", "Up", "Down", "Left", "Right"; none for any other name.
std::optional<std::string> NamedKey(std::string_view name);

}  // namespace doorkit::web
