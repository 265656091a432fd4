// A door run with a caller's line: a TestDoor whose configuration names a driver kind,
// COM1 and a speed, with an in-memory line attached to COM1 and the port opened as
// start-up opens it. Tests read what reached the wire and feed the caller's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/testing/test_door.h"
#include "platform/testing/memory_line.h"

namespace kit::testing {

inline constexpr std::uint8_t kFossilDriver = kFossilDriverKind;
inline constexpr std::uint8_t kUartDriver = kUartDriverKind;

struct SerialDoorOptions {
  std::uint8_t driver_kind = kUartDriver;
  std::int32_t speed = 38400;
  std::uint8_t port = 1;
  char parity = 'N';
  std::uint8_t data_bits = 8;
  std::uint8_t stop_bits = 1;
  // Run the open sequence (ComCheckDriver, ComOpen) in the constructor.
  bool open = true;
};

// Writes the options' line settings into the configuration, as the board would.
void ConfigureSerialPort(BoardConfig& config, const SerialDoorOptions& options);

struct SerialDoor : TestDoor {
  explicit SerialDoor(SerialDoorOptions options = {});
  SerialDoor(std::uint8_t driver_kind, std::int32_t speed);
  ~SerialDoor();

  // The caller types: the bytes arrive on the line and, on the UART path, the receive
  // interrupt takes them into the driver's ring at once (as they would have arrived
  // while the door was busy).
  void Feed(std::string_view bytes);
  // Everything that reached the wire, and the same with the record cleared.
  const std::string& Wire() const { return line.wire(); }
  std::string TakeWire() { return line.TakeWire(); }

  SerialDoorOptions options;
  pc::MemoryLine line;
};

}  // namespace kit::testing
