/*
 * Turns a door's description and body into a whole program run. The command line is handled first,
 * and may end the program there; what is left of it sets up the host session, whose machine and
 * DOS the door run is built on. The body then runs inside the session, wrapped so that its
 * cleanups follow it, and the session gives the exit code.
 */
#include "doorkit/run_door.h"

#include <string>

#include "kit/core/door_end.h"
#include "kit/run/drop_start.h"
#include "platform/dos/program_exit.h"
#include "platform/host/session/door_options.h"
#include "platform/host/session/host_session.h"

#ifndef DOORKIT_VERSION
#define DOORKIT_VERSION "unknown"
#endif

namespace kit {
namespace {

constexpr char kStandardOptions[] =
    "\n"
    "  NODE             the node number (1-225); KORVEX names the board directory that\n"
    "                   holds CONFIG.NODE. With a drop file it may be left out, and\n"
    "                   without KORVEX the kit's built-in board serves\n"
    "  QUICK            (any letter case) do not load the board's string table\n"
    "  --dropfile PATH  take the caller from the drop file the board wrote (DOOR32.SYS,\n"
    "                   DOOR.SYS or DORINFOn.DEF): the same as DOORKIT_DROPFILE=PATH\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "The caller's line, the sysop's screen and the sound are set by environment\n"
    "variables (DOORKIT_COM1, DOORKIT_LOCAL, DOORKIT_SOUND, ...): see doorkit-settings(7).\n";

struct ProgramTexts {
  std::string usage;
  std::string help;
  std::string version;
};

ProgramTexts TextsOf(const DoorAbout& about) {
  ProgramTexts texts;
  texts.version = std::string(about.version) + " (door kit " DOORKIT_VERSION ")";
  if (about.usage.empty()) {
    texts.usage = "[--dropfile PATH] [NODE] [QUICK]";
    texts.help = std::string(about.summary) + "\n" + kStandardOptions;
    return texts;
  }
  // Splits at the first newline: "[NODE]\nPlays a game." gives the usage "[NODE]" and the help
  // "Plays a game."; with no newline the whole text is the usage and the help stays empty.
  const std::size_t end = about.usage.find('\n');
  texts.usage = about.usage.substr(0, end);
  if (end != std::string_view::npos) texts.help = about.usage.substr(end + 1);
  return texts;
}

// The body, then the door's cleanups, on its return and on every early end alike.
void RunWithCleanups(DoorRun& run, const DoorBody& body) {
  try {
    body(run);
  } catch (const dos::ProgramExit&) {
    try {
      RunDoorEndCleanups(run);
    } catch (const dos::ProgramExit&) {
      // The first ending stands: its code and its report.
    }
    // Rethrows the door's own ending, not the cleanup's: a door ending with 4 whose cleanup ends
    // with 9 still gives 4.
    throw;
  }
  // Kept outside the try block, since an ending raised by a cleanup here would otherwise be caught
  // above and start the cleanups again.
  RunDoorEndCleanups(run);
}

}  // namespace

int RunDoor(int argc, char** argv, const DoorAbout& about, const DoorBody& body) {
  const ProgramTexts texts = TextsOf(about);
  // A program started with no argv[0] is named by `about`.
  std::string fallback_name(about.name);
  char* fallback_argv[] = {fallback_name.data(), nullptr};
  if (argc < 1) {
    argc = 1;
    argv = fallback_argv;
  }
  const host::DoorOptions options =
      host::TakeDoorOptions(argc, argv, {texts.usage, texts.help, texts.version});
  if (options.exit_code) return *options.exit_code;
  host::HostSession session(argc, argv);
  // Must precede the body, which finds the path in the DOS environment.
  if (!options.drop_file.empty()) UseDropFile(session.dos(), options.drop_file);
  DoorRun run(session.machine(), session.dos());
  run.host = session.offer();
  return session.Run([&] { RunWithCleanups(run, body); });
}

}  // namespace kit
