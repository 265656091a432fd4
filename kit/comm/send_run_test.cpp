// A text sent as runs (the card or the resident driver taking many bytes in one step) is
// the text sent byte by byte: the same caller bytes at the same pumps of the line, the
// same registers, the same clock, whatever happens on the line in the middle of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/comm/comm.h"
#include "kit/comm/send_hold.h"
#include "kit/comm/uart_driver.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/test_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/testing/resting_line.h"

namespace kit {
namespace {

using pc::UartRegister;
using testing::kFossilDriver;
using testing::kUartDriver;

constexpr int kRestEntries = 9;  // not a whole number of bytes' accesses on the UART
constexpr std::size_t kRoom = 23;

struct LineDoor : testing::TestDoor {
  explicit LineDoor(std::uint8_t kind) : line(kRestEntries, kRoom) {
    testing::ConfigureSerialPort(run.config, {.driver_kind = kind, .speed = 38400});
    testing::GiveTime(run, 3600);  // a hold keeps the watch of the caller's time
    machine.serial.AttachLine(1, &line);
    OpenComm(run);
  }
  ~LineDoor() { machine.serial.AttachLine(1, nullptr); }
  pc::RestingLine line;
};

// What the caller, the card and the driver show afterwards.
struct Outcome {
  std::string sent;
  std::vector<std::size_t> sent_at_pump;
  std::uint64_t elapsed_ms = 0;
  std::uint8_t ier = 0, lcr = 0, mcr = 0, lsr = 0, msr = 0;
  bool xoff_held = false, interrupts_on = false, carrier = false;
  std::uint16_t fossil_status = 0;
  bool operator==(const Outcome&) const = default;
};

// Interrupt 14h through a handler of its own: the kit then makes every call.
void Relay(void* resident, pc::Registers& regs) {
  static_cast<pc::FossilResident*>(resident)->Call(regs);
}

using FarEnd = std::function<void(LineDoor&)>;

Outcome Send(std::uint8_t kind, bool by_byte, const FarEnd& far_end) {
  LineDoor door(kind);
  pc::SerialHardware& hw = door.machine.serial;
  if (by_byte && kind == kUartDriver) hw.ports().SetTrace([](char, std::uint16_t, std::uint8_t) {});
  if (by_byte && kind == kFossilDriver) {
    door.machine.vectors.Set(pc::fossil::kVector, pc::InterruptHandler{&Relay, &hw.fossil()});
  }
  if (!by_byte && kind == kUartDriver) {
    EXPECT_GE(hw.DirectCard(door.run.uart.base), 0);
  }
  door.line.SetPumpHook([&] { far_end(door); });
  std::string text;
  for (int i = 0; text.size() < 600; ++i) text += "line " + std::to_string(i) + " of the text, ";
  for (std::size_t at = 0; at < text.size(); at += 200) ComSendText(door.run, text.substr(at, 200));
  ComSendLine(door.run, "and the end");

  Outcome o;
  o.sent = door.line.sent();
  o.sent_at_pump = door.line.sent_at_pump();
  o.elapsed_ms = door.clock.elapsed_ms();
  pc::Uart8250& card = hw.uart(1);
  o.ier = card.Peek(UartRegister::kInterruptEnable);
  o.lcr = card.Peek(UartRegister::kLineControl);
  o.mcr = card.Peek(UartRegister::kModemControl);
  o.lsr = card.Peek(UartRegister::kLineStatus);
  o.msr = card.Read(static_cast<std::uint16_t>(UartRegister::kModemStatus));  // with its deltas
  o.xoff_held = door.run.uart.xoff_held;
  o.interrupts_on = door.machine.cpu.interrupts_enabled();
  o.carrier = ComCarrier(door.run);
  pc::Registers regs;
  regs.set_ah(pc::fossil::kStatus);
  door.machine.cpu.Intr(pc::fossil::kVector, regs);
  o.fossil_status = regs.ax;
  hw.ports().SetTrace(nullptr);
  return o;
}

TEST(SendRun, RunsAreTheBytesOneByOne) {
  struct Case {
    const char* what;
    FarEnd far_end;
    std::uint64_t held_ms;  // on the UART; the FOSSIL driver waits in steps of its own
  } cases[] = {
      {"nothing happens", [](LineDoor&) {}, 0},
      {"an XOFF mid-text, XON at 250 ms",
       [](LineDoor& d) {
         if (d.line.pumps() == 12) d.line.Feed("\x13");
         bool held = d.run.uart.xoff_held && d.line.waiting() == 0;
         if (d.clock.elapsed_ms() >= 250 && held) d.line.Feed("\x11");
       },
       250},
      {"the line full mid-text until 300 ms",
       [](LineDoor& d) {
         if (d.line.pumps() == 15) d.line.SetClearToSend(false);
         if (d.clock.elapsed_ms() >= 300) d.line.SetClearToSend(true);
       },
       300},
      {"the caller typing mid-text",
       [](LineDoor& d) {
         if (d.line.pumps() == 20) d.line.Feed("abc");
       },
       0},
      {"carrier lost mid-text",
       [](LineDoor& d) {
         if (d.line.pumps() == 18) d.line.SetCarrier(false);
       },
       0},
  };
  for (const Case& c : cases) {
    for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
      SCOPED_TRACE(std::string(c.what) + (kind == kUartDriver ? " (UART)" : " (FOSSIL)"));
      Outcome runs = Send(kind, false, c.far_end), bytes = Send(kind, true, c.far_end);
      EXPECT_EQ(runs.sent, bytes.sent);
      EXPECT_EQ(runs.sent_at_pump, bytes.sent_at_pump);
      EXPECT_EQ(runs.elapsed_ms, bytes.elapsed_ms);
      EXPECT_TRUE(runs == bytes);
      if (kind == kUartDriver) {  // held until the far end let go, looked at pass by pass
        EXPECT_GE(runs.elapsed_ms, c.held_ms);
        EXPECT_LE(runs.elapsed_ms, c.held_ms + 2 * SendHold::kPassMs);
      }
      EXPECT_GT(runs.sent_at_pump.size(), 10u);  // the line rested and pumped all along
    }
  }
}

}  // namespace
}  // namespace kit
