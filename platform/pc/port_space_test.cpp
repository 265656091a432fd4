#include "platform/pc/port_space.h"

#include <gtest/gtest.h>

#include <string>

namespace pc {
namespace {

// Answers every read with its own mark plus the offset.
struct MarkDevice : PortDevice {
  explicit MarkDevice(std::uint8_t mark) : mark(mark) {}
  std::uint8_t Read(std::uint16_t offset) override { return Peek(offset); }
  void Write(std::uint16_t, std::uint8_t) override {}
  std::uint8_t Peek(std::uint16_t offset) const override {
    return static_cast<std::uint8_t>(mark + offset);
  }
  std::uint8_t mark;
};

// The same accesses in any order reach the same devices, whichever was reached last.
TEST(PortSpace, EachPortReachesItsDeviceWhateverWasReachedBefore) {
  MarkDevice a(0x10), b(0x80), pic(0x40);
  PortSpace ports;
  ports.Map(0x20, 2, &pic);
  ports.Map(0x3F8, 8, &a);
  ports.Map(0x3FC, 2, &b);  // a later claim over part of a's range wins there
  struct Case {
    std::uint16_t port;
    std::uint8_t value;
  };
  const Case cases[] = {{0x3F8, 0x10}, {0x3FC, 0x80}, {0x3F9, 0x11}, {0x3FD, 0x81},
                        {0x21, 0x41},  {0x3FE, 0x16}, {0x3FC, 0x80}, {0x300, 0xFF}};
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) EXPECT_EQ(ports.In(c.port), c.value) << std::hex << c.port;
  }
  ports.Unmap(&b);
  EXPECT_EQ(ports.In(0x3FC), 0x14);
  ports.In(0x3F8);
  ports.Unmap(&a);
  EXPECT_EQ(ports.In(0x3F8), PortSpace::kOpenBus);
  ports.Map(0x2F8, 8, &a);  // moved: its old ports are open bus, the new ones answer
  EXPECT_EQ(ports.In(0x2F9), 0x11);
  EXPECT_EQ(ports.In(0x3F9), PortSpace::kOpenBus);
}

TEST(PortSpace, EveryAccessIsAPlatformEntryFirst) {
  MarkDevice a(0x10);
  PortSpace ports;
  ports.Map(0x3F8, 8, &a);
  std::string log;
  ports.SetAccessHook({[](void* l) { *static_cast<std::string*>(l) += "entry "; }, &log});
  ports.SetTrace([&](char dir, std::uint16_t, std::uint8_t) { log += std::string(1, dir) + " "; });
  ports.In(0x3F8);
  ports.Out(0x3F9, 1);
  EXPECT_EQ(log, "entry i entry o ");
}

// A device may be driven straight only while every one of its ports reaches it through
// its own entry and nobody traces the accesses.
TEST(PortSpace, ServesOnlyAWholeUntracedRangeWithItsOwnEntry) {
  MarkDevice a(0x10), b(0x80), plain(0x40);
  int entries = 0;
  EntryHook entry{[](void* n) { ++*static_cast<int*>(n); }, &entries};
  PortSpace ports;
  ports.Map(0x3F8, 8, &a, entry);
  ports.Map(0x2F8, 8, &plain);
  EXPECT_TRUE(ports.Serves(0x3F8, 8, &a));
  EXPECT_FALSE(ports.Serves(0x3F8, 8, &b));
  EXPECT_FALSE(ports.Serves(0x3F8, 9, &a));      // one port beyond the range
  EXPECT_FALSE(ports.Serves(0x2F8, 8, &plain));  // the access hook, not an entry of its own
  ports.SetTrace([](char, std::uint16_t, std::uint8_t) {});
  EXPECT_FALSE(ports.Serves(0x3F8, 8, &a));
  ports.SetTrace(nullptr);
  ports.Map(0x3FF, 1, &b, entry);  // a later claim over one port
  EXPECT_FALSE(ports.Serves(0x3F8, 8, &a));
  ports.Unmap(&b);
  EXPECT_TRUE(ports.Serves(0x3F8, 8, &a));
  EXPECT_EQ(entries, 0);  // asking is no access
}

}  // namespace
}  // namespace pc
