/*
 * Runs ResolveConsoleTarget over a table of arguments, board directories and environments. Each
 * case supplies a lookup over its own map in place of the real environment. A case with an empty
 * path must throw BoardError with exactly the expected text; the others must match in both path
 * and label.
 */
#include "tools/doorkit/console_target.h"

#include <gtest/gtest.h>

#include <map>

#include "tools/doorkit/board_file.h"

namespace doorkit {
namespace {

// The second and third rows fix the precedence: DOORKIT_CONSOLE beats a board directory, and a
// board directory beats KORVEX.
TEST(ConsoleTarget, NodesThroughThePatternPathsAsTheyStand) {
  struct Case {
    std::string arg, board;
    std::map<std::string, std::string> env;
    std::string path, what;  // path empty: refused with `what` as the error
  } cases[] = {
      {"3", "", {{"DOORKIT_CONSOLE", "/run/bbs/c.%n"}}, "/run/bbs/c.3", "node 3"},
      {"3", "/srv/bbs", {{"DOORKIT_CONSOLE", "/run/bbs/c.%n"}}, "/run/bbs/c.3", "node 3"},
      {"3", "/srv/bbs", {{"KORVEX", "/srv/other"}}, "/srv/bbs/console.3", "node 3"},
      {"12", "", {{"KORVEX", "/srv/bbs/"}}, "/srv/bbs/console.12", "node 12"},
      {"/tmp/c.sock", "", {}, "/tmp/c.sock", "/tmp/c.sock"},
      {"./c1", "/srv/bbs", {}, "./c1", "./c1"},
      {"1", "", {}, "", "node 1: set DOORKIT_CONSOLE as the door has it, or give --board DIR"},
      {"0", "/srv", {}, "", "node 0: nodes are 1 to 225"},
      {"226", "/srv", {}, "", "node 226: nodes are 1 to 225"},
      {"2",
       "",
       {{"DOORKIT_CONSOLE", "/run/%x"}},
       "",
       "DOORKIT_CONSOLE: \"/run/%x\" holds a % that is neither %n nor %%"},
  };
  for (const Case& c : cases) {
    auto env = [&c](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    if (c.path.empty()) {
      try {
        ResolveConsoleTarget(c.arg, c.board, env);
        // Reached when nothing was thrown. The failure is not fatal, so the remaining rows still
        // run.
        ADD_FAILURE() << c.arg << " was taken";
      } catch (const BoardError& e) {
        // `c.what` is a std::string, so this compares the text and not pointers.
        EXPECT_EQ(e.what(), c.what);
      }
      continue;
    }
    ConsoleTarget t = ResolveConsoleTarget(c.arg, c.board, env);
    EXPECT_EQ(t.path, c.path) << c.arg;
    EXPECT_EQ(t.what, c.what) << c.arg;
  }
}

}  // namespace
}  // namespace doorkit
