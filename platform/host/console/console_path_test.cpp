/*
 * Runs a table of patterns through ExpandConsolePath and compares both the path and the exact
 * error text.
 */
#include "platform/host/console/console_path.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The last case is a slash and 107 letters, 108 bytes in all, one more than Linux allows; the
// expected text holds that platform's limit.
TEST(ConsolePath, PatternsFilledIn) {
  struct Case {
    std::string pattern;
    int node;
    std::optional<std::string> path;
    std::string error;
  } cases[] = {
      {"/run/bbs/console.%n", 3, "/run/bbs/console.3", ""},
      {"/run/bbs/node%n/%n.sock", 12, "/run/bbs/node12/12.sock", ""},
      {"/run/bbs/console", 3, "/run/bbs/console", ""},
      {"/run/100%%/c%n", 1, "/run/100%/c1", ""},
      {"/run/c.%n", 0, std::nullopt, "\"/run/c.%n\" has %n but the node number is not known"},
      {"/run/c.%d", 1, std::nullopt, "\"/run/c.%d\" holds a % that is neither %n nor %%"},
      {"/run/c.%", 1, std::nullopt, "\"/run/c.%\" holds a % that is neither %n nor %%"},
      {"/" + std::string(107, 'a'), 1, std::nullopt,
       "\"/" + std::string(107, 'a') + "\" is longer than a socket path may be (107 bytes)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ExpandConsolePath(c.pattern, c.node, error), c.path) << c.pattern;
    // On success the function leaves `error` alone, so the fresh string must still be empty.
    EXPECT_EQ(error, c.error) << c.pattern;
  }
}

}  // namespace
}  // namespace host
