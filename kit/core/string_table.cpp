#include "kit/core/string_table.h"

#include <algorithm>
#include <array>
#include <span>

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

// Reads the next record into the slot; a failed read leaves the slot as it was.
int ReadEntry(dos::RecordFile& file, Slot& slot) {
  Slot record;
  int error = file.Read(record);
  if (error == dos::kOk) slot = record;
  return error;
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
  for (int i = 1; i <= kRequiredEntries; ++i) {
    if (int error = ReadEntry(file, SlotOf(*run.object, i)); error != dos::kOk) {
      file.Close();
      dos::RunTimeError(run.dos, error, name.view());
    }
  }
  std::uint8_t status = 0;
  for (int i = kRequiredEntries + 1; i <= kEntries; ++i) {
    if (ReadEntry(file, SlotOf(*run.object, i)) != dos::kOk) {
      status = 1;
      break;
    }
  }
  file.Close();
  return status;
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

}  // namespace kit
