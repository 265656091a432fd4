/*
 * Builds a door on an in-memory serial line: the settings go into the configuration, the line is
 * attached to its COM port, and only then is the port opened, so the open sequence runs with both
 * in place.
 */
#include "kit/testing/serial_door.h"

#include "kit/comm/comm.h"

namespace kit::testing {

void ConfigureSerialPort(BoardConfig& c, const SerialDoorOptions& o) {
  c.SetU8(BoardConfig::kDriverKind, o.driver_kind);
  c.SetU8(BoardConfig::kComPort, o.port);
  c.SetI32(BoardConfig::kPortSpeed, o.speed);
  c.SetU8(BoardConfig::kParity, static_cast<std::uint8_t>(o.parity));
  c.SetU8(BoardConfig::kDataBits, o.data_bits);
  c.SetU8(BoardConfig::kStopBits, o.stop_bits);
}

SerialDoor::SerialDoor(SerialDoorOptions o) : options(o) {
  ConfigureSerialPort(run.config, o);
  // A port outside the machine's range still goes into the configuration but gets no line, so port
  // 0 gives a door with nothing attached.
  if (o.port >= 1 && o.port <= pc::SerialHardware::kComPorts) {
    machine.serial.AttachLine(o.port, &line);
  }
  if (o.open) OpenComm(run);
}

SerialDoor::SerialDoor(std::uint8_t driver_kind, std::int32_t speed)
    : SerialDoor(SerialDoorOptions{.driver_kind = driver_kind, .speed = speed}) {}

SerialDoor::~SerialDoor() {
  // The line dies with this object: detach it before the machine can touch it again.
  if (options.port >= 1 && options.port <= pc::SerialHardware::kComPorts) {
    machine.serial.AttachLine(options.port, nullptr);
  }
}

void SerialDoor::Feed(std::string_view bytes) {
  line.Feed(bytes);
  machine.Service();
}

}  // namespace kit::testing
