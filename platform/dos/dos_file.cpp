// Record files and text files on the host, with host errors turned into DOS numbers.
#include "platform/dos/dos_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace dos {
namespace {

namespace fs = std::filesystem;

// OpenError folds many causes into kAccessDenied; this picks out the ones where opening without
// write access may still work.
bool ReadOnlyRefusal(int host_errno) {
  return host_errno == EACCES || host_errno == EPERM || host_errno == EROFS;
}

// The error_code overload keeps a failed lookup from throwing; it simply counts as no directory.
bool IsDirectory(const std::string& host) {
  std::error_code ec;
  return fs::is_directory(host, ec);
}

bool Exists(const std::string& host) {
  std::error_code ec;
  return fs::exists(host, ec);
}

bool IsDirectory(const ResolvedPath& r) {
  return r.kind == HostKind::kUnknown ? IsDirectory(r.host) : r.kind == HostKind::kDirectory;
}

// A resolved path for opening; a directory cannot be opened as a file.
int CheckForOpen(const ResolvedPath& r) {
  if (r.error != kOk) return r.error;
  return IsDirectory(r) ? kAccessDenied : kOk;
}

// Resolves `dos_path` for opening.
int ResolveForOpen(const Dos& dos, std::string_view dos_path, ResolvedPath& r) {
  r = ResolvePath(dos, dos_path);
  return CheckForOpen(r);
}

}  // namespace

int OpenError(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENXIO:  // no regular file there: the door takes it as missing
      return kFileNotFound;
    default:
      return kAccessDenied;
  }
}

bool IsSpecialHostFile(const std::string& host) {
  std::error_code ec;
  const fs::file_status st = fs::status(host, ec);
  return !ec && fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st);
}

std::FILE* OpenHostFile(const Dos& dos, const std::string& host, const char* mode, HostKind seen) {
  errno = 0;
  const bool reading = mode[0] == 'r';
  if (reading &&
      (seen == HostKind::kOther || (seen != HostKind::kRegular && IsSpecialHostFile(host)))) {
    errno = ENXIO;
    return nullptr;
  }
  std::error_code ec;
  if (!reading && fs::is_symlink(host, ec)) {
    errno = ELOOP;  // a file the door writes is never written through a link
    return nullptr;
  }
  return dos.open_file ? dos.open_file(host, mode) : std::fopen(host.c_str(), mode);
}

bool IsSpecialFile(const Dos& dos, std::string_view dos_path) {
  ResolvedPath r = ResolvePath(dos, dos_path);
  return r.error == kOk && IsSpecialHostFile(r.host);
}

std::uintmax_t FileSize(const Dos& dos, std::string_view dos_path) {
  ResolvedPath r = ResolvePath(dos, dos_path);
  std::error_code ec;
  if (r.error != kOk || !fs::is_regular_file(r.host, ec)) return 0;
  const std::uintmax_t size = fs::file_size(r.host, ec);
  return ec ? 0 : size;
}

bool IsNotRegularFile(const Dos& dos, std::string_view dos_path) {
  return IsNotRegularFile(ResolvePath(dos, dos_path));
}

bool IsNotRegularFile(const ResolvedPath& r) {
  if (r.error != kOk) return false;
  if (r.kind != HostKind::kUnknown)
    return r.kind == HostKind::kDirectory || r.kind == HostKind::kOther;
  std::error_code ec;
  return IsSpecialHostFile(r.host) || fs::is_directory(r.host, ec);
}

bool IsRegularFile(const ResolvedPath& r) {
  if (r.error != kOk) return false;
  if (r.kind != HostKind::kUnknown) return r.kind == HostKind::kRegular;
  std::error_code ec;
  return fs::is_regular_file(r.host, ec);
}

// ---------------------------------------------------------------------------------------
// RecordFile

RecordFile::~RecordFile() {
  Close();
}

int RecordFile::OpenHost(const Dos& dos, const ResolvedPath& r, const char* mode,
                         std::string_view dos_path, std::size_t record_size, bool writable) {
  Close();
  file_ = OpenHostFile(dos, r.host, mode, r.kind);
  if (!file_) return OpenError(errno);
  // Records go to and from the host whole, each in one call: no stream buffer between
  // (nor the look at the file that sizing one takes).
  std::setvbuf(file_, nullptr, _IONBF, 0);
  record_size_ = record_size;
  dos_path_ = std::string(dos_path);
  writable_ = writable;
  last_was_write_ = false;
  return kOk;
}

int RecordFile::Open(const Dos& dos, std::string_view dos_path, std::size_t record_size) {
  return Open(dos, ResolvePath(dos, dos_path), dos_path, record_size);
}

int RecordFile::Open(const Dos& dos, const ResolvedPath& resolved, std::string_view dos_path,
                     std::size_t record_size) {
  Close();
  if (int e = CheckForOpen(resolved); e != kOk) return e;
  int access = dos.file_mode & 0x07;
  if (access == 0) return OpenHost(dos, resolved, "rb", dos_path, record_size, false);
  int e = OpenHost(dos, resolved, "r+b", dos_path, record_size, true);
  // The board's files are often read-only for the door, which only reads them.
  if (e == kAccessDenied && ReadOnlyRefusal(errno) && access == 2) {
    e = OpenHost(dos, resolved, "rb", dos_path, record_size, false);
  }
  return e;
}

int RecordFile::Rewrite(const Dos& dos, std::string_view dos_path, std::size_t record_size) {
  Close();
  ResolvedPath r;
  if (int e = ResolveForOpen(dos, dos_path, r); e != kOk) return e;
  return OpenHost(dos, r, "w+b", dos_path, record_size, true);
}

void RecordFile::SwitchDirection(bool to_write) {
  // A stream opened for update needs a positioning call between reads and writes.
  if (to_write != last_was_write_) std::fseek(file_, 0, SEEK_CUR);
  last_was_write_ = to_write;
}

int RecordFile::Read(std::span<std::uint8_t> record) {
  if (!file_) return kFileNotOpen;
  SwitchDirection(false);
  // With 128-byte records and a 100-byte buffer, 100 bytes are read and 28 skipped, so the next
  // read starts on a record boundary. A larger buffer keeps its old bytes past the record.
  std::size_t n = std::min(record.size(), record_size_);
  if (std::fread(record.data(), 1, n, file_) != n) return kReadPastEnd;
  // A record wider than the caller's buffer is still consumed in full.
  if (record_size_ > n) std::fseek(file_, static_cast<long>(record_size_ - n), SEEK_CUR);
  return kOk;
}

std::size_t RecordFile::WholeRecords() const {
  struct stat st;
  if (!file_ || record_size_ == 0 || fstat(fileno(file_), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<std::size_t>(st.st_size) / record_size_;
}

int RecordFile::ReadRecords(std::span<std::uint8_t> records, std::size_t& read) {
  // Through a buffer of its own, so a record that arrives only in part (the file cut short
  // meanwhile, a failed read) leaves its place in `records` as it was. The read fills what
  // is copied, so the buffer starts unfilled.
  const std::size_t size = record_size_ == 0 ? 0 : records.size() / record_size_ * record_size_;
  std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[size]);
  const int error = ReadRecordsInto({buf.get(), size}, read);
  std::copy_n(buf.get(), read * record_size_, records.begin());
  return error;
}

int RecordFile::ReadRecordsInto(std::span<std::uint8_t> scratch, std::size_t& read) {
  read = 0;
  if (!file_) return kFileNotOpen;
  SwitchDirection(false);
  const std::size_t wanted = scratch.size() / record_size_;
  read = std::fread(scratch.data(), record_size_, wanted, file_);
  return read == wanted ? kOk : kReadPastEnd;
}

int RecordFile::Write(std::span<const std::uint8_t> record) {
  if (!file_) return kFileNotOpen;
  if (!writable_) return kAccessDenied;
  SwitchDirection(true);
  // A full record is always written: short input is padded with zeros, long input cut, which keeps
  // later records aligned.
  std::vector<std::uint8_t> buf(record_size_, 0);
  std::copy_n(record.begin(), std::min(record.size(), record_size_), buf.begin());
  if (std::fwrite(buf.data(), 1, buf.size(), file_) != buf.size()) return kDiskWriteError;
  // Flushing here lets a host write error show in this call, as Close drops fclose's result.
  if (std::fflush(file_) != 0) return kDiskWriteError;
  return kOk;
}

// Harmless when nothing is open, so the open methods and the destructor call it unconditionally.
void RecordFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// ---------------------------------------------------------------------------------------
// TextFile

TextFile::~TextFile() {
  if (file_) std::fclose(file_);
}

int TextFile::OpenHost(const Dos& dos, const ResolvedPath& r, const char* mode,
                       std::string_view dos_path, bool reading) {
  if (file_) std::fclose(file_);
  const std::string& host = r.host;
  file_ = OpenHostFile(dos, host, mode, r.kind);
  if (!file_) return OpenError(errno);
  // A line is handed to the host in one piece: no stream buffer keeps part of it.
  if (!reading) std::setvbuf(file_, nullptr, _IONBF, 0);
  dos_path_ = std::string(dos_path);
  host_path_ = host;
  pending_.clear();
  reading_ = reading;
  return kOk;
}

int TextFile::OpenRead(const Dos& dos, std::string_view dos_path) {
  ResolvedPath r;
  if (int e = ResolveForOpen(dos, dos_path, r); e != kOk) return e;
  return OpenHost(dos, r, "rb", dos_path, true);
}

int TextFile::Append(const Dos& dos, std::string_view dos_path) {
  ResolvedPath r;
  if (int e = ResolveForOpen(dos, dos_path, r); e != kOk) return e;
  if (!Exists(r.host)) return kFileNotFound;
  return OpenHost(dos, r, "ab", dos_path, false);
}

int TextFile::Create(const Dos& dos, std::string_view dos_path) {
  ResolvedPath r;
  if (int e = ResolveForOpen(dos, dos_path, r); e != kOk) return e;
  return OpenHost(dos, r, "wb", dos_path, false);
}

// Peeks one byte and puts it back. A closed file, one open for writing or a read error also counts
// as the end, so loops on Eof stop.
bool TextFile::Eof() {
  if (!file_ || !reading_) return true;
  int c = std::getc(file_);
  if (c == EOF) return true;
  std::ungetc(c, file_);
  return false;
}

// LF, CR and CR LF each end a line: "A\r\nB" gives "A", then "B". At the end of the file the
// result is an empty line with kOk, so callers need Eof to tell it from a blank one.
int TextFile::ReadLine(text::Str& line) {
  line.clear();
  if (!file_ || !reading_) return kFileNotOpen;
  int c;
  while ((c = std::getc(file_)) != EOF) {
    if (c == '\n') break;
    if (c == '\r') {
      int next = std::getc(file_);
      // The byte after a lone CR belongs to the next line and goes back.
      if (next != '\n' && next != EOF) std::ungetc(next, file_);
      break;
    }
    line.push_back(static_cast<char>(c));  // characters past 255 are dropped
  }
  return std::ferror(file_) ? kReadPastEnd : kOk;
}

int TextFile::ReadLineToLf(text::Str& line) {
  line.clear();
  if (!file_ || !reading_) return kFileNotOpen;
  std::size_t crs = 0;  // CRs held back: they end the line if LF comes next
  int c;
  while ((c = std::getc(file_)) != EOF && c != '\n') {
    if (c == '\r') {
      ++crs;
      continue;
    }
    for (; crs > 0; --crs) line.push_back('\r');
    line.push_back(static_cast<char>(c));  // characters past 255 are dropped
  }
  if (c == EOF)
    for (; crs > 0; --crs) line.push_back('\r');
  return std::ferror(file_) ? kReadPastEnd : kOk;
}

int TextFile::Write(std::string_view s) {
  if (!file_ || reading_) return kFileNotOpen;
  pending_ += s;
  return kOk;
}

int TextFile::WriteLine(std::string_view s) {
  if (int e = Write(s); e != kOk) return e;
  pending_ += "\r\n";
  return WritePending();
}

// One write of what waits; when the host takes only part of it, the file is cut back to
// where it began (a device such as /dev/full has no size to go back to).
int TextFile::WritePending() {
  if (pending_.empty()) return kOk;
  std::error_code ec;
  const std::uintmax_t start = fs::is_regular_file(host_path_, ec)
                                   ? fs::file_size(host_path_, ec)
                                   : static_cast<std::uintmax_t>(-1);
  const bool whole = std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size();
  pending_.clear();
  if (whole) return kOk;
  std::clearerr(file_);
  if (!ec && start != static_cast<std::uintmax_t>(-1)) fs::resize_file(host_path_, start, ec);
  return kDiskWriteError;
}

int TextFile::Close() {
  if (!file_) return kFileNotOpen;
  const int pending = reading_ ? kOk : WritePending();
  int r = std::fclose(file_);
  file_ = nullptr;
  if (pending != kOk) return pending;
  return r == 0 || reading_ ? kOk : kDiskWriteError;
}

}  // namespace dos
