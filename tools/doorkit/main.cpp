// doorkit: the sysop's tool for a door board's files.
//   doorkit init DIR           write a sample board into DIR
//   doorkit build BOARD.toml   write the binary board files a description names
//   doorkit show FILE          list every field of a CONFIG, door record or NODE file
//   doorkit attach NODE|PATH   a running node's console on this terminal
//   doorkit nodes [--board DIR] [--follow]   what each node of a board is doing
//   doorkit web [--board DIR] [--listen ADDR:PORT] [--public] [--new-token]
//                              the board's nodes and consoles in a browser
//   doorkit dropfile [DIR] [--name ..]         a DOOR.SYS for trying a door by hand
// --help and --version print on standard output; a command line it cannot take is one
// line on standard error and exit code 2, a board it cannot build or show exit code 1.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/drive_map.h"
#include "tools/doorkit/attach.h"
#include "tools/doorkit/board_file.h"
#include "tools/doorkit/local_drop_file.h"
#include "tools/doorkit/nodes.h"
#include "tools/doorkit/sample_board.h"
#include "tools/doorkit/show.h"
#include "tools/doorkit/web/web_command.h"

#ifndef DOORKIT_VERSION
#define DOORKIT_VERSION "unknown"
#endif

namespace {

// The drive map the door will use, so DOS paths resolve here as they will there.
dos::Dos DosFromEnvironment() {
  dos::Dos dos;
  if (const char* drives = std::getenv("DOORKIT_DRIVES")) {
    const std::string why = dos::ParseDriveMap(drives, dos.drives);
    if (!why.empty()) throw doorkit::BoardError("DOORKIT_DRIVES: " + why);
  }
  return dos;
}

void Report(const std::vector<std::string>& written) {
  for (const std::string& path : written) std::cout << "wrote " << path << "\n";
}

int Show(const std::string& path, bool reveal) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw doorkit::BoardError(path + ": cannot be read");
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  try {
    for (const std::string& line : doorkit::ShowRecord(bytes, reveal)) std::cout << line << "\n";
  } catch (const doorkit::BoardError& e) {
    throw doorkit::BoardError(path + ": " + e.what());
  }
  return 0;
}

// A command line the tool cannot take: one line on standard error, exit code 2.
int UsageError(const CLI::ParseError& e) {
  std::cerr << "doorkit: " << e.what() << " (doorkit --help lists the commands)\n";
  return 2;
}

// A first word that is neither an option nor a command names the command the sysop meant.
bool NamesNoCommand(CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return false;
  const std::string word = argv[1];
  for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
    if (sub->get_name() == word) return false;
  std::cerr << "doorkit: unknown command \"" << word << "\" (doorkit --help lists the commands)\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"doorkit: prepare and inspect a door board's files"};
  app.require_subcommand(1);
  std::string init_dir, board_path, show_path;
  bool reveal = false;
  CLI::App* init = app.add_subcommand("init", "write a sample board (a local node) into DIR");
  init->add_option("DIR", init_dir, "directory of the new board")->required();
  CLI::App* build = app.add_subcommand("build", "write the binary files a board.toml describes");
  build->add_option("BOARD", board_path, "the board description")->required();
  CLI::App* show = app.add_subcommand("show", "list every field of CONFIG, KORDOOR/QZDOOR or NODE");
  show->add_option("FILE", show_path, "the record file")->required();
  show->add_flag("--reveal", reveal, "show the caller's password too");
  std::string attach_target, attach_board;
  CLI::App* attach = app.add_subcommand(
      "attach",
      "show a running node's console on this terminal and pass the keys (Ctrl-] detaches)");
  attach->add_option("NODE|PATH", attach_target, "node number, or the console socket's path")
      ->required();
  attach->add_option(
      "--board", attach_board,
      "board directory whose console.NODE to use when DOORKIT_CONSOLE is unset (else KORVEX's)");
  std::string nodes_board;
  bool follow = false;
  CLI::App* nodes = app.add_subcommand("nodes", "what each node of a board is doing");
  nodes->add_option("--board", nodes_board, "the board directory (default: KORVEX)");
  nodes->add_flag("--follow", follow, "stay and print a line each time a node's status changes");

  doorkit::web::WebCommandOptions web_options;
  CLI::App* web = app.add_subcommand("web", "the board's nodes and consoles in a browser");
  web->add_option("--board", web_options.board_dir, "the board directory (default: KORVEX)");
  web->add_option("--listen", web_options.listen, "ADDR:PORT to listen on")
      ->default_str(doorkit::web::kDefaultListen);
  web->add_flag("--public", web_options.public_address,
                "allow a listen address other than loopback");
  web->add_flag("--new-token", web_options.new_token,
                "replace the token (every browser holding the old one is shut out)");
  web->add_option("--token-file", web_options.token_file,
                  "where the token is kept (default: ~/.config/doorkit/web-token)");
  std::string drop_dir = ".";
  doorkit::LocalCall call;
  bool ascii = false;
  CLI::App* dropfile = app.add_subcommand(
      "dropfile", "write DIR/DOOR.SYS for trying a door by hand on a local node (no line)");
  dropfile->add_option("DIR", drop_dir, "where to write DOOR.SYS (default: here)");
  dropfile->add_option("--name", call.name, "the caller's name")->capture_default_str();
  dropfile->add_option("--location", call.location, "where the caller calls from")
      ->capture_default_str();
  dropfile->add_option("--sysop", call.sysop, "the sysop's name")->capture_default_str();
  dropfile->add_option("--node", call.node, "the node, 1..225")->capture_default_str();
  dropfile->add_option("--minutes", call.minutes, "the caller's time left")->capture_default_str();
  dropfile->add_option("--security", call.security, "the caller's level, 0..255")
      ->capture_default_str();
  dropfile->add_flag("--ascii", ascii, "a caller without ANSI graphics");

  app.set_version_flag("--version", std::string("doorkit ") + DOORKIT_VERSION);

  if (NamesNoCommand(app, argc, argv)) return 2;
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help or --version, on standard output
  } catch (const CLI::ParseError& e) {
    return UsageError(e);
  }
  try {
    if (*init) Report(doorkit::InitSampleBoard(init_dir, DosFromEnvironment()));
    if (*build)
      Report(doorkit::WriteBoardFiles(doorkit::ReadBoardFile(board_path), DosFromEnvironment()));
    if (*show) return Show(show_path, reveal);
    if (*attach) return doorkit::Attach(attach_target, attach_board);
    if (*nodes) doorkit::NodesCommand(DosFromEnvironment(), nodes_board, follow);
    if (*web) return doorkit::web::WebCommand(DosFromEnvironment(), web_options);
    if (*dropfile) {
      call.ansi = !ascii;
      Report({doorkit::WriteLocalDoorSys(drop_dir, call)});
    }
  } catch (const doorkit::BoardError& e) {
    std::cerr << "doorkit: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
