/*
 * Makes, stores, reads and compares the token, with the file as the only state kept between calls.
 * Loading an absent file and replacing one share a path: random bytes become hex, go into a
 * temporary file beside the target, and that is renamed over it. An existing file has its type,
 * owner and mode checked before its text. ReadToken answers trouble with an empty string, where
 * the loading and writing functions throw.
 */
#include "tools/doorkit/web/web_token.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tools/doorkit/board_file.h"

namespace doorkit::web {
namespace {

bool IsToken(std::string_view t) {
  if (t.size() != 2 * kTokenBytes) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw BoardError(path + ": " + what);
}

void WriteNew(const std::string& path, const std::string& token) {
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!dir.empty() && !std::filesystem::exists(dir, ec)) {
    // The parents as any program makes them; the token's own directory for the sysop alone.
    std::filesystem::create_directories(dir.parent_path(), ec);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) Fail(dir.string(), std::strerror(errno));
  }
  const std::string temp = path + ".new";
  // A file left by an interrupted run would make O_EXCL fail. O_EXCL in turn ensures that the 0600
  // applies, since open sets a mode only on a file it creates.
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Fail(temp, std::strerror(errno));
  const std::string line = token + "\n";
  bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  // The call stands left of && so that it runs even after a failed write, as close does below.
  // Syncing before the rename keeps the final name from pointing at unwritten data after a crash.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    unlink(temp.c_str());
    Fail(path, why);
  }
}

}  // namespace

std::string DefaultTokenFile() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
    return std::string(xdg) + "/doorkit/web-token";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/doorkit/web-token";
}

std::string NewToken() {
  unsigned char bytes[kTokenBytes];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw BoardError(std::string("no random bytes: ") + std::strerror(errno));
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // High half first: 0xA7 becomes a, then 7.
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

std::string ReadToken(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  // Two bytes over the 64 digits leave room for a CR LF ending; a longer run of digits fills them
  // and fails the length test.
  char buf[2 * kTokenBytes + 2];
  ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  std::string_view t(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
  return IsToken(t) ? std::string(t) : std::string();
}

std::string LoadOrCreateToken(const std::string& path) {
  struct stat st {};
  // lstat looks at a link itself, so a symbolic link fails the plain-file test below even when its
  // target would pass.
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) Fail(path, std::strerror(errno));
    const std::string token = NewToken();
    WriteNew(path, token);
    return token;
  }
  if (!S_ISREG(st.st_mode)) Fail(path, "not a plain file");
  if (st.st_uid != geteuid()) Fail(path, "belongs to another user");
  if (st.st_mode & (S_IRWXG | S_IRWXO))
    Fail(path, "others may read or write it (chmod 600 it, or make a new one with --new-token)");
  std::string token = ReadToken(path);
  if (token.empty()) Fail(path, "holds no token (make a new one with --new-token)");
  return token;
}

std::string ReplaceToken(const std::string& path) {
  const std::string token = NewToken();
  WriteNew(path, token);
  return token;
}

bool TokensEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Gathers differing bits without leaving early: c against d gives 0x63 ^ 0x64 = 7, and no later
  // byte can clear them.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace doorkit::web
