// DOS files on the Linux file system: DOS paths (drive letters mapped to host
// directories, backslashes, names matched without regard to case), the directory search
// behind FileExists, record files of a fixed record size, text files, DOS error numbers
// and the run-time error's line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "text/pstring.h"

namespace dos {

// DOS error numbers as the run-time reports them.
enum DosError : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadPastEnd = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
};

// What the host had at a resolved path when it was looked up.
enum class HostKind : std::uint8_t { kUnknown, kMissing, kRegular, kDirectory, kOther };

struct ResolvedPath {
  std::string host;  // the host path, or empty on error
  int error = kOk;   // kPathNotFound for an unmapped drive or a missing directory
  // Seen on the way (the lookup stats each name once); kUnknown where the host would not
  // let it look (a directory that cannot be searched) or for a drive's directory.
  HostKind kind = HostKind::kUnknown;
};
const char* ErrorMeaning(int code);
// The DOS number for a host error (errno) while opening or creating a file.
int OpenError(int host_errno);
// Opens a host file as fopen's `mode` asks, through the host's open where it has one. A
// path opened for reading ("r", "r+") that names no regular file (a FIFO, a device, a
// socket) is not opened: errno ENXIO, which OpenError takes as a missing file, so nothing
// the door reads can block or be endless. A path opened to be written ("w", "a") that is a
// symbolic link is refused (ELOOP), never written through. `seen` is what a lookup just
// found there (a regular file needs no second look).
std::FILE* OpenHostFile(const Dos& dos, const std::string& host, const char* mode,
                        HostKind seen = HostKind::kUnknown);
// Whether a DOS path names something that is there but is no regular file (a FIFO, a
// device, a socket, a directory): what start-up refuses by name.
bool IsNotRegularFile(const Dos& dos, std::string_view dos_path);
// The same but for a directory, which opens as access denied.
bool IsSpecialFile(const Dos& dos, std::string_view dos_path);
// IsNotRegularFile for a path already resolved, and whether a regular file is there.
bool IsNotRegularFile(const ResolvedPath& resolved);
bool IsRegularFile(const ResolvedPath& resolved);
// The size of a regular file; 0 when there is none at the path.
std::uintmax_t FileSize(const Dos& dos, std::string_view dos_path);

// Turns a DOS path into a host path. A leading drive letter becomes the drive's mapped
// host directory (an unmapped drive is kPathNotFound); backslashes become slashes; a path
// without a drive letter is a host path as it stands. Each component that exists is
// matched without regard to case (an exact match first, else the first matching name in
// byte order); a last component that does not exist keeps the case written (for
// creating). A directory on the way that is missing, or is a file, is kPathNotFound.
ResolvedPath ResolvePath(const Dos& dos, std::string_view dos_path);

// The directory search for a normal file: directories do not count; * and ? in the last
// component are wildcards, matched without regard to case.
bool FileExists(const Dos& dos, std::string_view dos_path);

// Dos::file_mode for a file others may open at the same time: read/write, deny none.
inline constexpr std::uint8_t kFileModeDenyNone = 0x42;

// A file of fixed-size records, opened for reading and writing or created/truncated.
// Open honours the access bits of Dos::file_mode (0 read, 1 write, 2 read/write); a
// read/write open of a file the host lets us only read opens it for reading, and a later
// Write reports kAccessDenied.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  int Open(const Dos& dos, std::string_view dos_path, std::size_t record_size);
  // The same for a path already resolved (the DOS path is kept for the messages).
  int Open(const Dos& dos, const ResolvedPath& resolved, std::string_view dos_path,
           std::size_t record_size);
  int Rewrite(const Dos& dos, std::string_view dos_path, std::size_t record_size);
  // Reads the next record in full: kReadPastEnd when the file has no whole record left.
  int Read(std::span<std::uint8_t> record);
  // The whole records the file holds, from its start.
  std::size_t WholeRecords() const;
  // Reads the next records into `records` (a whole number of them) in one step; `read`
  // says how many arrived whole: kReadPastEnd when fewer than asked. The records after
  // those are left as they were.
  int ReadRecords(std::span<std::uint8_t> records, std::size_t& read);
  // The same straight into `scratch`, a buffer of the caller's: past the `read` whole
  // records its bytes are unspecified (a record that arrived only in part).
  int ReadRecordsInto(std::span<std::uint8_t> scratch, std::size_t& read);
  int Write(std::span<const std::uint8_t> record);
  void Close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& dos_path() const { return dos_path_; }

 private:
  int OpenHost(const Dos& dos, const ResolvedPath& r, const char* mode, std::string_view dos_path,
               std::size_t record_size, bool writable);
  void SwitchDirection(bool to_write);

  std::FILE* file_ = nullptr;
  std::size_t record_size_ = 0;
  std::string dos_path_;
  bool writable_ = false;
  bool last_was_write_ = false;
};

// A text file read line by line (CR LF, LF or CR ends a line; a line longer than 255
// characters is cut to 255 and the rest of it skipped), or written by appending to an
// existing file or after creating it. Reading a file opened for writing, or the other
// way round, is kFileNotOpen. What Write gives waits for the end of its line: WriteLine
// writes the whole line at once and flushes, so a log line is on disk at once, and a line
// the disk did not take (a full disk) is cut off again, so the file ends at the last whole
// line and the next line starts clean.
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  int OpenRead(const Dos& dos, std::string_view dos_path);
  int Append(const Dos& dos, std::string_view dos_path);
  int Create(const Dos& dos, std::string_view dos_path);
  bool Eof();
  int ReadLine(text::Str& line);
  // A line that ends at LF, as files written today end: the CRs just before the LF are
  // part of the line end (CR LF, and CR CR LF as some boards write it); a CR anywhere else
  // is text.
  int ReadLineToLf(text::Str& line);
  int Write(std::string_view s);
  int WriteLine(std::string_view s);  // the text, then CR LF
  int Close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& dos_path() const { return dos_path_; }

 private:
  int OpenHost(const Dos& dos, const ResolvedPath& r, const char* mode, std::string_view dos_path,
               bool reading);

  int WritePending();

  std::FILE* file_ = nullptr;
  std::string dos_path_;
  std::string host_path_;
  std::string pending_;  // the line being written, until its end
  bool reading_ = false;
};

// The line a run-time error leaves on the local console and standard error: the number,
// its meaning and the DOS path when there is one.
std::string RunTimeErrorLine(int code, std::string_view dos_path);

}  // namespace dos
