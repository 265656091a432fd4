/*
 * Checks the parser on literal meminfo text, then the live figure of the host running the tests.
 */
#include "platform/host/machine/free_memory.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(FreeMemory, MemAvailableInKilobytes) {
  EXPECT_EQ(ParseMemAvailableKb("MemTotal:       16318540 kB\n"
                                "MemFree:         1234567 kB\n"
                                "MemAvailable:    9876543 kB\n"
                                "Buffers:          123456 kB\n"),
            9876543u);
  // No newline here: the line ends where the text does.
  EXPECT_EQ(ParseMemAvailableKb("MemAvailable: 12 kB"), 12u);
  EXPECT_FALSE(ParseMemAvailableKb("MemTotal: 100 kB\nMemFree: 50 kB\n").has_value());
  EXPECT_FALSE(ParseMemAvailableKb("MemAvailable:\n").has_value());
  // Clamped while the digits are read, so it cannot wrap to a small figure.
  EXPECT_EQ(ParseMemAvailableKb("MemAvailable: 99999999999 kB\n"), 0xFFFFFFFFu);
}

TEST(FreeMemory, HostReportsSomething) {
  // Needs a readable /proc/meminfo, as a failed read gives 0.
  EXPECT_GT(HostFreeMemoryKb(), 0u);
}

}  // namespace
}  // namespace host
