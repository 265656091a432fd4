/*
 * Separates a program's options from its parameters in one pass over argv, moving the parameters
 * down in place. Help, version and usage errors print at once and come back as an exit code, and
 * the caller does the exiting. Otherwise the caller gets a shortened argv and the drop file's
 * path, if one was given.
 */
#include "platform/host/session/door_options.h"

#include <cstdio>
#include <string>

#include "platform/host/process/program_name.h"

namespace host {
namespace {

constexpr std::string_view kDropFileOption = "--dropfile";

// Letters decide, so "-1" and a lone "-" stay parameters. A bare "--" is no option here either,
// its second character not being a letter.
bool LooksLikeOption(std::string_view arg) {
  if (arg.size() > 2 && arg.starts_with("--")) return true;
  return arg.size() >= 2 && arg[0] == '-' &&
         ((arg[1] >= 'a' && arg[1] <= 'z') || (arg[1] >= 'A' && arg[1] <= 'Z'));
}

int UsageError(const std::string& name, const std::string& what) {
  std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", name.c_str(), what.c_str(),
               name.c_str());
  return 2;
}

int Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // stdout is buffered, so a failed write may show only at the flush; it makes the exit code 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The program is to end now, with this exit code.
DoorOptions Ending(int code) {
  DoorOptions options;
  options.exit_code = code;
  return options;
}

bool IsDropFileOption(std::string_view arg) {
  // The equal case is ruled out first, so a word that starts with the option is longer and the
  // index is in range. "--dropfiles" fails here and ends as an unknown option.
  return arg == kDropFileOption ||
         (arg.starts_with(kDropFileOption) && arg[kDropFileOption.size()] == '=');
}

// The path of --dropfile=PATH, or of --dropfile PATH (the next word, taken); empty when
// there is none.
std::string_view DropFilePath(std::string_view arg, int& i, int argc, char** argv) {
  // Moving `i` on keeps the caller's loop from reading the path as a parameter.
  if (arg != kDropFileOption) return arg.substr(kDropFileOption.size() + 1);
  return i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
}

}  // namespace

DoorOptions TakeDoorOptions(int& argc, char** argv, const ProgramText& text) {
  const std::string name = ProgramName(argc > 0 ? argv[0] : nullptr);
  int kept = argc > 0 ? 1 : 0;
  bool options_end = false;
  DoorOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (options_end || !LooksLikeOption(arg)) {
      // `kept` never passes `i`, so no unread word is overwritten: "pager --dropfile x 1" puts "1"
      // in argv[1] and leaves argc at 2.
      argv[kept++] = argv[i];
    } else if (arg == "--help" || arg == "-h") {
      return Ending(
          Print("Usage: " + name + " " + std::string(text.usage) + "\n" + std::string(text.help)));
    } else if (arg == "--version") {
      return Ending(Print(name + " " + std::string(text.version) + "\n"));
    } else if (IsDropFileOption(arg)) {
      const std::string_view path = DropFilePath(arg, i, argc, argv);
      if (path.empty()) return Ending(UsageError(name, "option --dropfile needs a path"));
      // A repeated option replaces the earlier path.
      options.drop_file = path;
    } else {
      return Ending(UsageError(name, "unknown option " + std::string(arg)));
    }
  }
  argc = kept;
  argv[kept] = nullptr;
  return options;
}

}  // namespace host
