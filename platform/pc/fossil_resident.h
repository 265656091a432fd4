// The resident FOSSIL driver on interrupt 14h: ports 0..7 are the host lines of COM1..COM8.
// Each function is a small handler in a table, reading and writing the register block.
// It buffers nothing of its own: the line's buffers are its buffers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/dos/clock.h"
#include "platform/pc/cpu.h"
#include "platform/pc/host_line.h"

namespace pc {

namespace fossil {
constexpr std::uint8_t kVector = 0x14;
constexpr std::uint16_t kSignature = 0x1954;  // AX after function 04h
constexpr std::uint8_t kRevision = 5;
// Function numbers, in AH.
constexpr std::uint8_t kSetLine = 0x00;
constexpr std::uint8_t kSendWait = 0x01;
constexpr std::uint8_t kReceiveWait = 0x02;
constexpr std::uint8_t kStatus = 0x03;
constexpr std::uint8_t kInitialise = 0x04;
constexpr std::uint8_t kDeinitialise = 0x05;
constexpr std::uint8_t kDtr = 0x06;
constexpr std::uint8_t kFlushOutput = 0x08;
constexpr std::uint8_t kPurgeOutput = 0x09;
constexpr std::uint8_t kPurgeInput = 0x0A;
constexpr std::uint8_t kSendNoWait = 0x0B;
constexpr std::uint8_t kPeek = 0x0C;
constexpr std::uint8_t kFlowControl = 0x0F;
constexpr std::uint8_t kHighestFunction = kFlowControl;
constexpr std::uint16_t kNoByte = 0xFFFF;  // function 0Ch: nothing waiting
constexpr int kPorts = 8;
// Status in AH: line status.
constexpr std::uint8_t kStatusDataReady = 0x01;
constexpr std::uint8_t kStatusRoomToSend = 0x20;
constexpr std::uint8_t kStatusSendEmpty = 0x40;
constexpr std::uint8_t kStatusTimeout = 0x80;
// Status in AL: modem status. Bit 3 is always set.
constexpr std::uint8_t kStatusAlways = 0x08;
constexpr std::uint8_t kStatusCarrier = 0x80;
// How long "transmit with wait" waits for room before it answers with the timeout bit
// and the byte not sent (the caller tries again), and how long "receive with wait" waits
// for a byte while the carrier is up.
constexpr std::uint32_t kSendWaitMs = 50;
constexpr std::uint32_t kReceiveWaitMs = 60000;
}  // namespace fossil

class FossilResident {
 public:
  // The owner's table of the host lines of COM1..COM8, reached directly at every call.
  using Lines = std::array<HostLine*, fossil::kPorts>;

  FossilResident(dos::Clock& clock, const Lines& lines) : clock_(clock), lines_(lines) {}
  // Runs during the driver's own waits (the platform entry that moves host bytes).
  void SetWaitHook(std::function<void()> hook) { wait_hook_ = std::move(hook); }

  // The interrupt 14h entry.
  void Call(Registers& regs);
  InterruptHandler Handler();

  // Function 01h for each of the leading bytes of `bytes` on `port`, taken in one step
  // where each call would only pump a resting line (one entry) and send the byte into
  // the line's room, answering without the timeout bit. Returns how many were sent (0:
  // make the next call).
  std::size_t SendRun(int port, std::string_view bytes);

  // Function 03h on `port` without the interrupt: the status word it answers with (0 for
  // a port nobody answers for, as the cleared registers come back).
  std::uint16_t StatusOf(int port);
  // Its carrier bit alone, after the same pump (the other bits take nothing from the line).
  bool CarrierOf(int port);

  // The last line byte of function 00h per port, for inspection.
  std::uint8_t line_byte(int port) const { return line_bytes_[port]; }
  static LineFraming DecodeLineByte(std::uint8_t byte);

 private:
  using Function = void (FossilResident::*)(HostLine& line, int port, Registers& regs);
  void SetLine(HostLine& line, int port, Registers& regs);       // 00h
  void SendWait(HostLine& line, int port, Registers& regs);      // 01h
  void ReceiveWait(HostLine& line, int port, Registers& regs);   // 02h
  void Status(HostLine& line, int port, Registers& regs);        // 03h
  void Initialise(HostLine& line, int port, Registers& regs);    // 04h
  void Deinitialise(HostLine& line, int port, Registers& regs);  // 05h
  void Dtr(HostLine& line, int port, Registers& regs);           // 06h
  void FlushOutput(HostLine& line, int port, Registers& regs);   // 08h
  void PurgeOutput(HostLine& line, int port, Registers& regs);   // 09h
  void PurgeInput(HostLine& line, int port, Registers& regs);    // 0Ah
  void SendNoWait(HostLine& line, int port, Registers& regs);    // 0Bh
  void Peek(HostLine& line, int port, Registers& regs);          // 0Ch
  void FlowControl(HostLine& line, int port, Registers& regs);   // 0Fh
  std::uint16_t StatusWord(HostLine& line);
  void Wait();
  static const std::array<Function, fossil::kHighestFunction + 1>& Functions();

  dos::Clock& clock_;
  const Lines& lines_;
  std::function<void()> wait_hook_;
  std::array<std::uint8_t, fossil::kPorts> line_bytes_{};
  std::array<bool, fossil::kPorts> send_stalled_{};  // a byte timed out; don't wait again
};

}  // namespace pc
