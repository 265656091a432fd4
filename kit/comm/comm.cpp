#include "kit/comm/comm.h"

#include "kit/comm/fossil_driver.h"
#include "kit/comm/uart_driver.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

std::uint16_t Port(const DoorRun& run) {
  return run.config.ComPort();
}

// The FOSSIL driver is asked for the configured port on every call.
constexpr ComDriver kFossil = {
    .check = [](DoorRun& run) { FossilActivate(run, Port(run)); },
    .open =
        [](DoorRun& run) {
          const BoardConfig& c = run.config;
          FossilSetLine(run, Port(run), c.PortSpeed(), c.DataBits(), c.Parity(), c.StopBits());
        },
    .close = [](DoorRun&) {},  // the port is left as it is
    .char_ready = [](DoorRun& run) { return FossilCharReady(run, Port(run)); },
    .read_char = [](DoorRun& run) { return FossilReadChar(run, Port(run)); },
    .carrier = [](DoorRun& run) { return FossilCarrier(run, Port(run)); },
    .ringing = [](DoorRun& run) { return FossilRinging(run, Port(run)); },
    .send_text = [](DoorRun& run, std::string_view s) { FossilSendBytes(run, Port(run), s); },
    .send_line = [](DoorRun& run, const text::Str& s) { FossilSendLine(run, Port(run), s); },
    .line_end = kFossilLineEnd,
    .flush_input = [](DoorRun& run) { FossilPurgeInput(run, Port(run)); },
    .hang_up = [](DoorRun& run) { FossilHangUp(run, Port(run)); },
};

// The UART driver keeps the port it opened.
constexpr ComDriver kUart = {
    .check = [](DoorRun&) {},
    .open =
        [](DoorRun& run) {
          const BoardConfig& c = run.config;
          auto vector = static_cast<std::uint16_t>(text::StrToInt(c.UartVector()));
          auto base = static_cast<std::uint16_t>(text::StrToInt(c.UartBase()));
          UartOpen(run, Port(run), c.PortSpeed(), base, c.UartIrq(), vector, c.DataBits(),
                   c.Parity(), c.StopBits());
        },
    .close = UartClose,
    .char_ready = UartCharReady,
    .read_char = UartReadChar,
    .carrier = UartCarrier,
    .ringing = UartRinging,
    .send_text = UartSendText,
    .send_line =
        [](DoorRun& run, const text::Str& s) {
          UartSendText(run, s.view());
          UartSendText(run, kUartLineEnd);
        },
    .line_end = kUartLineEnd,
    .flush_input = UartFlushInput,
    .hang_up = UartHangUp,
};

// A local node (speed 0) or an unknown driver kind has no line. Neither has the UART path
// on a port outside the standard table, with overrides or without: the machine has a card
// (and a line) for COM1 to COM8 only, and an address nobody answers at would read as a
// carrier that never drops, so the watch would never see the caller go.
const ComDriver& DriverFor(const BoardConfig& c) {
  if (c.PortSpeed() == 0) return kNoComDriver;
  switch (c.DriverKind()) {
    case kFossilDriverKind:
      return kFossil;
    case kUartDriverKind:
      return c.ComPort() >= 1 && c.ComPort() <= pc::SerialHardware::kComPorts ? kUart
                                                                              : kNoComDriver;
    default:
      return kNoComDriver;
  }
}

const ComDriver& PickDriver(DoorRun& run) {
  run.com_driver = &DriverFor(run.config);
  return *run.com_driver;
}

}  // namespace

// Bytes a terminal probe read past come first, in the order they arrived.
bool ComCharReady(DoorRun& run) {
  return !run.caller_keys.typed_ahead.empty() || run.com_driver->char_ready(run);
}

std::uint8_t ComReadChar(DoorRun& run) {
  if (auto& ahead = run.caller_keys.typed_ahead; !ahead.empty()) {
    std::uint8_t b = ahead.front();
    ahead.pop_front();
    return b;
  }
  return run.com_driver->read_char(run);
}

bool ComCarrier(DoorRun& run) {
  if (run.line_hold.given_up) return false;  // a line that took nothing for too long
  return run.com_driver->carrier(run);
}

bool ComRinging(DoorRun& run) {
  return run.com_driver->ringing(run);
}

void ComSendText(DoorRun& run, const text::Str& s) {
  run.com_driver->send_text(run, s.view());
}

void ComSendRun(DoorRun& run, std::string_view bytes) {
  run.com_driver->send_text(run, bytes);
}

std::string_view ComLineEnd(const DoorRun& run) {
  return run.com_driver->line_end;
}

void ComSendLine(DoorRun& run, const text::Str& s) {
  run.com_driver->send_line(run, s);
}

void ComFlushInput(DoorRun& run) {
  run.caller_keys.typed_ahead.clear();
  run.com_driver->flush_input(run);
}

void ComHangUp(DoorRun& run) {
  run.com_driver->hang_up(run);
}

void ComCheckDriver(DoorRun& run) {
  PickDriver(run).check(run);
}

// The whole configured speed goes to the drivers: a rate above 65535 (115200) must not
// reach them as its low 16 bits.
void ComOpen(DoorRun& run) {
  PickDriver(run).open(run);
}

void ComClose(DoorRun& run) {
  run.com_driver->close(run);
}

bool ComLineAttached(DoorRun& run) {
  if (&DriverFor(run.config) == &kNoComDriver) return true;
  const std::uint8_t port = Port(run);
  if (port < 1 || port > pc::SerialHardware::kComPorts) return true;
  return run.machine.serial.HasLine(port);
}

void OpenComm(DoorRun& run) {
  ComCheckDriver(run);
  ComOpen(run);
}

bool CarrierLost(DoorRun& run) {
  return run.config.PortSpeed() != 0 && !ComCarrier(run) && !run.info.LocalOnly();
}

bool CallerLost(DoorRun& run) {
  return CarrierLost(run) || run.host.CallerGone();
}

}  // namespace kit
