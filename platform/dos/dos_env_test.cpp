#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos/dos.h"

namespace dos {
namespace {

// Stands in for the host's environment: KORVEX and PATH set, nothing else.
const char* HostEnv(const char* name) {
  if (std::strcmp(name, "KORVEX") == 0) return "/srv/bbs";
  if (std::strcmp(name, "PATH") == 0) return "";
  return nullptr;
}

TEST(DosGetEnv, TheRunsOwnNamesWinAndTheRestComeFromTheHost) {
  Dos dos;
  dos.env["DOORKIT_DROPFILE"] = "/bbs/DOOR.SYS";
  EXPECT_EQ(dos.GetEnv("KORVEX"), "");  // no host environment: only what `env` holds
  dos.host_env = HostEnv;
  EXPECT_EQ(dos.GetEnv("KORVEX"), "/srv/bbs");
  EXPECT_EQ(dos.GetEnv("DOORKIT_DROPFILE"), "/bbs/DOOR.SYS");
  EXPECT_EQ(dos.GetEnv("PATH"), "");
  EXPECT_EQ(dos.GetEnv("NOT_SET"), "");
  dos.env["KORVEX"] = "";  // set for the run, even empty, hides the host's value
  EXPECT_EQ(dos.GetEnv("KORVEX"), "");
}

}  // namespace
}  // namespace dos
