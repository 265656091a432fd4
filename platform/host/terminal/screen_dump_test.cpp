/*
 * Checks the dump against exact text: header, glyph rows, attribute rows and the file on disk.
 * Dump copies the formatted bytes into a string and Lines splits it at line feeds, so a row is
 * found by index. For R rows, index 0 is the header, 1 to R are glyphs and R+1 to 2R attributes.
 */
#include "platform/host/terminal/screen_dump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/bios_keyboard.h"

namespace host {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Dump(const pc::TextVideo& video, std::uint8_t flags) {
  static char buf[kScreenDumpMax];
  return std::string(buf, FormatScreenDump(video, flags, buf));
}

TEST(ScreenDump, HeaderGivesRowsCursorBorderAndLights) {
  pc::TextVideo video;
  video.SetCursor(12, 7);
  video.SetBorder(255);
  // Each lock bit is tried alone, then all three among other bits that must not show.
  struct {
    std::uint8_t flags;
    const char* lights;
  } cases[] = {{0x00, "cns"}, {0x40, "Cns"}, {0x20, "cNs"}, {0x10, "cnS"}, {0x7F, "CNS"}};
  for (auto c : cases) {
    EXPECT_EQ(Lines(Dump(video, c.flags))[0],
              std::string("rows=25 cursor=12,7 border=255 lights=") + c.lights);
  }
}

TEST(ScreenDump, GlyphLinesThenAttributeLines) {
  pc::TextVideo video;
  video.Reset(50, false);
  video.Put(1, 1, 0x00, 0x1E);  // NUL shows as a blank
  video.Put(2, 1, 0x01, 0x4F);
  video.Put(3, 1, 0x0A, 0x07);  // a line feed byte is its glyph, the line stays whole
  video.Put(4, 1, 0xDB, 0xF0);
  video.Put(80, 50, 'Z', 0xAB);
  std::string dump = Dump(video, 0);
  std::vector<std::string> lines = Lines(dump);
  // A raw line feed from cell (3, 1) would make this 102.
  ASSERT_EQ(lines.size(), 1u + 50 + 50);
  EXPECT_EQ(lines[0], "rows=50 cursor=1,1 border=0 lights=cns");
  EXPECT_EQ(lines[1], " \u263A\u25D9\u2588" + std::string(76, ' '));
  EXPECT_EQ(lines[50], std::string(79, ' ') + "Z");
  EXPECT_EQ(
      lines[51], "1E4F07F0" + [] {
        std::string s;
        for (int i = 0; i < 76; ++i) s += "07";
        return s;
      }());
  // Two digits a cell put column 80 at 79 * 2 = 158, so 156 starts at column 79, still 07.
  EXPECT_EQ(lines[100].substr(156), "07AB");
  EXPECT_EQ(dump.back(), '\n');
}

TEST(ScreenDump, FileHoldsTheDump) {
  pc::TextVideo video;
  video.Put(5, 5, 'q', 0x21);
  std::string path = testing::TempDir() + "/dump_test.txt";
  ASSERT_TRUE(WriteScreenDump(path.c_str(), video, pc::BiosKeyboard::kNumLock));
  std::ifstream in(path);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), Dump(video, pc::BiosKeyboard::kNumLock));
  unlink(path.c_str());
  // O_CREAT makes a file but no missing directory, so the open fails.
  EXPECT_FALSE(WriteScreenDump("/nonexistent-dir/dump.txt", video, 0));
}

}  // namespace
}  // namespace host
