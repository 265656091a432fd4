// The page's files, read once at start into memory: the page, its script and style, the
// service worker, and the terminal component (xterm.js, from the npm install or its copy
// under share/). Only these names are served; no part of a request names a file.
#pragma once

#include <map>
#include <string>

namespace doorkit::web {

struct WebFile {
  std::string type;  // Content-Type
  std::string body;
};

struct WebFiles {
  std::map<std::string, WebFile> by_path;  // "/", "/app.js", "/xterm/xterm.js", ...
  bool terminal_component = false;         // xterm.js was found
  std::string assets_dir;
};

// The installed share/doorkit/web beside the program, else the source tree's copy.
// Throws BoardError when the page itself is missing; a missing xterm.js only leaves
// `terminal_component` false (the page then says so).
WebFiles LoadWebFiles();

}  // namespace doorkit::web
