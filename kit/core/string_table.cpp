#include "kit/core/string_table.h"

#include <algorithm>
#include <array>
#include <span>

#include "kit/core/runtime_error.h"
#include "platform/dos/dos_file.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr std::size_t kRecordSize = 256;
constexpr int kEntries = 200;
// Entries 1..150 must all be there; a file may end anywhere in 151..200.
constexpr int kRequiredEntries = 150;
constexpr char kOutOfRange[] = "STRINGBASE ERROR! INDEX OUT OF RANGE!";

using Slot = std::array<std::uint8_t, kRecordSize>;

// The slot of entry 1..200 in its block.
Slot& SlotOf(DoorObject& object, int index) {
  if (index <= 50) return object.block1->slots[index - 1];
  if (index <= 99) return object.block2->slots[index - 51];
  if (index <= 150) return object.block3->slots[index - 100];
  return object.block4->slots[index - 151];
}

// One heap block's slots as bytes, in entry order.
struct Block {
  std::span<std::uint8_t> slots;
};

template <std::size_t N>
Block BytesOf(StringBlock<N>& block) {
  return {std::span<std::uint8_t>(block.slots.data()->data(), N * kRecordSize)};
}

std::array<Block, 4> Blocks(DoorObject& object) {
  return {BytesOf(*object.block1), BytesOf(*object.block2), BytesOf(*object.block3),
          BytesOf(*object.block4)};
}

}  // namespace

text::Str StringTableName(const DoorRun& run) {
  return run.config.StringDir() + "\\STRS" + text::IntToStr(run.info.Language(), 0) + "." +
         text::IntToStr(run.NodeNumber, 0);
}

std::uint8_t LoadStringTable(DoorRun& run) {
  return LoadStringTable(run, dos::ResolvePath(run.dos, StringTableName(run).view()));
}

std::uint8_t LoadStringTable(DoorRun& run, const dos::ResolvedPath& found) {
  const text::Str name = StringTableName(run);
  dos::RecordFile file;
  if (int error = file.Open(run.dos, found, name.view(), kRecordSize); error != dos::kOk)
    return static_cast<std::uint8_t>(error);
  // The records the file holds whole go straight into the slots, a block at a time; a
  // record it holds only part of is not read, so its slot and the ones after it stay as
  // they were.
  const std::size_t held = std::min<std::size_t>(file.WholeRecords(), kEntries);
  std::size_t loaded = 0;
  for (const Block& block : Blocks(*run.object)) {
    const std::size_t wanted =
        std::min(block.slots.size() / kRecordSize, held - std::min(held, loaded));
    if (wanted == 0) break;
    std::size_t read = 0;
    const int error = file.ReadRecords(block.slots.first(wanted * kRecordSize), read);
    loaded += read;
    if (error != dos::kOk) break;
  }
  file.Close();
  if (loaded < kRequiredEntries) RunTimeError(run, dos::kReadPastEnd, name.view());
  return loaded < kEntries ? 1 : 0;
}

text::Str GetStr(DoorRun& run, std::int16_t index) {
  if (index > kEntries) return kOutOfRange;
  // No caller asks for an index below 1; it gives the empty text rather than a byte
  // outside the blocks.
  if (index < 1) return text::Str();
  const Slot& slot = SlotOf(*run.object, index);
  return text::Str(std::string_view(reinterpret_cast<const char*>(slot.data() + 1), slot[0]));
}

void PutStr(DoorRun& run, std::int16_t index, const text::Str& s) {
  if (index < 1 || index > kEntries) return;
  Slot& slot = SlotOf(*run.object, index);
  slot.fill(0);
  slot[0] = static_cast<std::uint8_t>(s.size());
  std::copy_n(s.view().begin(), s.size(), slot.begin() + 1);
}

void ReleaseStringTable(DoorObject& object) {
  object.block1.reset();
  object.block2.reset();
  object.block3.reset();
  object.block4.reset();
}

}  // namespace kit
