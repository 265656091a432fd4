/*
 * Drives TermiosLine through a real pseudo-terminal and checks the resulting device settings
 * through a second descriptor. Framing flags and the choice of rate are tested directly on the
 * static functions, without a device. The last tests cover how a line ends and which paths Open
 * refuses.
 */
#include "platform/host/line/line_termios.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "platform/testing/line_test_util.h"

namespace host {
namespace {

using testing::Drain;
using testing::PumpUntil;
using testing::ReadFor;
using testing::WriteAll;

// A pseudo-terminal pair: the line opens the terminal side by its path, the test plays
// the modem on the master side.
struct Pty {
  // The terminal side cannot be opened until unlockpt has run, so the path is usable only after
  // these steps.
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    path = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  // Terminal settings belong to the device rather than to a descriptor, so a fresh open reads what
  // the line has set.
  termios Settings() const {
    termios t{};
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    tcgetattr(fd, &t);
    close(fd);
    return t;
  }
  int master = -1;
  std::string path;
};

std::unique_ptr<TermiosLine> OpenLine(const Pty& pty) {
  std::string error;
  auto line = TermiosLine::Open(pty.path, {}, error);
  // EXPECT, because ASSERT needs a function returning void; callers assert the pointer themselves.
  EXPECT_TRUE(line) << error;
  return line;
}

TEST(TermiosLine, OpensTheDeviceRawAndPassesBytesBothWays) {
  Pty pty;
  auto line = OpenLine(pty);
  ASSERT_TRUE(line);
  termios t = pty.Settings();
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_cflag & HUPCL);
  std::string all;
  // The 256 values include those a cooked terminal would act on or change, such as 3 (interrupt),
  // 4 (end of file) and 13 (turned into a newline).
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  WriteAll(pty.master, all);
  EXPECT_EQ(Drain(*line, 256), all);
  for (char c : all) line->Transmit(static_cast<std::uint8_t>(c));
  line->Flush();
  EXPECT_EQ(ReadFor(pty.master, 256), all);
  EXPECT_TRUE(line->Carrier());
  EXPECT_FALSE(line->Ring());
}

// A pseudo-terminal takes the rate and the stop bits; the kernel keeps it at 8 bits
// without parity whatever is asked, so the rest of the framing is checked on its own.
TEST(TermiosLine, SpeedAndFramingAreApplied) {
  Pty pty;
  auto line = OpenLine(pty);
  ASSERT_TRUE(line);
  line->ApplyFraming({9600, 8, 'N', 2});
  termios t = pty.Settings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  line->ApplyFraming({115200, 8, 'N', 1});
  t = pty.Settings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  line->ApplyFraming({0, 8, 'N', 2});  // no rate given: the device keeps its own
  t = pty.Settings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
}

TEST(TermiosLine, FramingInTermiosTerms) {
  struct Case {
    pc::LineFraming f;
    tcflag_t size, parity;
    bool two_stop;
  } cases[] = {
      {{2400, 7, 'E', 2}, CS7, PARENB, true},
      {{2400, 8, 'O', 1}, CS8, PARENB | PARODD, false},
      {{2400, 5, 'M', 1}, CS5, PARENB | PARODD | CMSPAR, false},
      {{2400, 6, 'S', 1}, CS6, PARENB | CMSPAR, false},
      {{2400, 8, 'N', 1}, CS8, 0, false},
  };
  for (const Case& c : cases) {
    termios t{};
    // The flags SetFraming has to clear start out set, so a stale one would show: the 'N' case
    // must end with no parity and one stop bit. CREAD is not part of the framing and must survive.
    t.c_cflag = CS5 | PARENB | PARODD | CMSPAR | CSTOPB | CREAD;
    TermiosLine::SetFraming(c.f, t);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.f.parity;
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity) << c.f.parity;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop) << c.f.parity;
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
  }
}

TEST(TermiosLine, NearestRateForSpeedsTermiosLacks) {
  EXPECT_EQ(TermiosLine::NearestSpeed(38400), static_cast<speed_t>(B38400));
  EXPECT_EQ(TermiosLine::NearestSpeed(33600), static_cast<speed_t>(B38400));
  // 14400 lies 4800 from both 9600 and 19200, and the later table entry wins; 23040 is 3840 above
  // 19200 but 15360 below 38400.
  EXPECT_EQ(TermiosLine::NearestSpeed(14400), static_cast<speed_t>(B19200));  // a tie
  EXPECT_EQ(TermiosLine::NearestSpeed(23040), static_cast<speed_t>(B19200));
}

TEST(TermiosLine, CarrierIsLostWhenTheOtherSideCloses) {
  Pty pty;
  auto line = OpenLine(pty);
  ASSERT_TRUE(line);
  close(pty.master);
  // Keeps the destructor from closing the same number again, which could by then belong to another
  // open file.
  pty.master = -1;
  EXPECT_TRUE(PumpUntil(*line, [&] { return !line->Carrier(); }));
}

TEST(TermiosLine, DroppingDtrOnADeviceWithoutModemLinesHangsUp) {
  Pty pty;
  auto line = OpenLine(pty);
  ASSERT_TRUE(line);
  // With modem lines SetDtr only lowers the DTR line and Carrier follows DCD, so the hang-up
  // checked below would not apply.
  if (line->has_modem_lines()) GTEST_SKIP() << "this pseudo-terminal has modem lines";
  line->Transmit('z');
  line->SetDtr(false);
  EXPECT_FALSE(line->Carrier());
  EXPECT_EQ(ReadFor(pty.master, 1), "z");  // what was sent went out first
}

TEST(TermiosLine, NotATerminalIsRefused) {
  std::string error;
  // /dev/null opens without trouble and is turned down by isatty; the missing path fails in open
  // itself, hence the two messages.
  EXPECT_FALSE(TermiosLine::Open("/dev/null", {}, error));
  EXPECT_NE(error.find("not a terminal"), std::string::npos);
  EXPECT_FALSE(TermiosLine::Open("/dev/no-such-modem", {}, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace host
