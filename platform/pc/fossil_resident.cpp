/*
 * Serves serial-port calls by using AH to pick a member function from a table and DX to pick the
 * host line it works on, with the register block carrying arguments in and answers out. Handlers
 * that report line state or move a byte pump the line first, so their answer reflects what the
 * host has just delivered. SendRun, StatusOf and CarrierOf give C++ callers the same work without
 * an interrupt. The send paths share a per-port stalled flag that decides whether a blocked send
 * may wait again.
 */
#include "platform/pc/fossil_resident.h"

#include <algorithm>

namespace pc {

using namespace fossil;

namespace {

// A vector holds a plain function pointer, so the object travels as the context; it must outlive
// every vector entry that names it.
void Trampoline(void* context, Registers& regs) {
  static_cast<FossilResident*>(context)->Call(regs);
}

}  // namespace

InterruptHandler FossilResident::Handler() {
  return InterruptHandler{&Trampoline, this};
}

const std::array<FossilResident::Function, kHighestFunction + 1>& FossilResident::Functions() {
  static const std::array<Function, kHighestFunction + 1> table = [] {
    // Value-initialised, so the numbers with no entry (07h, 0Dh, 0Eh) stay null, which Call tests
    // before it jumps.
    std::array<Function, kHighestFunction + 1> t{};
    t[kSetLine] = &FossilResident::SetLine;
    t[kSendWait] = &FossilResident::SendWait;
    t[kReceiveWait] = &FossilResident::ReceiveWait;
    t[kStatus] = &FossilResident::Status;
    t[kInitialise] = &FossilResident::Initialise;
    t[kDeinitialise] = &FossilResident::Deinitialise;
    t[kDtr] = &FossilResident::Dtr;
    t[kFlushOutput] = &FossilResident::FlushOutput;
    t[kPurgeOutput] = &FossilResident::PurgeOutput;
    t[kPurgeInput] = &FossilResident::PurgeInput;
    t[kSendNoWait] = &FossilResident::SendNoWait;
    t[kPeek] = &FossilResident::Peek;
    t[kFlowControl] = &FossilResident::FlowControl;
    return t;
  }();
  return table;
}

void FossilResident::Call(Registers& regs) {
  // DX is unsigned, so the upper bound alone keeps the index valid. A refused call leaves the
  // registers as they came.
  int port = regs.dx;
  if (port >= kPorts || regs.ah() > kHighestFunction) return;  // not ours: nothing answers
  Function f = Functions()[regs.ah()];
  if (!f) return;
  (this->*f)(*lines_[port], port, regs);
}

// Bits 7..5 speed (000 leaves the line's own speed: the rates above 9600 all code as
// 000), 4..3 parity (01 odd, 11 even, else none), bit 2 two stop bits, 1..0 word length.
LineFraming FossilResident::DecodeLineByte(std::uint8_t byte) {
  // E3h, for example, gives index 7 (9600), parity 00 (none), one stop bit and 5 + 3 = 8 data
  // bits.
  static const std::uint32_t speeds[8] = {0, 150, 300, 600, 1200, 2400, 4800, 9600};
  LineFraming f;
  f.speed_bps = speeds[byte >> 5];
  std::uint8_t parity = (byte >> 3) & 0x03;
  f.parity = parity == 1 ? 'O' : parity == 3 ? 'E' : 'N';
  f.stop_bits = (byte & 0x04) ? 2 : 1;
  f.data_bits = static_cast<std::uint8_t>(5 + (byte & 0x03));
  return f;
}

// The line as it stands: the function that asks has pumped it already.
std::uint16_t FossilResident::StatusWord(HostLine& line) {
  // With a byte waiting, room to send and carrier up, AH is 61h and AL 88h, so the word is 6188h.
  std::uint8_t ah = 0;
  if (line.ByteWaiting()) ah |= kStatusDataReady;
  if (line.StatusCts()) ah |= kStatusRoomToSend | kStatusSendEmpty;
  std::uint8_t al = kStatusAlways;
  if (line.StatusCarrier()) al |= kStatusCarrier;
  return static_cast<std::uint16_t>(ah << 8 | al);
}

// One step of a waiting loop: the hook lets host bytes move, and the delay keeps the loop from
// spinning.
void FossilResident::Wait() {
  if (wait_hook_) wait_hook_();
  clock_.DelayMs(1);
}

void FossilResident::SetLine(HostLine& line, int port, Registers& regs) {
  line_bytes_[port] = regs.al();
  line.ApplyFraming(DecodeLineByte(regs.al()));
  line.PumpIfDue();
  regs.ax = StatusWord(line);
}

// Waits for room while the carrier is up, at most kSendWaitMs; a byte that finds no
// room by then is not sent (the timeout bit says so), and while the line stays blocked
// later bytes answer at once: the caller does the waiting.
void FossilResident::SendWait(HostLine& line, int port, Registers& regs) {
  std::uint8_t byte = regs.al();
  line.PumpIfDue();
  if (!line.StatusCts() && !send_stalled_[port]) {
    double start = clock_.MonotonicMs();
    while (!line.StatusCts() && line.StatusCarrier() &&
           clock_.MonotonicMs() - start < kSendWaitMs) {
      Wait();
      line.PumpIfDue();
    }
  }
  if (line.StatusCts()) {
    send_stalled_[port] = false;
    line.Send(byte);
    regs.ax = StatusWord(line);
  } else {
    // Stalled only while the carrier is up: without it the loop above ends at once anyway, and a
    // caller who connects later gets a full wait.
    send_stalled_[port] = line.StatusCarrier();
    regs.ax = static_cast<std::uint16_t>(StatusWord(line) | (kStatusTimeout << 8));
  }
}

std::size_t FossilResident::SendRun(int port, std::string_view bytes) {
  if (port < 0 || port >= kPorts) return 0;
  HostLine& line = *lines_[port];
  if (!line.status_latched() || !line.StatusCts()) return 0;
  // Each single call would use up one resting entry and one byte of room, so the smallest count
  // wins: 100 bytes, room for 40 and 25 entries send 25.
  std::size_t n =
      std::min({bytes.size(), line.send_room(), static_cast<std::size_t>(line.RestingEntries())});
  if (n == 0) return 0;
  line.PassRestingEntries(static_cast<int>(n));
  send_stalled_[port] = false;
  line.SendRun(bytes.substr(0, n));
  return n;
}

// A byte already received is delivered even after the carrier drops. Success leaves AH zero; a
// lost carrier and an expired wait both answer 8000h.
void FossilResident::ReceiveWait(HostLine& line, int, Registers& regs) {
  line.PumpIfDue();
  double start = clock_.MonotonicMs();
  while (!line.ByteWaiting() && line.StatusCarrier() &&
         clock_.MonotonicMs() - start < kReceiveWaitMs) {
    Wait();
    line.PumpIfDue();
  }
  if (line.ByteWaiting()) {
    regs.ax = line.TakeByte();
  } else {
    regs.ax = static_cast<std::uint16_t>(kStatusTimeout << 8);
  }
}

void FossilResident::Status(HostLine& line, int, Registers& regs) {
  line.PumpIfDue();
  regs.ax = StatusWord(line);
}

std::uint16_t FossilResident::StatusOf(int port) {
  if (port < 0 || port >= kPorts) return 0;
  Registers regs;
  Status(*lines_[port], port, regs);
  return regs.ax;
}

bool FossilResident::CarrierOf(int port) {
  if (port < 0 || port >= kPorts) return false;
  HostLine& line = *lines_[port];
  line.PumpIfDue();
  return line.StatusCarrier();
}

void FossilResident::Initialise(HostLine& line, int, Registers& regs) {
  line.SetDtr(true);
  regs.ax = kSignature;
  regs.set_bl(kHighestFunction);
  regs.set_bh(kRevision);
}

void FossilResident::Deinitialise(HostLine&, int, Registers&) {}

void FossilResident::Dtr(HostLine& line, int, Registers& regs) {
  // Flushed first, because lowering DTR hangs the line up.
  line.Flush();
  line.SetDtr(regs.al() != 0);
}

void FossilResident::FlushOutput(HostLine& line, int, Registers&) {
  line.Flush();
}

void FossilResident::PurgeOutput(HostLine&, int, Registers&) {}

void FossilResident::PurgeInput(HostLine& line, int, Registers&) {
  line.PurgeInput();
}

void FossilResident::SendNoWait(HostLine& line, int port, Registers& regs) {
  line.PumpIfDue();
  if (line.StatusCts()) {
    // Room has returned, so the next SendWait that finds the line blocked may wait again.
    send_stalled_[port] = false;
    line.Send(regs.al());
    regs.ax = 1;
  } else {
    regs.ax = 0;
  }
}

void FossilResident::Peek(HostLine& line, int, Registers& regs) {
  line.PumpIfDue();
  // A waiting FFh reads as 00FFh, so it can't be mistaken for kNoByte.
  regs.ax = line.ByteWaiting() ? line.PeekByte() : kNoByte;
}

void FossilResident::FlowControl(HostLine&, int, Registers&) {}

}  // namespace pc
