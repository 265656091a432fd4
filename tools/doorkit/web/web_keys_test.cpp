#include "tools/doorkit/web/web_keys.h"

#include <gtest/gtest.h>

namespace doorkit::web {
namespace {

TEST(WebKeys, WhatATerminalSendsForKeysPassesAndNothingElse) {
  struct Case {
    std::string bytes;
    bool key;
  } cases[] = {
      {"hello, sysop\r", true},
      {"\x7f\x08\t\x03", true},
      {"\xc3\xa9", true},           // UTF-8 text
      {"\x1bOP", true},             // F1
      {"\x1b[21~", true},           // F10
      {"\x1b[1;2P", true},          // Shift-F1
      {"\x1b[5~\x1b[6~", true},     // PgUp PgDn
      {"\x1b", true},               // Esc alone
      {"\x1bh", true},              // Alt-H
      {"\x1b\x1b[A", true},         // Alt-Up
      {"ab\x1bOQcd", true},         // F2 between text
      {"\x1b]0;title\x07", false},  // a terminal command, no key
      {"\x1b_doorkit-console rows=50\x1b\\", false},
      {"\x1b[12345678901234567~", false},  // longer than any key
      {"\x1b[5", false},                   // unfinished
      {"\x1bO", true},                     // Alt-O (Shift), no SS3 key
      {"\x1b\x01", false},
      {std::string(kMaxKeyBytes, 'a'), true},
      {std::string(kMaxKeyBytes + 1, 'a'), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckKeys(c.bytes).empty(), c.key) << testing::PrintToString(c.bytes);
}

TEST(WebKeys, ButtonsNameTheKeysTheConsoleDecodes) {
  EXPECT_EQ(NamedKey("F1"), "\x1bOP");
  EXPECT_EQ(NamedKey("F10"), "\x1b[21~");
  EXPECT_EQ(NamedKey("Alt-H"), "\x1bh");
  EXPECT_EQ(NamedKey("Alt-X"), "\x1bx");
  EXPECT_EQ(NamedKey("Alt-1"),
            "\x1b"
            "1");
  EXPECT_EQ(NamedKey("PgUp"), "\x1b[5~");
  EXPECT_EQ(NamedKey("Enter"), "\r");
  for (const char* unknown : {"F11", "Alt-h", "Alt-", "Alt-HH", "f1", "", "Ctrl-Alt-Del"})
    EXPECT_EQ(NamedKey(unknown), std::nullopt) << unknown;
  // Every button's bytes are keys by the check above.
  for (const char* name : {"F1", "F5", "F10", "PgDn", "Up", "Esc", "Alt-Z", "Alt-0"})
    EXPECT_EQ(CheckKeys(*NamedKey(name)), "") << name;
}

}  // namespace
}  // namespace doorkit::web
