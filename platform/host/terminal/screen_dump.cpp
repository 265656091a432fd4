/*
 * Turns the emulated text screen into a text dump and writes it to a file. FormatScreenDump walks
 * the cells through an Out, which tracks the position in the caller's buffer, and WriteScreenDump
 * passes the result to plain file calls. Its static buffer is shared by all calls, so two dumps
 * must not overlap.
 */
#include "platform/host/terminal/screen_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pc/bios_keyboard.h"
#include "text/cp437.h"

namespace host {
namespace {

// Appends without a bounds check or a closing NUL: the buffer must be large enough for the whole
// dump.
class Out {
 public:
  explicit Out(char* buf) : buf_(buf) {}
  void Char(char c) { buf_[n_++] = c; }
  void Text(const char* s) {
    while (*s) Char(*s++);
  }
  void Number(unsigned v) {
    char digits[12];
    int len = 0;
    // Runs at least once, so 0 still gives a digit. Digits come lowest first (25 is stored as 5,
    // 2) and are then written backwards.
    do {
      digits[len++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    while (len) Char(digits[--len]);
  }
  void Hex(std::uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    Char(kDigits[b >> 4]);
    Char(kDigits[b & 0x0F]);
  }
  // Covers code points up to FFFFh: 2588h becomes E2 96 88.
  void Utf8(char32_t cp) {
    if (cp < 0x80) {
      Char(static_cast<char>(cp));
    } else if (cp < 0x800) {
      Char(static_cast<char>(0xC0 | (cp >> 6)));
      Char(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      Char(static_cast<char>(0xE0 | (cp >> 12)));
      Char(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      Char(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  void Light(bool on, char letter) { Char(on ? letter : static_cast<char>(letter + 'a' - 'A')); }
  std::size_t size() const { return n_; }

 private:
  char* buf_;
  std::size_t n_ = 0;
};

}  // namespace

std::size_t FormatScreenDump(const pc::TextVideo& video, std::uint8_t flags, char* buf) {
  Out out(buf);
  out.Text("rows=");
  out.Number(video.rows());
  out.Text(" cursor=");
  out.Number(video.cursor_col());
  out.Char(',');
  out.Number(video.cursor_row());
  out.Text(" border=");
  out.Number(video.border());
  out.Text(" lights=");
  out.Light(flags & pc::BiosKeyboard::kCapsLock, 'C');
  out.Light(flags & pc::BiosKeyboard::kNumLock, 'N');
  out.Light(flags & pc::BiosKeyboard::kScrollLock, 'S');
  out.Char('\n');
  for (int row = 1; row <= video.rows(); ++row) {
    for (int col = 1; col <= pc::TextVideo::kColumns; ++col)
      out.Utf8(text::Cp437ToUnicode(video.Char(col, row)));
    out.Char('\n');
  }
  for (int row = 1; row <= video.rows(); ++row) {
    for (int col = 1; col <= pc::TextVideo::kColumns; ++col) out.Hex(video.Attr(col, row));
    out.Char('\n');
  }
  return out.size();
}

bool WriteScreenDump(const char* path, const pc::TextVideo& video, std::uint8_t flags) {
  static char buf[kScreenDumpMax];
  std::size_t len = FormatScreenDump(video, flags, buf);
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < len) {
    ssize_t n = write(fd, buf + done, len - done);
    // An interrupted write is tried again; a short one just moves `done` on.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bool ok = done == len;
  // Closes first, so the descriptor is released even after a failed write.
  return close(fd) == 0 && ok;
}

}  // namespace host
