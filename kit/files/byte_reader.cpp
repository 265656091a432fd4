#include "kit/files/byte_reader.h"

#include "kit/core/runtime_error.h"
#include "platform/dos/dos_file.h"

namespace kit {
namespace {

constexpr int kControlZ = 0x1A;

}  // namespace

bool ByteReader::Open(DoorRun& run, std::string_view dos_path) {
  Close();
  const dos::Dos& dos = run.dos;
  dos::ResolvedPath resolved = dos::ResolvePath(dos, dos_path);
  if (resolved.error != dos::kOk) return false;
  // DOS opens files only; a directory of that name is no display file, nor is a FIFO or a
  // device (the open refuses those too, so it cannot block).
  if (!dos::IsRegularFile(resolved)) return false;
  file_ = dos::OpenHostFile(dos, resolved.host, "rb", resolved.kind);
  if (!file_) return false;
  run_ = &run;
  dos_path_ = dos_path;
  return true;
}

// The file is read a block at a time into the reader's own buffer: a character costs a
// compare, not a call into the stream (with its lock) and a push back.
int ByteReader::Peek() {
  if (pos_ < len_) return static_cast<unsigned char>(buffer_[pos_]);
  if (!file_ || ended_) return EOF;
  pos_ = 0;
  len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (len_ == 0) {
    if (std::ferror(file_)) RunTimeError(*run_, dos::kReadPastEnd, dos_path_);
    ended_ = true;
    return EOF;
  }
  stop_ = std::string_view(buffer_.data(), len_).find(static_cast<char>(kControlZ));
  if (stop_ == std::string_view::npos) stop_ = len_;
  return static_cast<unsigned char>(buffer_[0]);
}

bool ByteReader::Eof() {
  int c = Peek();
  return c == EOF || c == kControlZ;
}

bool ByteReader::Get(std::uint8_t& c) {
  if (Eof()) return false;
  c = static_cast<std::uint8_t>(buffer_[pos_++]);
  return true;
}

std::string_view ByteReader::BufferedAfterLook() {
  if (Eof()) return {};
  return std::string_view(buffer_.data() + pos_, stop_ - pos_);
}

void ByteReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  pos_ = len_ = stop_ = 0;
  ended_ = false;
}

}  // namespace kit
