// `doorkit web [--board DIR] [--listen ADDR:PORT] [--public] [--new-token]`: the subcommand.
#pragma once

#include <string>

#include "platform/dos/dos.h"

namespace doorkit::web {

constexpr const char* kDefaultListen = "127.0.0.1:8023";

struct WebCommandOptions {
  std::string board_dir;  // empty: KORVEX
  std::string listen = kDefaultListen;
  bool public_address = false;
  bool new_token = false;
  std::string token_file;  // empty: DefaultTokenFile()
};

// Serves until a signal ends it; returns the exit code. Throws BoardError.
int WebCommand(const dos::Dos& dos, const WebCommandOptions& options);

}  // namespace doorkit::web
