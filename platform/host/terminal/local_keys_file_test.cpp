/*
 * Exercises a key source that reads bytes from a path, a plain file or a named pipe, and hands
 * them to the emulated keyboard. Apart from the missing-path case, the tests make their own path
 * in the temp directory, open it, attach the source to a BiosKeyboard and read the keys back as a
 * string. Bytes are added before the open or after the attach, so both the first read and later
 * pick-up are covered. The path is unlinked up front too, because a failed ASSERT skips the
 * cleanup at the end.
 */
#include "platform/host/terminal/local_keys_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/pc/bios_keyboard.h"

namespace host {
namespace {

// Stops at the first look that finds no key, so the result is what has arrived by now. An extended
// key gives two bytes, 00h and its code, so the string may hold NULs.
std::string ReadKeys(pc::BiosKeyboard& kb) {
  std::string out;
  while (kb.KeyPressed()) out += static_cast<char>(kb.ReadKey());
  return out;
}

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

TEST(LocalKeysFile, FileSuppliesPcKeysAsTheyArrive) {
  std::string path = testing::TempDir() + "/keys_file_test";
  unlink(path.c_str());
  // The explicit length keeps the leading NUL, where a plain C string would end.
  Append(path, std::string("\x00\x3b", 2) + "\r");
  std::string error;
  auto keys = LocalKeysFile::Open(path, error);
  ASSERT_TRUE(keys) << error;
  EXPECT_EQ(keys->poll_fd(), -1);  // a plain file is read at each look
  pc::BiosKeyboard kb;
  kb.AttachSource(keys.get());
  EXPECT_EQ(ReadKeys(kb), std::string("\x00\x3b\r", 3));
  Append(path, std::string("\x00\x2d", 2));
  EXPECT_EQ(ReadKeys(kb), std::string("\x00\x2d", 2));
  unlink(path.c_str());
}

TEST(LocalKeysFile, NoKeyLostWhenTheBufferIsFull) {
  std::string path = testing::TempDir() + "/keys_many_test";
  unlink(path.c_str());
  std::string typed;
  for (int i = 0; i < 40; ++i) typed += static_cast<char>('A' + i % 26);
  Append(path, typed);
  std::string error;
  auto keys = LocalKeysFile::Open(path, error);
  ASSERT_TRUE(keys);
  pc::BiosKeyboard kb;
  kb.AttachSource(keys.get());
  ASSERT_TRUE(kb.KeyPressed());
  // One look fills the buffer to its limit; the rest of the 40 keys must wait in the source, in
  // order, until reading makes room.
  EXPECT_EQ(kb.buffered(), pc::BiosKeyboard::kBufferKeys);
  EXPECT_EQ(ReadKeys(kb), typed);
  unlink(path.c_str());
}

// Right after a wait found the pipe empty the key checks leave it alone a moment; a key
// that comes then is still read by a later check, with no wait to drain it.
TEST(LocalKeysFile, KeyAfterAQuietWaitIsStillRead) {
  std::string path = testing::TempDir() + "/keys_quiet_test";
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string error;
  auto keys = LocalKeysFile::Open(path, error);
  ASSERT_TRUE(keys) << error;
  pc::BiosKeyboard kb;
  kb.AttachSource(keys.get());
  keys->NoteQuiet();
  // With O_NONBLOCK this open fails at once when nobody has the pipe open for reading.
  int w = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(w, 0);
  ASSERT_EQ(write(w, "q", 1), 1);
  close(w);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!kb.KeyPressed() && std::chrono::steady_clock::now() < deadline) usleep(100);
  EXPECT_EQ(ReadKeys(kb), "q");
  unlink(path.c_str());
}

TEST(LocalKeysFile, NamedPipeOutlivesItsWriters) {
  std::string path = testing::TempDir() + "/keys_fifo_test";
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string error;
  auto keys = LocalKeysFile::Open(path, error);
  ASSERT_TRUE(keys) << error;
  EXPECT_GE(keys->poll_fd(), 0);
  pc::BiosKeyboard kb;
  kb.AttachSource(keys.get());
  EXPECT_FALSE(kb.KeyPressed());
  for (const char* bytes : {"ab", "c"}) {  // two writers one after the other
    int w = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    ASSERT_EQ(write(w, bytes, std::string(bytes).size()),
              static_cast<ssize_t>(std::string(bytes).size()));
    close(w);
    keys->Drain();
  }
  EXPECT_EQ(ReadKeys(kb), "abc");
  unlink(path.c_str());
}

TEST(LocalKeysFile, MissingPathIsAnError) {
  std::string error;
  EXPECT_FALSE(LocalKeysFile::Open("/nonexistent-dir/keys", error));
  EXPECT_NE(error.find("/nonexistent-dir/keys"), std::string::npos);
}

}  // namespace
}  // namespace host
