// The @-code interpreter on any text, as the board's files and strings bring it: each run
// of up to 255 bytes is expanded, then printed the way the door prints a line (local
// echo through the ANSI emulator, paging). Codes that act are run, not filtered: the
// fake clock makes @DELAY@ instant, Enter is always typed for @PAUSE@, Ctrl-A and the
// more-prompt, and @HANGUP@ finds no port on a local node. Both graphics modes are tried.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "kit/output/expand_codes.h"
#include "kit/output/output.h"

namespace {

// A caller with a ratio, an MCI list of two entries and a protocol, so the codes that
// read them have something to show.
void Prepare(kit::DoorRun& run, const char* graphics) {
  kit::DoorInfo& info = run.info;
  info.SetStr(kit::DoorInfo::kGraphicsMode, graphics);
  info.SetU8(kit::DoorInfo::kRatio, 3);
  info.SetF64(kit::DoorInfo::kBytesUp, 123456.0);
  info.SetI32(kit::DoorInfo::kByteAllowance, 1000000);
  info.SetU8(kit::DoorInfo::kProtocol, 1);
  run.config.SetStr(kit::BoardConfig::kProtocol.At(1), "Zmodem");
  run.config.SetStr(kit::BoardConfig::kBoardName, "The Board");
  run.state().PagingOn = true;
  std::unique_ptr<kit::MciEntry>* link = &run.object->mci_head;
  for (const char* text : {"one", "two"}) {
    *link = std::make_unique<kit::MciEntry>();
    (*link)->text = text::Str(text);
    link = &(*link)->next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::Bytes(data, size);
  for (const char* graphics : {"ANS", "ASC"}) {
    fuzz::FuzzDoor door;
    Prepare(door.run(), graphics);
    for (std::size_t at = 0; at < in.size(); at += text::Str::kCapacity) {
      const text::Str s(in.substr(at, text::Str::kCapacity));
      kit::ExpandCodes(door.run(), s);
      kit::PrintLn(door.run(), s);
    }
  }
  return 0;
}
