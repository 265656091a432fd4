/*
 * Builds the two page messages for the console stream and reads them back, with the same two
 * constants serving both directions.
 */
#include "platform/host/console/console_page_event.h"

#include "platform/host/process/page_command.h"

namespace host {
namespace {

constexpr std::string_view kStart = "doorkit-console page=start reason=";
constexpr std::string_view kEnd = "doorkit-console page=end";

}  // namespace

std::string ConsolePageStart(std::string_view reason) {
  return "\x1b_" + std::string(kStart) + PageArgument(reason) + "\x1b\\";
}

std::string ConsolePageEnd() {
  return "\x1b_" + std::string(kEnd) + "\x1b\\";
}

// The end message must match whole, the start message by its prefix; what follows is taken as the
// reason unchecked, even when empty.
std::optional<ConsolePageEvent> ParseConsolePageEvent(std::string_view apc) {
  if (apc == kEnd) return ConsolePageEvent{};
  if (apc.substr(0, kStart.size()) != kStart) return std::nullopt;
  return ConsolePageEvent{true, std::string(apc.substr(kStart.size()))};
}

}  // namespace host
