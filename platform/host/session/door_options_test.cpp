/*
 * Runs whole command lines through TakeDoorOptions and checks what the program would show and
 * keep: exit code, both output streams, remaining parameters and drop file. Parse does the running
 * and gathers the results in an Outcome. The tests cover the three ways a run can go: text printed
 * and ended, parameters passed on, and refused with a usage line.
 */
#include "platform/host/session/door_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

const ProgramText kText{"[--dropfile PATH] NODE [QUICK]", "Pages the sysop.\n", "1.0"};

// What one command line does: the exit code (-1: the program goes on), what it printed,
// the parameters left and the drop file set.
struct Outcome {
  int code;
  std::string out;
  std::string err;
  std::vector<std::string> params;
  std::string dropfile;
};

// Taken by value because argv needs writable strings that live through the call; the pointers go
// into this copy, and the parameters are copied out before it is gone.
Outcome Parse(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const DoorOptions options = TakeDoorOptions(argc, argv.data(), kText);
  // -1 cannot be mistaken for a real result, as the exit codes returned are 0, 1 and 2.
  Outcome o{options.exit_code.value_or(-1),
            ::testing::internal::GetCapturedStdout(),
            ::testing::internal::GetCapturedStderr(),
            {},
            options.drop_file};
  for (int i = 1; i < argc; ++i) o.params.emplace_back(argv[i]);
  // The shortened argv must still end in a null pointer, as main's does.
  EXPECT_EQ(argv[argc], nullptr);
  return o;
}

TEST(DoorOptions, HelpAndVersionGoToStandardOutputAndEndTheProgram) {
  for (const char* help : {"--help", "-h"}) {
    // Help wins from any place: the parameter before it does no harm, and "--bogus" after it is
    // never reached. The usage line shows the name without its directory.
    Outcome o = Parse({"/usr/bin/sysop-pager", "1", help, "--bogus"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "Usage: sysop-pager [--dropfile PATH] NODE [QUICK]\nPages the sysop.\n");
    EXPECT_EQ(o.err, "");
  }
  Outcome o = Parse({"pager", "--version"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "pager 1.0\n");
}

TEST(DoorOptions, TheDoorsParametersAreLeftAsTypedAndTheDropFileIsASetting) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> params;
    std::string dropfile;
  } cases[] = {
      {{"pager", "1", "quick"}, {"1", "quick"}, ""},
      {{"pager", "--dropfile", "/bbs/node1/DOOR32.SYS", "1"}, {"1"}, "/bbs/node1/DOOR32.SYS"},
      {{"pager", "2", "--dropfile=door.sys", "QUICK"}, {"2", "QUICK"}, "door.sys"},
      {{"pager", "-1"}, {"-1"}, ""},  // a bad node, for start-up to refuse
      {{"pager", "-", "+3"}, {"-", "+3"}, ""},
      {{"pager", "--", "--help", "-x"}, {"--help", "-x"}, ""},
      {{"pager"}, {}, ""},
  };
  // Words after "--" are kept even when they look like options, while the "--" itself is dropped.
  for (const Case& c : cases) {
    Outcome o = Parse(c.args);
    EXPECT_EQ(o.code, -1) << c.args.size();
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_EQ(o.params, c.params);
    EXPECT_EQ(o.dropfile, c.dropfile);
  }
}

// Help with a value is unknown because "--help" must match exactly. A path can be missing in two
// ways, no next word or nothing after "=", and both give the same line.
TEST(DoorOptions, AnUnknownOptionOrAMissingPathIsOneLineOnStandardErrorAndExitCode2) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"pager", "1", "--frob"}, "pager: unknown option --frob (pager --help lists the options)\n"},
      {{"./pager", "-x", "1"}, "pager: unknown option -x (pager --help lists the options)\n"},
      {{"pager", "--help=all"},
       "pager: unknown option --help=all (pager --help lists the options)\n"},
      {{"pager", "1", "--dropfile"},
       "pager: option --dropfile needs a path (pager --help lists the options)\n"},
      {{"pager", "--dropfile=", "1"},
       "pager: option --dropfile needs a path (pager --help lists the options)\n"},
  };
  for (const Case& c : cases) {
    Outcome o = Parse(c.args);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err, c.line);
    EXPECT_EQ(o.out, "");
    // An ending run returns fresh options, so no drop file comes with the exit code.
    EXPECT_EQ(o.dropfile, "");
  }
}

}  // namespace
}  // namespace host
