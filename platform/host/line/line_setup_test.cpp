/*
 * Port settings are parsed and lines attached here against real descriptors: socket pairs, pipes,
 * files, a pseudo-terminal and a loopback port. A set-up test builds a Rig, gives SetUpLines an
 * environment as a map, then plays the caller on the far end and the door on the machine's serial
 * hardware. The returned LineSetup owns the lines and its destructor detaches them from the
 * machine, so it must go before the Rig; declaring it after the Rig gives that order. A refused
 * set-up arrives as a thrown ProgramExit, which ExitCodeOf turns into a code and a report.
 */
#include "platform/host/line/line_setup.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>

#include <cstdio>

#include "platform/dos/program_exit.h"
#include "platform/host/line/line_spec.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/line_test_util.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

using testing::Drain;
using testing::ReadFor;
using testing::SocketPair;
using testing::WriteAll;

// Only the telnet switch counts in these: AttachHandle overwrites both character set switches with
// the DOORKIT_DROPFILE_CHARSET setting.
constexpr pc::LineFlags kTelnet{.telnet = true}, kRaw{};

TEST(ParseLineSpec, TheFormsAndFlags) {
  // The fd: form is checked against the process's open descriptors, so it needs a real one;
  // /dev/ttyS0 is accepted on its prefix and need not exist.
  SocketPair s;
  std::string error;
  auto none = ParseLineSpec("none", error);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->form, LineSpec::Form::kNone);
  auto stdio = ParseLineSpec("stdio,telnet,utf8", error);
  ASSERT_TRUE(stdio);
  EXPECT_EQ(stdio->form, LineSpec::Form::kStdio);
  EXPECT_TRUE(stdio->flags.telnet && stdio->flags.utf8);
  auto fd = ParseLineSpec("fd:" + std::to_string(s.door()) + ",raw", error);
  ASSERT_TRUE(fd) << error;
  EXPECT_EQ(fd->fd, s.door());
  EXPECT_FALSE(fd->flags.telnet || fd->flags.utf8);
  auto tcp = ParseLineSpec("tcp:bbs.example:2323,telnet", error);
  ASSERT_TRUE(tcp);
  EXPECT_EQ(tcp->host, "bbs.example");
  EXPECT_EQ(tcp->port, "2323");
  auto tcp6 = ParseLineSpec("tcp:[::1]:23", error);
  ASSERT_TRUE(tcp6);
  EXPECT_EQ(tcp6->host, "::1");
  auto dev = ParseLineSpec("/dev/ttyS0", error);
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->form, LineSpec::Form::kDevice);
  EXPECT_EQ(dev->path, "/dev/ttyS0");
}

TEST(ParseLineSpec, MalformedValuesSayWhatIsWrong) {
  // The less obvious rows: "fd:987654" is within the accepted range and fails only because nothing
  // is open there, "/tmp" is a directory and so no terminal, and "none," ends in an empty flag,
  // which counts as an unknown one.
  struct Case {
    const char* value;
    const char* says;
  } cases[] = {
      {"stdin", "is not none"},
      {"fd:", "descriptor number"},
      {"fd:x1", "descriptor number"},
      {"fd:987654", "is not open"},
      {"tcp:host", "tcp:HOST:PORT"},
      {"tcp::23", "tcp:HOST:PORT"},
      {"tcp:host:0", "tcp:HOST:PORT"},
      {"tcp:host:70000", "tcp:HOST:PORT"},
      {"stdio,ansi", "unknown flag"},
      {"stdio,raw,telnet", "raw cannot"},
      {"/tmp", "is not none"},
      {"none,", "unknown flag"},
      {"stdio,telnet,telnet", "\"telnet\" is given twice"},
      {"stdio,utf8,telnet,utf8", "\"utf8\" is given twice"},
      {"none,raw,raw", "\"raw\" is given twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseLineSpec(c.value, error)) << c.value;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.value << ": " << error;
  }
}

// The clock stands before the machine because members are built in this order and the machine is
// constructed from the clock.
struct Rig {
  dos::FakeClock clock;
  pc::Machine machine{clock};
};

// The exit code of a set-up that ends the program, with the line it reports; -1 when the
// set-up returns. Nothing goes to standard error directly: the program's name comes first.
int ExitCodeOf(Rig& rig, const std::map<std::string, std::string>& env, std::string& report) {
  ::testing::internal::CaptureStderr();
  int code = -1;
  try {
    // The result is a temporary, so a set-up that succeeds has its lines detached again at once;
    // `report` then keeps what the caller had in it.
    SetUpLines(rig.machine, env);
  } catch (const dos::ProgramExit& e) {
    code = e.code;
    report = e.report;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  return code;
}

TEST(SetUpLines, AMalformedValueEndsTheProgramWithOneLineNamingTheVariable) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* line;
  } cases[] = {
      {{{"DOORKIT_COM3", "tcp:nohost"}}, "DOORKIT_COM3: expected tcp:HOST:PORT"},
      {{{"DOORKIT_FOSSIL", "yes"}}, "DOORKIT_FOSSIL: expected 1 or 0"},
      {{{"DOORKIT_COM1", "none"}, {"DOORKIT_COM8", "serial"}}, "DOORKIT_COM8: "},
      {{{"DOORKIT_DROPFILE_CHARSET", "latin1"}},
       "DOORKIT_DROPFILE_CHARSET: expected cp437, utf8 or auto, not \"latin1\""},
  };
  for (const Case& c : cases) {
    Rig rig;
    std::string err;
    EXPECT_EQ(ExitCodeOf(rig, c.env, err), 1);
    // Position 0, not merely present: the report has to begin with the variable's name.
    EXPECT_EQ(err.find(c.line), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 0) << err;
  }
}

TEST(SetUpLines, FossilSettingDecidesWhetherInterrupt14hAnswers) {
  // An unset or empty value counts as "1", since only "0" turns the driver off. 1954h is the
  // signature a FOSSIL driver returns from function 04h; 0400h is AX still holding the function
  // number, so nothing answered.
  for (auto [value, ax] : {std::pair<std::string, int>{"1", 0x1954}, {"0", 0x0400}, {"", 0x1954}}) {
    Rig rig;
    auto lines = SetUpLines(rig.machine, {{"DOORKIT_FOSSIL", value}});
    pc::Registers regs;
    regs.set_ah(0x04);
    rig.machine.serial.cpu().Intr(0x14, regs);
    EXPECT_EQ(regs.ax, ax) << value;
  }
}

TEST(SetUpLines, InheritedDescriptorServesComPortAndFossilPort) {
  SocketPair s;
  Rig rig;
  auto lines = SetUpLines(rig.machine, {{"DOORKIT_COM2", "fd:" + std::to_string(s.door())}});
  EXPECT_EQ(lines->PollDescriptors(), std::vector<int>{s.door()});
  pc::HostLine& line = rig.machine.serial.line(2);
  EXPECT_TRUE(line.Carrier());
  WriteAll(s.far(), "hi");
  EXPECT_EQ(Drain(line, 2), "hi");
  pc::Registers regs;  // FOSSIL port 1 is COM2
  regs.set_ah(0x01);
  regs.set_al('!');
  regs.dx = 1;
  rig.machine.serial.cpu().Intr(0x14, regs);
  rig.machine.serial.FlushLines();
  EXPECT_EQ(ReadFor(s.far(), 1), "!");
  EXPECT_FALSE(rig.machine.serial.line(1).Carrier());  // none
  // This destroys the line, so the check below asks the machine for port 2 again instead of going
  // through `line`.
  lines.reset();
  EXPECT_FALSE(rig.machine.serial.line(2).Carrier());  // detached again
}

// A terminal of today types "ab", Backspace (DEL), "c" and Enter (CR LF, then a stray LF);
// a telnet line also answers the greeting's bytes, which are not what is checked here.
TEST(SetUpLines, TodaysKeysBecomeAPcsOnTelnetAndUtf8LinesAndRawLinesKeepTheirBytes) {
  struct Case {
    const char* flags;
    std::string door_gets;
  } cases[] = {
      {"",
       "ab\x7f"
       "c\r\n\n"},
      {",raw",
       "ab\x7f"
       "c\r\n\n"},
      {",utf8", "ab\bc\r\n"},
      {",telnet", "ab\bc\r\n"},
      {",telnet,utf8", "ab\bc\r\n"},  // folded once, not twice
  };
  for (const Case& c : cases) {
    SocketPair s;
    Rig rig;
    auto lines =
        SetUpLines(rig.machine, {{"DOORKIT_COM1", "fd:" + std::to_string(s.door()) + c.flags}});
    // The write stops between CR and LF, so the pair may reach the filter in two chunks. Seven
    // bytes are sent; a folding line delivers six: DEL becomes 08h, CR LF becomes CR, and the
    // stray LF stays. The literal is broken after \x7f because c is a hex digit and would join the
    // escape.
    WriteAll(s.far(),
             "ab\x7f"
             "c\r");
    WriteAll(s.far(), "\n\n");
    EXPECT_EQ(Drain(rig.machine.serial.line(1), c.door_gets.size()), c.door_gets) << c.flags;
  }
}

TEST(SetUpLines, ADropFilesHandleIsAttachedWithTelnetOrRaw) {
  SocketPair telnet, raw;
  Rig rig;
  auto lines = SetUpLines(rig.machine, {});
  EXPECT_EQ(lines->AttachHandle(1, telnet.door(), kTelnet), "");
  EXPECT_EQ(lines->AttachHandle(3, raw.door(), kRaw), "");
  // The list runs in port order and leaves out ports without a line, here COM2.
  EXPECT_EQ(lines->PollDescriptors(), (std::vector<int>{telnet.door(), raw.door()}));
  // The telnet line greets the caller with its options; the raw one sends nothing.
  EXPECT_EQ(ReadFor(telnet.far(), 1).substr(0, 1), "\xFF");
  // On a telnet line these three bytes would be a command (IAC WILL ECHO); a raw line must hand
  // them to the door unchanged and send no answer.
  WriteAll(raw.far(), "\xFF\xFB\x01");
  EXPECT_EQ(Drain(rig.machine.serial.line(3), 3), "\xFF\xFB\x01");
  EXPECT_EQ(ReadFor(raw.far(), 1, 100), "");
}

// DOORKIT_DROPFILE_CHARSET=utf8: the caller on the handle has a terminal of today.
TEST(SetUpLines, ADropFilesHandleTakesTheCharacterSetSetting) {
  struct Case {
    const char* charset;
    std::string wire;  // what the caller receives for the door's C4h (a line of the box set)
  };
  // auto: the PC's bytes until the kit's probe at the start finds a UTF-8 terminal.
  for (const Case& c : {Case{"", "\xC4"}, Case{"cp437", "\xC4"}, Case{"utf8", "\xE2\x94\x80"},
                        Case{"auto", "\xC4"}}) {
    SCOPED_TRACE(c.charset);
    SocketPair s;
    Rig rig;
    auto lines = SetUpLines(rig.machine, {{"DOORKIT_DROPFILE_CHARSET", c.charset}});
    // kRaw names no character set; the one in effect is what SetUpLines read from the environment
    // and kept for handles attached later.
    ASSERT_EQ(lines->AttachHandle(1, s.door(), kRaw), "");
    pc::HostLine& line = rig.machine.serial.line(1);
    // C4h in code page 437 is U+2500, which is E2 94 80 in UTF-8. The way back uses 81h, the
    // letter U+00FC, sent as C3 BC.
    line.Transmit(0xC4);
    line.Flush();
    EXPECT_EQ(ReadFor(s.far(), c.wire.size()), c.wire);
    // The caller's UTF-8 comes in as the PC's byte.
    WriteAll(s.far(), std::string(c.charset) == "utf8" ? "\xC3\xBC" : "\x81");
    EXPECT_EQ(Drain(line, 1), "\x81");
  }
}

TEST(SetUpLines, ADropFilesHandleThatIsNotOpenIsRefusedAndNothingAttached) {
  Rig rig;
  auto lines = SetUpLines(rig.machine, {});
  int fds[2];
  // Opening and closing a pipe yields a number known to be free. It is used before anything else
  // is opened, since the next open could take the same number.
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(lines->AttachHandle(1, fds[0], kTelnet),
            "descriptor " + std::to_string(fds[0]) + " is not open");
  EXPECT_TRUE(lines->PollDescriptors().empty());
  EXPECT_FALSE(rig.machine.serial.line(1).Carrier());
}

TEST(SetUpLines, ADropFilesHandleOnSomethingThatIsNoLineIsRefusedByWhatItIs) {
  Rig rig;
  auto lines = SetUpLines(rig.machine, {});
  dos::testing::TempDir dir;
  const std::string plain = dir / "plain";
  std::FILE* f = std::fopen(plain.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct Case {
    int fd;
    const char* what;
  };
  const int file = open(plain.c_str(), O_RDONLY);
  const int directory = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  const int null = open("/dev/null", O_RDWR);
  for (const Case& c : {Case{file, "a regular file"}, Case{directory, "a directory"},
                        Case{null, "a character device"}}) {
    ASSERT_GE(c.fd, 0);
    // The three numbers are open, so ParseLineSpec accepts them and the refusal comes from
    // IsLineDescriptor. /dev/null shows that being a character device is not enough: isatty must
    // agree.
    EXPECT_EQ(lines->AttachHandle(1, c.fd, kRaw), "descriptor " + std::to_string(c.fd) + " is " +
                                                      c.what +
                                                      ", not a socket, a terminal or a pipe");
    close(c.fd);
  }
  EXPECT_TRUE(lines->PollDescriptors().empty());
  EXPECT_FALSE(rig.machine.serial.line(1).Carrier());
}

TEST(SetUpLines, StdioIsTheCallersConnection) {
  SocketPair s;
  // Descriptors 0 and 1 are the test program's own, so they are saved here and put back before any
  // EXPECT runs; a failure printed earlier would go down the caller's socket.
  int saved_in = dup(0), saved_out = dup(1);
  dup2(s.door(), 0);
  dup2(s.door(), 1);
  std::string got, sent;
  bool carrier = false;
  {
    // The inner scope ends the line while 0 and 1 still name the socket, before they are restored.
    Rig rig;
    auto lines = SetUpLines(rig.machine, {{"DOORKIT_COM1", "stdio,telnet"}});
    pc::HostLine& line = rig.machine.serial.line(1);
    carrier = line.Carrier();
    WriteAll(s.far(), "a\r\n");
    got = Drain(line, 2);
    line.Transmit(0xFF);
    line.Flush();
    sent = ReadFor(s.far(), 8);
  }
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);
  EXPECT_TRUE(carrier);
  EXPECT_EQ(got, "a\r");
  // Eight bytes: the greeting IAC WILL ECHO and IAC WILL SUPPRESS-GO-AHEAD, three each, then the
  // door's single FFh doubled, as telnet requires for a data byte of that value.
  EXPECT_EQ(sent, "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFF");
}

TEST(SetUpLines, TcpServerThatIsNotThereRefusesTheStart) {
  int port;
  {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname tells which. The socket never
    // listens and is closed, so a connection to that number is refused.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    close(fd);
  }
  Rig rig;
  std::string report;
  const std::string where = "127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(ExitCodeOf(rig, {{"DOORKIT_COM1", "tcp:" + where}}, report), 1);
  EXPECT_EQ(report, "DOORKIT_COM1: cannot connect to " + where + ": Connection refused");
  EXPECT_FALSE(rig.machine.serial.HasLine(1));
}

TEST(SetUpLines, DeviceThatDoesNotOpenRefusesTheStartAndLeavesNoLineAttached) {
  SocketPair s;
  Rig rig;
  std::string report;
  // The missing device passes the parser because of its /dev/ prefix and fails only when opened.
  // Ports are connected in ascending order, so COM1 is already attached by then; the exception
  // destroys the half-filled set-up, whose destructor detaches it.
  const auto env = std::map<std::string, std::string>{
      {"DOORKIT_COM1", "fd:" + std::to_string(s.door())}, {"DOORKIT_COM2", "/dev/no-such-modem"}};
  EXPECT_EQ(ExitCodeOf(rig, env, report), 1);
  EXPECT_EQ(report.find("DOORKIT_COM2: "), 0u) << report;
  EXPECT_FALSE(rig.machine.serial.HasLine(1));  // the line opened first is let go again
  EXPECT_FALSE(rig.machine.serial.HasLine(2));
}

TEST(SetUpLines, KnowsWhichTerminalIsTheCallersLine) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  // ptsname answers from a buffer of its own, so the path is copied into a string. The line opens
  // this slave side, and UsesTerminal matches it by device number, which /dev/null does not share.
  std::string path = ptsname(master);
  Rig rig;
  auto lines = SetUpLines(rig.machine, {{"DOORKIT_COM1", path}});
  EXPECT_TRUE(lines->UsesTerminal(path));
  EXPECT_FALSE(lines->UsesTerminal("/dev/null"));
  lines.reset();
  close(master);
}

}  // namespace
}  // namespace host
