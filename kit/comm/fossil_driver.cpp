#include "kit/comm/fossil_driver.h"

#include "kit/comm/send_hold.h"
#include "platform/dos/program_exit.h"
#include "text/control_chars.h"

namespace kit {
namespace {

using pc::fossil::kDtr, pc::fossil::kInitialise, pc::fossil::kNoByte, pc::fossil::kPeek,
    pc::fossil::kPurgeInput, pc::fossil::kReceiveWait, pc::fossil::kSendWait, pc::fossil::kSetLine,
    pc::fossil::kStatus;
constexpr std::uint8_t kCarrierDetect = pc::fossil::kStatusCarrier;  // AL of function 03h
constexpr std::uint8_t kTimedOut = pc::fossil::kStatusTimeout;       // AH of function 01h: not sent
using text::kCr;
constexpr std::uint32_t kDtrDropMs = 600;
constexpr std::uint32_t kModemGuardMs = 3000;
constexpr int kHangUpTries = 3;

constexpr char kTitle[] = "Korvex BBS System Version 1.0";
constexpr std::size_t kTitleWidth = 76;

pc::Registers Call(DoorRun& run, std::uint16_t port, std::uint8_t ah, std::uint8_t al = 0) {
  pc::Registers regs;
  FossilClearRegisters(regs);
  regs.set_ah(ah);
  regs.set_al(al);
  regs.dx = static_cast<std::uint16_t>(port - 1);
  run.machine.cpu.Intr(kFossilInterrupt, regs);
  return regs;
}

// Nobody else has hooked interrupt 14h: the resident driver's functions may be asked
// without it, to the same effect.
bool ResidentAnswers(DoorRun& run) {
  return run.machine.vectors.Get(kFossilInterrupt) == run.machine.serial.fossil().Handler();
}

// The code fills the top three bits of the line byte, and 9600 takes the highest one, E0h. Rates
// not listed get 00h, the same code as 100.
std::uint8_t SpeedCode(std::int32_t speed) {
  switch (speed) {
    case 100:
      return 0x00;
    case 150:
      return 0x20;
    case 300:
      return 0x40;
    case 600:
      return 0x60;
    case 1200:
      return 0x80;
    case 2400:
      return 0xA0;
    case 4800:
      return 0xC0;
    case 9600:
      return 0xE0;
    default:
      return 0x00;
  }
}

std::uint8_t ParityCode(char parity) {
  switch (parity) {
    case 'O':
    case 'o':
      return 0x08;
    case 'E':
    case 'e':
      return 0x18;
    default:
      return 0x00;
  }
}

[[noreturn]] void DriverMissing(DoorRun& run) {
  pc::Console& console = run.machine.console;
  console.ResetTextMode();
  std::string title(kTitle);
  title.resize(kTitleWidth, ' ');
  console.WriteLine(title);
  console.WriteLine(std::string(kTitleWidth, '\xC4'));
  console.WriteLine("\xFE BBS closed with errors.");
  console.WriteLine("\xFE Fossil driver is not loaded.");
  dos::ExitProgram(1, "Fossil driver is not loaded.");
}

}  // namespace

void FossilClearRegisters(pc::Registers& regs) {
  regs.Clear();
}

void FossilActivate(DoorRun& run, std::uint16_t port) {
  // The whole of AX must match the signature. DriverMissing does not return, so a return from here
  // means a driver answered.
  if (Call(run, port, kInitialise).ax != kFossilSignature) DriverMissing(run);
}

std::uint8_t FossilLineByte(std::int32_t speed, std::uint8_t data_bits, char parity,
                            std::uint8_t stop_bits) {
  std::uint8_t data_code = data_bits >= 5 && data_bits <= 8 ? data_bits - 5 : 0;
  std::uint8_t stop_code = stop_bits == 2 ? 0x04 : 0x00;
  return static_cast<std::uint8_t>(SpeedCode(speed) + data_code + ParityCode(parity) + stop_code);
}

void FossilSetLine(DoorRun& run, std::uint16_t port, std::int32_t speed, std::uint8_t data_bits,
                   char parity, std::uint8_t stop_bits) {
  if (speed == 0) return;
  Call(run, port, kSetLine, FossilLineByte(speed, data_bits, parity, stop_bits));
}

void FossilSetDtr(DoorRun& run, std::uint16_t port, bool on) {
  Call(run, port, kDtr, on ? 1 : 0);
}

bool FossilCarrier(DoorRun& run, std::uint16_t port) {
  if (ResidentAnswers(run)) return run.machine.serial.fossil().CarrierOf(port - 1);
  return (Call(run, port, kStatus).ax & kCarrierDetect) != 0;
}

void FossilPurgeInput(DoorRun& run, std::uint16_t port) {
  Call(run, port, kPurgeInput);
}

bool FossilCharReady(DoorRun& run, std::uint16_t port) {
  // All of AX is compared, so a received FFh with AH clear (00FFh) still counts as a byte.
  return Call(run, port, kPeek).ax != kNoByte;
}

// The driver waits a little for room; a byte it could not send is tried again for as long
// as the caller is connected (send_hold.h).
void FossilSendChar(DoorRun& run, std::uint16_t port, std::uint8_t c) {
  if (!(Call(run, port, kSendWait, c).ah() & kTimedOut)) return;
  SendHold hold(run);
  // Pass comes first: once it answers false the byte is not tried again and is lost. The timeout
  // bit means the byte was not taken, so a retry cannot send it twice.
  while (hold.Pass(FossilCarrier(run, port)) && (Call(run, port, kSendWait, c).ah() & kTimedOut)) {
  }
}

// While the resident driver itself answers interrupt 14h, the calls that would each send
// a byte into the line's room at once go to it as one run; any other byte is a call.
void FossilSendText(DoorRun& run, std::uint16_t port, const text::Str& s) {
  FossilSendBytes(run, port, s.view());
}

void FossilSendBytes(DoorRun& run, std::uint16_t port, std::string_view bytes) {
  pc::FossilResident& resident = run.machine.serial.fossil();
  const bool direct = ResidentAnswers(run);
  while (!bytes.empty()) {
    if (direct) {
      bytes.remove_prefix(resident.SendRun(port - 1, bytes));
      if (bytes.empty()) break;
    }
    FossilSendChar(run, port, static_cast<std::uint8_t>(bytes.front()));
    bytes.remove_prefix(1);
  }
}

// The line's end goes as the text does: as one run while the resident driver answers.
void FossilSendLine(DoorRun& run, std::uint16_t port, const text::Str& s) {
  FossilSendBytes(run, port, s.view());
  FossilSendBytes(run, port, kFossilLineEnd);
}

std::uint8_t FossilReadChar(DoorRun& run, std::uint16_t port) {
  // This function waits for a byte, so ask FossilCharReady first where the door must not block.
  return Call(run, port, kReceiveWait).al();
}

// The test peeks and does not take: a waiting CR keeps it true until something reads it.
bool FossilRinging(DoorRun& run, std::uint16_t port) {
  pc::Registers regs = Call(run, port, kPeek);
  return regs.ax != kNoByte && regs.al() == kCr;
}

// A DTR pulse; a modem that keeps the line after it is told to hang up with its escape
// and hang-up commands, at most three times.
bool FossilHangUp(DoorRun& run, std::uint16_t port) {
  FossilSetDtr(run, port, false);
  run.machine.DelayMs(kDtrDropMs);
  // DTR goes up again before the carrier is tested, so the port is left with DTR on whatever the
  // result.
  FossilSetDtr(run, port, true);
  if (FossilCarrier(run, port)) {
    for (int i = 0; i < kHangUpTries; ++i) {
      // The escape goes out without CR or LF, because a modem expects silence after it before it
      // enters command mode.
      FossilSendText(run, port, "+++");
      run.machine.DelayMs(kModemGuardMs);
      FossilSendLine(run, port, "ATH0");
      run.machine.DelayMs(kModemGuardMs);
      if (!FossilCarrier(run, port)) break;
    }
  }
  return !FossilCarrier(run, port);
}

}  // namespace kit
