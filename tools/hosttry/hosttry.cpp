// hosttry: the sysop's side of the host without a door. It fills the local screen with
// every character of the PC set and a pattern of colours, then shows each key it reads as
// its PC key bytes. Keys: q ends normally, x ends through a program exit (code 3), s
// sounds a 440 Hz tone for 50 ms, l switches the lock lights, b rings the console bell,
// e throws an exception that is no program exit, t calls std::terminate, m allocates until
// the memory runs out (std::bad_alloc, under an address-space limit), n does so where no
// handler can take it.
// A caller gone (SIGHUP, SIGTERM, SIGINT, SIGQUIT) ends it with code 2.
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos/program_exit.h"
#include "platform/host/session/host_session.h"

namespace {

// hosttry has no caller: no lines are attached.
class NoLines : public host::LineSetup {
 public:
  std::vector<int> PollDescriptors() const override { return {}; }
  std::vector<pc::HostLine*> HostLines() const override { return {}; }
  bool UsesTerminal(const std::string&) const override { return false; }
};

[[noreturn]] void GrowUntilMemoryRunsOut() {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (;;) {
    blocks.push_back(std::make_unique<char[]>(1 << 20));
    blocks.back()[0] = 1;
  }
}

std::string Hex(std::uint8_t b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

// Rows 1-4: characters 00h-FFh, 64 a row, grey on black. Row 6: the 16 foregrounds on
// black; row 7: white on the 8 backgrounds; row 8: the blinking attributes 80h-8Fh.
void DrawPattern(pc::Machine& m) {
  for (int i = 0; i < 256; ++i)
    m.video.Put(i % 64 + 1, i / 64 + 1, static_cast<std::uint8_t>(i), 0x07);
  for (int c = 0; c < 16; ++c) m.video.Put(c + 1, 6, 'A' + c, static_cast<std::uint8_t>(c));
  for (int c = 0; c < 8; ++c)
    m.video.Put(c + 1, 7, 'a' + c, static_cast<std::uint8_t>(c << 4 | 0x0F));
  for (int c = 0; c < 16; ++c)
    m.video.Put(c + 1, 8, '0' + c % 10, static_cast<std::uint8_t>(0x80 | c << 4 | 0x0F));
}

void Loop(pc::Machine& m, const host::HostOffer& host) {
  m.console.Window(1, 10, 80, m.video.rows());
  m.console.WriteLine("hosttry ready rows=" + std::to_string(m.video.rows()));
  for (;;) {
    if (host.CallerGone()) {
      m.console.WriteLine("caller gone");
      dos::ExitProgram(2);
    }
    if (!m.keyboard.KeyPressed()) {
      m.IdlePoll();
      continue;
    }
    std::uint8_t k = m.keyboard.ReadKey();
    std::string line = "key " + Hex(k);
    if (k == 0) line += " " + Hex(m.keyboard.ReadKey());
    m.console.WriteLine(line);
    if (k == 'q') return;
    if (k == 'x') dos::ExitProgram(3);
    if (k == 's') {
      m.speaker.Sound(440);
      m.DelayMs(50);
      m.speaker.NoSound();
    }
    if (k == 'l') m.keyboard.SetFlags(m.keyboard.flags() ^ 0x50);  // Caps and Scroll
    if (k == 'b') m.console.Write(7);
    if (k == 'e') throw std::runtime_error("hosttry: an exception no door throws");
    if (k == 't') std::terminate();
    if (k == 'm') GrowUntilMemoryRunsOut();
    if (k == 'n') []() noexcept { GrowUntilMemoryRunsOut(); }();  // no handler can take it
  }
}

}  // namespace

int main(int argc, char** argv) {
  host::HostSession session(argc, argv,
                            [](pc::Machine&, const auto&) { return std::make_unique<NoLines>(); });
  return session.Run([&] {
    pc::Machine& m = session.machine();
    DrawPattern(m);
    Loop(m, session.offer());
  });
}
