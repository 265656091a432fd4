// `doorkit init`: a sample board for a local node, ready to run the pager on.
#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace doorkit {

// The sample board.toml for a board in the absolute host directory `dir`.
std::string SampleBoardToml(const std::string& dir);

// The text files the kit reads (chat screens, notices, conference lists, word-wrap table,
// events), as name relative to `dir` and content, in code page 437 with CR LF line ends.
struct SampleFile {
  std::string name;
  std::string content;
};
std::vector<SampleFile> SampleTextFiles(const std::string& dir);

// Writes board.toml, the binary files built from it and the text files into `dir`
// (created when missing). Refuses a directory that already holds a board.toml. Returns
// the host paths written. Throws BoardError.
std::vector<std::string> InitSampleBoard(const std::string& dir, const dos::Dos& dos);

}  // namespace doorkit
