#include "kit/files/byte_reader.h"

#include <filesystem>
#include <system_error>

#include "platform/dos/dos_file.h"

namespace kit {
namespace {

constexpr int kControlZ = 0x1A;

}  // namespace

bool ByteReader::Open(const dos::Dos& dos, std::string_view dos_path) {
  Close();
  dos::ResolvedPath resolved = dos::ResolvePath(dos, dos_path);
  if (resolved.error != dos::kOk) return false;
  std::error_code ec;
  // DOS opens files only; a directory of that name is no display file.
  if (!std::filesystem::is_regular_file(resolved.host, ec)) return false;
  file_ = std::fopen(resolved.host.c_str(), "rb");
  if (!file_) return false;
  dos_ = &dos;
  dos_path_ = dos_path;
  return true;
}

int ByteReader::Peek() {
  if (!file_) return EOF;
  int c = std::getc(file_);
  if (c == EOF) {
    if (std::ferror(file_)) dos::RunTimeError(*dos_, dos::kReadPastEnd, dos_path_);
    return EOF;
  }
  std::ungetc(c, file_);
  return c;
}

bool ByteReader::Eof() {
  int c = Peek();
  return c == EOF || c == kControlZ;
}

bool ByteReader::Get(std::uint8_t& c) {
  if (Eof()) return false;
  c = static_cast<std::uint8_t>(std::getc(file_));
  return true;
}

void ByteReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace kit
