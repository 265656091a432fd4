#include "kit/comm/comm.h"

#include "kit/comm/fossil_driver.h"
#include "kit/comm/uart_driver.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

enum class Driver { kNone, kFossil, kUart };

constexpr std::uint8_t kFossilKind = 1;
constexpr std::uint8_t kUartKind = 2;

// A local node (speed 0) or an unknown driver kind has no line: every operation is a
// no-op and every query answers false. So has the UART path on a port outside the
// standard table, with overrides or without: the machine has a card (and a line) for
// COM1 to COM8 only, and an address nobody answers at would read as a carrier that never
// drops, so the watch would never see the caller go.
Driver Which(const DoorRun& run) {
  if (run.config.PortSpeed() == 0) return Driver::kNone;
  switch (run.config.DriverKind()) {
    case kFossilKind:
      return Driver::kFossil;
    case kUartKind: {
      std::uint8_t port = run.config.ComPort();
      return port >= 1 && port <= 8 ? Driver::kUart : Driver::kNone;
    }
    default:
      return Driver::kNone;
  }
}

std::uint16_t Port(const DoorRun& run) {
  return run.config.ComPort();
}

}  // namespace

// Bytes a terminal probe read past come first, in the order they arrived.
bool ComCharReady(DoorRun& run) {
  if (!run.caller_keys.typed_ahead.empty()) return true;
  switch (Which(run)) {
    case Driver::kFossil:
      return FossilCharReady(run, Port(run));
    case Driver::kUart:
      return UartCharReady(run);
    case Driver::kNone:
      break;
  }
  return false;
}

std::uint8_t ComReadChar(DoorRun& run) {
  if (auto& ahead = run.caller_keys.typed_ahead; !ahead.empty()) {
    std::uint8_t b = ahead.front();
    ahead.pop_front();
    return b;
  }
  switch (Which(run)) {
    case Driver::kFossil:
      return FossilReadChar(run, Port(run));
    case Driver::kUart:
      return UartReadChar(run);
    case Driver::kNone:
      break;
  }
  return 0;
}

bool ComCarrier(DoorRun& run) {
  if (run.line_hold.given_up) return false;  // a line that took nothing for too long
  switch (Which(run)) {
    case Driver::kFossil:
      return FossilCarrier(run, Port(run));
    case Driver::kUart:
      return UartCarrier(run);
    case Driver::kNone:
      break;
  }
  return false;
}

bool ComRinging(DoorRun& run) {
  switch (Which(run)) {
    case Driver::kFossil:
      return FossilRinging(run, Port(run));
    case Driver::kUart:
      return UartRinging(run);
    case Driver::kNone:
      break;
  }
  return false;
}

void ComSendText(DoorRun& run, const text::Str& s) {
  switch (Which(run)) {
    case Driver::kFossil:
      FossilSendText(run, Port(run), s);
      break;
    case Driver::kUart:
      UartSendText(run, s.view());
      break;
    case Driver::kNone:
      break;
  }
}

// The line ends differ: CR LF through the FOSSIL, LF CR through the UART driver.
void ComSendLine(DoorRun& run, const text::Str& s) {
  switch (Which(run)) {
    case Driver::kFossil:
      FossilSendLine(run, Port(run), s);
      break;
    case Driver::kUart:
      UartSendText(run, s.view());
      UartSendText(run, "\n\r");
      break;
    case Driver::kNone:
      break;
  }
}

void ComFlushInput(DoorRun& run) {
  run.caller_keys.typed_ahead.clear();
  switch (Which(run)) {
    case Driver::kFossil:
      FossilPurgeInput(run, Port(run));
      break;
    case Driver::kUart:
      UartFlushInput(run);
      break;
    case Driver::kNone:
      break;
  }
}

void ComHangUp(DoorRun& run) {
  switch (Which(run)) {
    case Driver::kFossil:
      FossilHangUp(run, Port(run));
      break;
    case Driver::kUart:
      UartHangUp(run);
      break;
    case Driver::kNone:
      break;
  }
}

void ComCheckDriver(DoorRun& run) {
  if (Which(run) == Driver::kFossil) FossilActivate(run, Port(run));
}

// The whole configured speed goes to the drivers: a rate above 65535 (115200) must not
// reach them as its low 16 bits.
void ComOpen(DoorRun& run) {
  const BoardConfig& c = run.config;
  switch (Which(run)) {
    case Driver::kFossil:
      FossilSetLine(run, Port(run), c.PortSpeed(), c.DataBits(), c.Parity(), c.StopBits());
      break;
    case Driver::kUart: {
      auto vector = static_cast<std::uint16_t>(text::StrToInt(c.UartVector()));
      auto base = static_cast<std::uint16_t>(text::StrToInt(c.UartBase()));
      UartOpen(run, Port(run), c.PortSpeed(), base, c.UartIrq(), vector, c.DataBits(), c.Parity(),
               c.StopBits());
      break;
    }
    case Driver::kNone:
      break;
  }
}

void ComClose(DoorRun& run) {
  if (Which(run) == Driver::kUart) UartClose(run);
}

bool ComLineAttached(DoorRun& run) {
  if (Which(run) == Driver::kNone) return true;
  const std::uint8_t port = Port(run);
  if (port < 1 || port > pc::SerialHardware::kComPorts) return true;
  return run.machine.serial.HasLine(port);
}

void OpenComm(DoorRun& run) {
  ComCheckDriver(run);
  ComOpen(run);
}

bool CallerLost(DoorRun& run) {
  bool carrier_lost = run.config.PortSpeed() != 0 && !ComCarrier(run) && !run.info.LocalOnly();
  return carrier_lost || run.host.CallerGone();
}

}  // namespace kit
