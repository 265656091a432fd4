// The sysop-key dispatch: one entry per scan code, with the handler each key reader runs.
// A key without a handler in a reader comes back as its scan code, finished.
#include "kit/supervision/sysop_keys.h"

#include <array>

namespace kit {
namespace {

using SysopKeyHandler = SysopKeyResult (*)(DoorRun& run, std::uint8_t scan);

struct SysopKeyEntry {
  SysopKeyHandler line = nullptr;  // at a prompt (GetKey)
  SysopKeyHandler chat = nullptr;  // in the line chat (ChatGetKey)
};

// Scan codes of the PC keyboard.
constexpr std::uint8_t kScanUp = 0x48, kScanLeft = 0x4B, kScanRight = 0x4D, kScanDown = 0x50;

// The key has done its work (or none): the reader returns 0.
SysopKeyResult Swallow(DoorRun&, std::uint8_t) {
  return {0, true};
}

using SysopKeyTable = std::array<SysopKeyEntry, 256>;

constexpr SysopKeyTable BuildTable() {
  SysopKeyTable t{};
  for (std::uint8_t arrow : {kScanUp, kScanDown, kScanLeft, kScanRight}) t[arrow].line = Swallow;
  return t;
}

constexpr SysopKeyTable kTable = BuildTable();

}  // namespace

SysopKeyResult SysopKeyDispatch(DoorRun& run, std::uint8_t scan, SysopKeyReader reader) {
  const SysopKeyEntry& entry = kTable[scan];
  SysopKeyHandler handler = reader == SysopKeyReader::kGetKey ? entry.line : entry.chat;
  if (!handler) return {scan, true};
  return handler(run, scan);
}

}  // namespace kit
