/*
 * Loads the page's files into memory, keyed by the URL that serves them. The directory is chosen
 * once, and the two fixed tables say which files to look for in it. A missing file of the page
 * itself ends the start with an error, while a missing terminal file just clears a flag.
 */
#include "tools/doorkit/web/web_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/doorkit/board_file.h"

#ifndef DOORKIT_WEB_SOURCE_DIR
#define DOORKIT_WEB_SOURCE_DIR ""
#endif

namespace doorkit::web {
namespace {

namespace fs = std::filesystem;

// A file that does not open leaves `out` untouched, so a caller can try a second path with the
// same body.
bool ReadFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

struct Asset {
  const char* url;
  const char* file;
  const char* type;
};
constexpr Asset kAssets[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/app.js", "app.js", "text/javascript; charset=utf-8"},
    {"/app.css", "app.css", "text/css; charset=utf-8"},
    {"/sw.js", "sw.js", "text/javascript; charset=utf-8"},
    {"/icon.svg", "icon.svg", "image/svg+xml"},
};

// The two layouts of xterm.js: its copy under share/ and the npm package's own.
struct TerminalFile {
  const char* url;
  const char* installed;
  const char* package;
  const char* type;
};
constexpr TerminalFile kTerminal[] = {
    {"/xterm/xterm.js", "xterm/xterm.js", "node_modules/@xterm/xterm/lib/xterm.js",
     "text/javascript; charset=utf-8"},
    {"/xterm/xterm.css", "xterm/xterm.css", "node_modules/@xterm/xterm/css/xterm.css",
     "text/css; charset=utf-8"},
};

fs::path AssetsDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Two steps up from the program: /usr/bin/doorkit leads to /usr/share/doorkit/web. The
    // directory counts as installed when it holds index.html.
    const fs::path installed = exe.parent_path().parent_path() / "share/doorkit/web";
    if (fs::exists(installed / "index.html", ec)) return installed;
  }
  return fs::path(DOORKIT_WEB_SOURCE_DIR);
}

}  // namespace

WebFiles LoadWebFiles() {
  WebFiles files;
  const fs::path dir = AssetsDir();
  files.assets_dir = dir.string();
  for (const Asset& a : kAssets) {
    WebFile f{a.type, {}};
    // The file may lie under assets/ or directly in the directory; the first that opens is used.
    if (!ReadFile(dir / "assets" / a.file, f.body) && !ReadFile(dir / a.file, f.body))
      throw BoardError(std::string("web: the page's file ") + a.file + " is missing from " +
                       dir.string());
    files.by_path[a.url] = std::move(f);
  }
  files.terminal_component = true;
  // One missing file is enough to clear the flag, though the other is still served if it was
  // found.
  for (const TerminalFile& t : kTerminal) {
    WebFile f{t.type, {}};
    if (ReadFile(dir / t.installed, f.body) || ReadFile(dir / t.package, f.body))
      files.by_path[t.url] = std::move(f);
    else
      files.terminal_component = false;
  }
  return files;
}

}  // namespace doorkit::web
