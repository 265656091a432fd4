// The local terminal on a pseudo-terminal whose far side the test plays.
#include "platform/host/terminal/local_tty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/pc/bios_keyboard.h"
#include "platform/pc/text_video.h"

namespace host {
namespace {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    path_ = ptsname(master_);
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 60;
    ioctl(master_, TIOCSWINSZ, &ws);
    // Held open so the far side stays up, and to look at the line settings.
    peek_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    close(peek_);
    close(master_);
  }
  const char* path() const { return path_.c_str(); }
  termios Settings() const {
    termios t{};
    tcgetattr(peek_, &t);
    return t;
  }
  // Another program on the same terminal changes its mode.
  void SetSettings(const termios& t) { tcsetattr(peek_, TCSANOW, &t); }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd p{peek_, POLLIN, 0};
    poll(&p, 1, 1000);  // the bytes have crossed over
  }
  // What the program wrote to the terminal so far.
  std::string Shown() {
    std::string out;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 20) > 0) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, n);
    }
    return out;
  }

 private:
  int master_ = -1;
  int peek_ = -1;
  std::string path_;
};

struct LocalTtyTest : testing::Test {
  void SetUp() override {
    before = pty.Settings();
    std::string error;
    auto device = TtyTerminal::Open(pty.path(), error);
    ASSERT_TRUE(device) << error;
    tty = std::make_unique<LocalTty>(std::move(device), video, [this] { return now_ms; });
    keyboard.AttachSource(tty.get());
  }
  std::string Keys() {
    std::string out;
    while (keyboard.KeyPressed()) out += static_cast<char>(keyboard.ReadKey());
    return out;
  }

  Pty pty;
  termios before{};
  double now_ms = 0;
  pc::TextVideo video;
  pc::BiosKeyboard keyboard;
  std::unique_ptr<LocalTty> tty;
};

TEST_F(LocalTtyTest, RawForTheRunAndRestoredAfter) {
  ASSERT_TRUE(tty->Start());
  termios raw = pty.Settings();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(tty->rows(), 60);
  std::string shown = pty.Shown();
  EXPECT_NE(shown.find("\x1b[?7l"), std::string::npos);
  EXPECT_NE(shown.find("\x1b[2J"), std::string::npos);

  video.SetCursor(5, 3);
  tty->Finish();
  termios after = pty.Settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(pty.Shown(), "\x1b[3;5H\x1b[0m\x1b[?25h\x1b[?7h\x1b[3;5H");
  tty->Finish();  // a second way out finds nothing more to do
  EXPECT_EQ(pty.Shown(), "");
}

TEST_F(LocalTtyTest, TypedKeysArriveAsPcKeys) {
  ASSERT_TRUE(tty->Start());
  pty.Type("\x1b[21;5~\xc3\xa9\x03\r\x1bx");
  EXPECT_EQ(Keys(), std::string("\x00\x67\x82\x03\r\x00\x2d", 7));
}

TEST_F(LocalTtyTest, LoneEscIsAKeyOnceTheTimeoutPassed) {
  ASSERT_TRUE(tty->Start());
  pty.Type("\x1b");
  EXPECT_FALSE(keyboard.KeyPressed());
  ASSERT_TRUE(tty->TimeoutLeftMs().has_value());
  now_ms = KeyDecoder::kEscTimeoutMs;
  EXPECT_EQ(Keys(), "\x1b");
}

TEST_F(LocalTtyTest, ScreenChangesAreDrawnWhenTheDoorLooksForKeys) {
  ASSERT_TRUE(tty->Start());
  pty.Shown();
  video.Put(1, 2, 0x07, 0x0C);  // BEL in a cell: its glyph, not a beep
  now_ms = 1000;
  keyboard.KeyPressed();
  std::string shown = pty.Shown();
  EXPECT_NE(shown.find("\x1b[2;1H\x1b[0;91;40m\xe2\x80\xa2"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\a'), std::string::npos);
  // Within the refresh interval a poll does not draw; a forced refresh does.
  video.Put(2, 2, 'x', 0x0C);
  now_ms += 1;
  keyboard.KeyPressed();
  EXPECT_EQ(pty.Shown(), "");
  tty->Refresh(true);
  EXPECT_EQ(pty.Shown(), "\x1b[?25l\x1b[2;2Hx\x1b[1;1H\x1b[?25h");
}

// A shell that put the terminal back into line mode while the door was stopped (a read
// of one byte at least, blocking): reading still returns at once with nothing, and the
// next look at the terminal takes it back in raw mode and draws the whole screen.
TEST_F(LocalTtyTest, ModeChangedUnderTheDoorIsTakenBackAndTheScreenDrawnWhole) {
  ASSERT_TRUE(tty->Start());
  termios raw = pty.Settings();
  pty.Shown();
  termios line_mode = before;
  line_mode.c_lflag |= ICANON | ECHO;
  line_mode.c_cc[VMIN] = 1;
  line_mode.c_cc[VTIME] = 0;
  pty.SetSettings(line_mode);
  EXPECT_FALSE(keyboard.KeyPressed());  // would block for good on a blocking descriptor

  tty->Reclaim();
  termios again = pty.Settings();
  EXPECT_EQ(again.c_lflag, raw.c_lflag);
  EXPECT_EQ(again.c_cc[VMIN], raw.c_cc[VMIN]);
  std::string shown = pty.Shown();
  EXPECT_NE(shown.find("\x1b[?7l"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x1b[2J"), std::string::npos) << shown;
  pty.Type("k");
  EXPECT_EQ(Keys(), "k");

  tty->Reclaim();  // nothing changed since: nothing drawn
  EXPECT_EQ(pty.Shown(), "");
}

// A stop gives the shell its terminal as it was; the continued door takes it back, and
// the settings put back at the end are still the first ones.
TEST_F(LocalTtyTest, SuspendGivesTheTerminalBackAndReclaimTakesItAgain) {
  ASSERT_TRUE(tty->Start());
  tty->Suspend();
  EXPECT_EQ(pty.Settings().c_lflag, before.c_lflag);
  pty.Shown();
  tty->Reclaim();
  EXPECT_EQ(pty.Settings().c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(pty.Shown().find("\x1b[2J"), std::string::npos);
  tty->Finish();
  EXPECT_EQ(pty.Settings().c_lflag, before.c_lflag);
}

// A terminal that takes nothing (its program stopped reading) costs the door a drawing,
// never a wait for good.
TEST(TtyTerminalWrite, TerminalThatTakesNothingGivesUpAfterItsWait) {
  Pty pty;
  std::string error;
  auto device = TtyTerminal::Open(pty.path(), error);
  ASSERT_TRUE(device) << error;
  ASSERT_TRUE(device->EnterRawMode());
  EXPECT_FALSE(device->Write(std::string(4 * 1024 * 1024, 'x')));  // a blocking write never returns
  EXPECT_FALSE(device->hung_up());
  pty.Shown();  // the far side reads again: writing goes on
  EXPECT_TRUE(device->Write("y"));
}

}  // namespace
}  // namespace host
