// The door's side of a resident FOSSIL driver: each operation clears the register block,
// fills AH, AL and DX (the port counted from 0) and issues interrupt 14h.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_run.h"
#include "platform/pc/cpu.h"
#include "platform/pc/fossil_resident.h"
#include "text/pstring.h"

namespace kit {

inline constexpr std::uint8_t kFossilInterrupt = pc::fossil::kVector;
inline constexpr std::uint16_t kFossilSignature = pc::fossil::kSignature;

void FossilClearRegisters(pc::Registers& regs);
// The port is the COM number as configured (from 1).
void FossilActivate(DoorRun& run, std::uint16_t port);
// `speed` is the configured rate, all 32 bits of it; 0 makes no call.
void FossilSetLine(DoorRun& run, std::uint16_t port, std::int32_t speed, std::uint8_t data_bits,
                   char parity, std::uint8_t stop_bits);
void FossilSetDtr(DoorRun& run, std::uint16_t port, bool on);
bool FossilCarrier(DoorRun& run, std::uint16_t port);
void FossilPurgeInput(DoorRun& run, std::uint16_t port);
bool FossilCharReady(DoorRun& run, std::uint16_t port);
void FossilSendChar(DoorRun& run, std::uint16_t port, std::uint8_t c);
void FossilSendText(DoorRun& run, std::uint16_t port, const text::Str& s);
// Bytes of any length, as FossilSendText of its pieces sends them.
void FossilSendBytes(DoorRun& run, std::uint16_t port, std::string_view bytes);
// The text, then kFossilLineEnd.
void FossilSendLine(DoorRun& run, std::uint16_t port, const text::Str& s);
inline constexpr std::string_view kFossilLineEnd = "\r\n";
std::uint8_t FossilReadChar(DoorRun& run, std::uint16_t port);
bool FossilRinging(DoorRun& run, std::uint16_t port);
// True when the carrier is gone at the end.
bool FossilHangUp(DoorRun& run, std::uint16_t port);

// The line byte of function 00h: speed, data bits, parity and stop-bit codes summed.
std::uint8_t FossilLineByte(std::int32_t speed, std::uint8_t data_bits, char parity,
                            std::uint8_t stop_bits);

}  // namespace kit
