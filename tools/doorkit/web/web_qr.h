// An address as a QR code on a terminal, two modules a character cell (half blocks), so
// a phone's camera opens it once.
#pragma once

#include <string>

namespace doorkit::web {

// The code as UTF-8 lines, with the quiet zone round it; empty when it cannot be made.
std::string QrText(const std::string& text);

}  // namespace doorkit::web
