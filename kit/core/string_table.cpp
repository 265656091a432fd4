#include "kit/core/string_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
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
// Records read from the file in one go.
constexpr std::size_t kChunkRecords = 32;
constexpr char kOutOfRange[] = "STRINGBASE ERROR! INDEX OUT OF RANGE!";

using Slot = std::array<std::uint8_t, kRecordSize>;

// The slot of entry 1..200 in its block.
Slot& SlotOf(DoorObject& object, int index) {
  if (index <= 50) return object.block1->slots[index - 1];
  if (index <= 99) return object.block2->slots[index - 51];
  if (index <= 150) return object.block3->slots[index - 100];
  return object.block4->slots[index - 151];
}

// Record `i` of a chunk read from the file.
std::span<const std::uint8_t, kRecordSize> RecordOf(std::span<const std::uint8_t> chunk,
                                                    std::size_t i) {
  return chunk.subspan(i * kRecordSize).first<kRecordSize>();
}

// Entry `index` as the file has it. A slot still as its block was made already holds an
// empty record: it is left unwritten, so the pages of empty entries are never touched.
void Fill(DoorObject& object, int index, std::span<const std::uint8_t, kRecordSize> record) {
  // All zeros: the first byte is zero and every byte equals the one before it.
  const bool empty =
      record[0] == 0 && std::memcmp(record.data(), record.data() + 1, kRecordSize - 1) == 0;
  if (object.blocks_cleared && empty) return;
  std::copy(record.begin(), record.end(), SlotOf(object, index).begin());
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
  // The records come a chunk at a time through one buffer, and each whole one goes to its
  // slot; a record the file holds only part of is not taken, so its slot and the ones
  // after it stay as they were.
  // The buffer from the heap, where the records read before this one just gave theirs back.
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunkRecords * kRecordSize]);
  const std::span<std::uint8_t> chunk(buffer.get(), kChunkRecords * kRecordSize);
  std::size_t loaded = 0;
  while (loaded < kEntries) {
    const std::size_t wanted = std::min<std::size_t>(kChunkRecords, kEntries - loaded);
    std::size_t read = 0;
    const int error = file.ReadRecordsInto(chunk.first(wanted * kRecordSize), read);
    for (std::size_t i = 0; i < read; ++i)
      Fill(*run.object, static_cast<int>(loaded + i + 1), RecordOf(chunk, i));
    loaded += read;
    if (error != dos::kOk) break;
  }
  file.Close();
  run.object->blocks_cleared = false;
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
  run.object->blocks_cleared = false;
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
