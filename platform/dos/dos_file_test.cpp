#include "platform/dos/dos_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <memory>
#include <vector>

#include "platform/testing/temp_dir_for_tests.h"

namespace dos {
namespace {

using testing::RunningAsRoot;
using testing::TempDir;

class DosFile : public ::testing::Test {
 protected:
  // The directory is made because a mapped drive whose host directory is missing resolves to
  // kPathNotFound, whatever the rest of the path says.
  DosFile() {
    tmp.MakeDir("bbs");
    dos.drives['C'] = tmp / "bbs";
  }
  // Every line of a text file as the door reads it.
  std::vector<std::string> ReadLines(const std::string& name) {
    TextFile f;
    EXPECT_EQ(f.OpenRead(dos, "C:\\" + name), kOk);
    std::vector<std::string> lines;
    // Eof has to be asked before each read: ReadLine at the end still returns kOk with an empty
    // line, so its result cannot stop the loop.
    while (!f.Eof()) {
      text::Str line;
      EXPECT_EQ(f.ReadLine(line), kOk);
      lines.push_back(line.str());
    }
    return lines;
  }
  TempDir tmp;
  Dos dos;
};

TEST_F(DosFile, RecordFileReadsWholeRecordsAndAShortOneIsPastEnd) {
  tmp.Write("bbs/NODE.1", "abcdefg");
  RecordFile f;
  ASSERT_EQ(f.Open(dos, "C:\\node.1", 3), kOk);
  std::array<std::uint8_t, 3> rec{};
  EXPECT_EQ(f.Read(rec), kOk);
  EXPECT_EQ(std::string(rec.begin(), rec.end()), "abc");
  EXPECT_EQ(f.Read(rec), kOk);
  EXPECT_EQ(std::string(rec.begin(), rec.end()), "def");
  EXPECT_EQ(f.Read(rec), kReadPastEnd);  // one byte left of a 3-byte record
  EXPECT_EQ(f.Read(rec), kReadPastEnd);
  f.Close();
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.Read(rec), kFileNotOpen);
  EXPECT_EQ(f.Write(rec), kFileNotOpen);
}

// Records read together: those the file holds whole arrive, and the place of one it holds
// only in part keeps what it held.
TEST_F(DosFile, RecordsReadTogetherLeaveAPartOfOneUnwritten) {
  tmp.Write("bbs/NODE.1", "abcdefg");
  RecordFile f;
  ASSERT_EQ(f.Open(dos, "C:\\node.1", 3), kOk);
  EXPECT_EQ(f.WholeRecords(), 2u);
  std::string records = "xxxyyyzzz";
  std::size_t read = 0;
  EXPECT_EQ(f.ReadRecords({reinterpret_cast<std::uint8_t*>(records.data()), 9}, read),
            kReadPastEnd);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(records, "abcdefzzz");
}

TEST_F(DosFile, RecordFileOpenErrors) {
  tmp.MakeDir("bbs/SUB");
  struct Case {
    const char* dos_path;
    int error;
  } cases[] = {
      {"C:\\MISSING.1", kFileNotFound},
      {"C:\\NODIR\\CONFIG.1", kPathNotFound},
      {"Q:\\CONFIG.1", kPathNotFound},
      {"C:\\SUB", kAccessDenied},  // a directory is not a file
  };
  for (const Case& c : cases) {
    RecordFile f;
    EXPECT_EQ(f.Open(dos, c.dos_path, 10), c.error) << c.dos_path;
    EXPECT_FALSE(f.is_open());
    // Only the missing file turns into a success, because Rewrite creates it: C:\MISSING.1 gives 2
    // from Open and 0 here. The same object is used again, so a failed Open must leave it fit for
    // another try.
    EXPECT_EQ(f.Rewrite(dos, c.dos_path, 10), c.error == kFileNotFound ? kOk : c.error)
        << c.dos_path;
  }
}

TEST_F(DosFile, RewriteCreatesWithCaseWrittenOrReplacesAMatch) {
  std::array<std::uint8_t, 4> rec{'W', 'X', 'Y', 'Z'};
  {
    // There is no Close call; the check after the block relies on the destructor to finish with
    // the file.
    RecordFile f;
    ASSERT_EQ(f.Rewrite(dos, "C:\\Node.7", 4), kOk);
    EXPECT_EQ(f.Write(rec), kOk);
    EXPECT_EQ(f.Write(rec), kOk);
  }
  EXPECT_EQ(tmp.Read("bbs/Node.7"), "WXYZWXYZ");
  {
    RecordFile f;  // another case of the same name truncates the same file
    ASSERT_EQ(f.Rewrite(dos, "C:\\NODE.7", 4), kOk);
    EXPECT_EQ(f.Write(rec), kOk);
  }
  EXPECT_EQ(tmp.Read("bbs/Node.7"), "WXYZ");
  EXPECT_FALSE(tmp.Exists("bbs/NODE.7"));
}

TEST_F(DosFile, RecordFileWritesAfterReadingInPlace) {
  tmp.Write("bbs/REC", "aaaabbbb");
  RecordFile f;
  ASSERT_EQ(f.Open(dos, "C:\\REC", 4), kOk);
  std::array<std::uint8_t, 4> rec{};
  ASSERT_EQ(f.Read(rec), kOk);
  std::array<std::uint8_t, 4> out{'x', 'y', 'z', 'w'};
  // The read left the position at byte 4, so this replaces the second record, bbbb. A C stream
  // needs a reposition between reading and writing, and a flush or reposition on the way back,
  // which the next Read covers.
  ASSERT_EQ(f.Write(out), kOk);
  EXPECT_EQ(f.Read(rec), kReadPastEnd);
  f.Close();
  EXPECT_EQ(tmp.Read("bbs/REC"), "aaaaxyzw");
}

TEST_F(DosFile, ReadOnlyModeRefusesWrites) {
  tmp.Write("bbs/CONFIG.1", "0123");
  // Set before Open, which is where the access bits are looked at.
  dos.file_mode = 0;
  RecordFile f;
  ASSERT_EQ(f.Open(dos, "C:\\CONFIG.1", 4), kOk);
  std::array<std::uint8_t, 4> rec{};
  EXPECT_EQ(f.Write(rec), kAccessDenied);
  // The refused write must not move the position: had it advanced 4 bytes, this read would be past
  // the end.
  EXPECT_EQ(f.Read(rec), kOk);
  EXPECT_EQ(tmp.Read("bbs/CONFIG.1"), "0123");
}

TEST_F(DosFile, ReadOnlyHostFileOpensForReading) {
  if (RunningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  tmp.Write("bbs/CONFIG.1", "0123");
  ASSERT_EQ(chmod((tmp / "bbs/CONFIG.1").c_str(), 0444), 0);
  RecordFile f;
  // The default mode allows writing, yet the open succeeds on a 0444 file; the refusal comes only
  // with the Write below.
  ASSERT_EQ(f.Open(dos, "C:\\CONFIG.1", 4), kOk);
  std::array<std::uint8_t, 4> rec{};
  EXPECT_EQ(f.Read(rec), kOk);
  EXPECT_EQ(f.Write(rec), kAccessDenied);
}

TEST_F(DosFile, UnreadableFilesAreAccessDenied) {
  if (RunningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  tmp.Write("bbs/SECRET", "x");
  ASSERT_EQ(chmod((tmp / "bbs/SECRET").c_str(), 0000), 0);
  RecordFile r;
  EXPECT_EQ(r.Open(dos, "C:\\SECRET", 1), kAccessDenied);
  TextFile t;
  EXPECT_EQ(t.OpenRead(dos, "C:\\SECRET"), kAccessDenied);
  // A directory that cannot be searched hides what is in it.
  tmp.MakeDir("bbs/LOCKED");
  tmp.Write("bbs/LOCKED/F", "x");
  ASSERT_EQ(chmod((tmp / "bbs/LOCKED").c_str(), 0000), 0);
  // Path resolution cannot look inside LOCKED, so it passes the name on as written and the open
  // itself fails. That is why the answer is kAccessDenied and not kFileNotFound.
  EXPECT_EQ(t.OpenRead(dos, "C:\\LOCKED\\F"), kAccessDenied);
  EXPECT_EQ(t.Create(dos, "C:\\LOCKED\\NEW"), kAccessDenied);
}

TEST_F(DosFile, TooManyOpenFiles) {
  tmp.Write("bbs/F", "x");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
  // without privileges.
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<std::unique_ptr<RecordFile>> files;
  int error = kOk;
  // The cap of 100 lies above the limit of 64, so descriptors run out first; it only keeps the
  // loop finite if no error comes.
  while (error == kOk && files.size() < 100) {
    files.push_back(std::make_unique<RecordFile>());
    error = files.back()->Open(dos, "C:\\F", 1);
  }
  // Later tests share this process, so the handles and the old limit are given back here.
  files.clear();
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(error, kTooManyOpenFiles);
}

TEST_F(DosFile, TextLinesEndWithCrLfLfOrCr) {
  // CR LF counts as one line end: in "a\r\r\nb" the first CR ends "a" and the CR LF ends an empty
  // line. An end at the very end of the file starts no further line, and the byte 0x1a is kept as
  // text.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"", {}},
      {"tab\there \x1a\xfe", {"tab\there \x1a\xfe"}},
  };
  for (const Case& c : cases) {
    tmp.Write("bbs/T.TXT", c.bytes);
    EXPECT_EQ(ReadLines("t.txt"), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

TEST_F(DosFile, LongLinesAreCutAndTheirRestSkipped) {
  std::string exact(255, 'e');
  std::string longer = std::string(255, 'x') + std::string(100, 'y');
  // A line of exactly 255 characters must not leave its CR LF behind as an extra empty line. Of
  // the 355-character line the 100 y's are dropped up to its end, so "next" is the third line.
  tmp.Write("bbs/LONG", exact + "\r\n" + longer + "\r\nnext\n");
  EXPECT_EQ(ReadLines("LONG"), (std::vector<std::string>{exact, std::string(255, 'x'), "next"}));
}

TEST_F(DosFile, ReadLineAtEndGivesEmptyLine) {
  tmp.Write("bbs/T", "only");
  TextFile f;
  ASSERT_EQ(f.OpenRead(dos, "C:\\T"), kOk);
  // Starts with old text, and is reused below, to show that a read at the end clears the line.
  text::Str line = "stale";
  EXPECT_FALSE(f.Eof());
  EXPECT_EQ(f.ReadLine(line), kOk);
  EXPECT_EQ(line, "only");
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.ReadLine(line), kOk);
  EXPECT_EQ(line, "");
  EXPECT_EQ(f.Write("x"), kFileNotOpen);
  EXPECT_EQ(f.Close(), kOk);
  EXPECT_EQ(f.Close(), kFileNotOpen);
  // A closed file counts as at its end, so a loop on Eof stops although ReadLine reports an error.
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.ReadLine(line), kFileNotOpen);
}

TEST_F(DosFile, AppendNeedsAnExistingFileAndCreateTruncates) {
  TextFile f;
  EXPECT_EQ(f.Append(dos, "C:\\KORCAP.1"), kFileNotFound);
  EXPECT_FALSE(f.is_open());
  ASSERT_EQ(f.Create(dos, "C:\\KorCap.1"), kOk);
  EXPECT_EQ(f.dos_path(), "C:\\KorCap.1");
  EXPECT_EQ(f.WriteLine("first"), kOk);
  EXPECT_EQ(tmp.Read("bbs/KorCap.1"), "first\r\n");  // on disk before the close
  text::Str line;
  EXPECT_EQ(f.ReadLine(line), kFileNotOpen);
  EXPECT_EQ(f.Close(), kOk);

  ASSERT_EQ(f.Append(dos, "C:\\KORCAP.1"), kOk);
  // Write adds no line end, so "sec" and "ond" form one line.
  EXPECT_EQ(f.Write("sec"), kOk);
  EXPECT_EQ(f.WriteLine("ond"), kOk);
  EXPECT_EQ(f.Close(), kOk);
  EXPECT_EQ(tmp.Read("bbs/KorCap.1"), "first\r\nsecond\r\n");

  ASSERT_EQ(f.Create(dos, "C:\\korcap.1"), kOk);
  EXPECT_EQ(f.Close(), kOk);
  EXPECT_EQ(tmp.Read("bbs/KorCap.1"), "");
  EXPECT_FALSE(tmp.Exists("bbs/korcap.1"));
}

TEST_F(DosFile, TextFileOpenErrors) {
  tmp.MakeDir("bbs/DIR");
  TextFile f;
  EXPECT_EQ(f.OpenRead(dos, "C:\\NONE"), kFileNotFound);
  EXPECT_EQ(f.OpenRead(dos, "C:\\NODIR\\NONE"), kPathNotFound);
  // Create makes a missing file but not a missing directory.
  EXPECT_EQ(f.Create(dos, "C:\\NODIR\\NONE"), kPathNotFound);
  EXPECT_EQ(f.Append(dos, "X:\\NONE"), kPathNotFound);
  EXPECT_EQ(f.OpenRead(dos, "C:\\DIR"), kAccessDenied);
  EXPECT_EQ(f.Create(dos, "C:\\DIR"), kAccessDenied);
  EXPECT_FALSE(f.is_open());
}

TEST_F(DosFile, FullDiskIsAWriteError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TextFile t;
  // Without a drive letter the path is taken as a host path. This device accepts the open and
  // fails writes for lack of space.
  ASSERT_EQ(t.Create(dos, "/dev/full"), kOk);
  EXPECT_EQ(t.WriteLine("lost"), kDiskWriteError);
  t.Close();
  RecordFile r;
  ASSERT_EQ(r.Rewrite(dos, "/dev/full", 2), kOk);
  std::array<std::uint8_t, 2> rec{};
  // The error must come from Write itself, not wait in the stream's buffer until the close.
  EXPECT_EQ(r.Write(rec), kDiskWriteError);
}

// A path to read that names a FIFO (no writer: an open would block), a device that never
// ends or a directory is no file the door reads: opened as a missing file, and named as
// no regular file for start-up's refusal. Written files may be devices.
TEST_F(DosFile, OnlyRegularFilesAreOpenedForReading) {
  tmp.Write("bbs/PLAIN.TXT", "x\r\n");
  ASSERT_EQ(mkfifo((tmp / "bbs/PIPE.TXT").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", tmp / "bbs/ZERO.TXT");
  tmp.MakeDir("bbs/DIR.TXT");
  struct Case {
    const char* name;
    int open_error;
    bool not_regular;
  };
  for (const Case& c : {Case{"PLAIN.TXT", kOk, false}, Case{"PIPE.TXT", kFileNotFound, true},
                        Case{"ZERO.TXT", kFileNotFound, true}, Case{"DIR.TXT", kAccessDenied, true},
                        Case{"NONE.TXT", kFileNotFound, false}}) {
    const std::string path = std::string("C:\\") + c.name;
    TextFile text;
    EXPECT_EQ(text.OpenRead(dos, path), c.open_error) << c.name;
    RecordFile record;
    EXPECT_EQ(record.Open(dos, path, 4), c.open_error) << c.name;
    EXPECT_EQ(IsNotRegularFile(dos, path), c.not_regular) << c.name;
    EXPECT_EQ(IsSpecialFile(dos, path), c.not_regular && c.open_error == kFileNotFound) << c.name;
  }
  TextFile sink;
  EXPECT_EQ(sink.Create(dos, "/dev/null"), kOk);
}

// A disk that takes only part of a line (here a file size limit, as a full disk gives
// it): the line is a write error and the file is cut back to its last whole line, so the
// next line, once there is room, starts clean. A line built from pieces goes out whole.
TEST_F(DosFile, ALineTheDiskDoesNotTakeIsCutOffWhole) {
  tmp.Write("bbs/LOG.TXT", "13:09:01  first\r\n");
  TextFile log;
  ASSERT_EQ(log.Append(dos, "C:\\LOG.TXT"), kOk);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 17 + 10;  // room for 10 more bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_EQ(log.Write("13:09:21"), kOk);
  EXPECT_EQ(log.Write("  "), kOk);
  const int torn = log.WriteLine("Sysop started linechat.");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(torn, kDiskWriteError);
  EXPECT_EQ(tmp.Read("bbs/LOG.TXT"), "13:09:01  first\r\n");
  EXPECT_EQ(log.WriteLine("13:09:31  next"), kOk);
  EXPECT_EQ(log.Close(), kOk);
  EXPECT_EQ(tmp.Read("bbs/LOG.TXT"), "13:09:01  first\r\n13:09:31  next\r\n");
}

// A file the door writes (the log, the capture) with a symbolic link at its path: refused,
// and where the link points keeps what it held.
TEST_F(DosFile, AFileToWriteIsNeverWrittenThroughALink) {
  tmp.Write("secret", "root's own");
  std::filesystem::create_symlink(tmp / "secret", tmp / "bbs/LOG1.TXT");
  TextFile append, create;
  EXPECT_EQ(append.Append(dos, "C:\\LOG1.TXT"), kPathNotFound);
  EXPECT_EQ(create.Create(dos, "C:\\LOG1.TXT"), kPathNotFound);
  EXPECT_EQ(tmp.Read("secret"), "root's own");
}

}  // namespace
}  // namespace dos
