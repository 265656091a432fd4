/*
 * Turns the options of the subcommand into a running server. The listen address is checked first,
 * then the board and its nodes are found, then the token is loaded or replaced, and Serve gets all
 * of it. The token comes last on purpose: a wrong address or board throws before a new token could
 * overwrite the one in use. Announce runs from Serve's callback, with the port handed to it there.
 */
#include "tools/doorkit/web/web_command.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "tools/doorkit/board_file.h"
#include "tools/doorkit/console_target.h"
#include "tools/doorkit/nodes.h"
#include "tools/doorkit/web/web_qr.h"
#include "tools/doorkit/web/web_server.h"
#include "tools/doorkit/web/web_token.h"

namespace doorkit::web {
namespace {

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

std::string UrlHost(const std::string& ip) {
  // The wildcard addresses say where to listen, not where a browser should go, so the machine's
  // name stands in. The zeroed buffer and the size less one keep the name terminated even if it is
  // cut.
  if (ip == "0.0.0.0" || ip == "::") {
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "localhost";
  }
  // An IPv6 address needs brackets in a URL, or its colons would run into the port's: "::1"
  // becomes "[::1]".
  return ip.find(':') != std::string::npos ? "[" + ip + "]" : ip;
}

// The address with the token goes only to a terminal: a service's output ends up in a
// log, where a token must not be.
void Announce(const ListenAddress& at, std::uint16_t port, const std::string& token,
              const std::string& token_file) {
  const std::string base = "http://" + UrlHost(at.host) + ":" + std::to_string(port) + "/";
  if (!isatty(STDOUT_FILENO)) {
    std::cout << "doorkit web: serving on " << base << " (the token is in " << token_file << ")"
              << std::endl;
    return;
  }
  const std::string url = base + "?token=" + token;
  std::cout << "doorkit web: open this address once in your browser (Ctrl-C ends):\n  " << url
            << "\n"
            << QrText(url) << std::flush;
}

}  // namespace

int WebCommand(const dos::Dos& dos, const WebCommandOptions& options) {
  std::string error;
  std::optional<ListenAddress> at = ParseListen(options.listen, error);
  if (!at) throw BoardError(error);
  if (!IsLoopback(at->host) && !options.public_address)
    throw BoardError("web: " + at->host +
                     " is reachable from other machines: give --public to listen there "
                     "(see docs/web.md for ssh -L and a TLS proxy instead)");
  std::string board = options.board_dir;
  // The option wins over KORVEX; an unset and an empty variable both end in the error below.
  if (board.empty()) board = Env("KORVEX").value_or("");
  if (board.empty()) throw BoardError("web: no board: give --board DIR or set KORVEX");
  const std::optional<std::string> pattern = ConsolePattern(board, Env);
  std::vector<BoardNode> nodes = FindNodes(dos, board, pattern.value_or(""));
  if (nodes.empty()) throw BoardError(board + ": no CONFIG.n: not a board directory");
  ServerOptions server;
  server.listen = *at;
  server.token_file = options.token_file.empty() ? DefaultTokenFile() : options.token_file;
  server.token =
      options.new_token ? ReplaceToken(server.token_file) : LoadOrCreateToken(server.token_file);
  server.nodes = std::move(nodes);
  try {
    Serve(server,
          [&](std::uint16_t port) { Announce(*at, port, server.token, server.token_file); });
  } catch (const BoardError& e) {
    // With --new-token the file was already rewritten before Serve failed, so the message has to
    // say that the old token is gone. Otherwise the error passes on unchanged.
    if (!options.new_token) throw;
    throw BoardError(std::string(e.what()) + " (the new token is in " + server.token_file +
                     "; a doorkit web running with that file has taken it)");
  }
  return 0;
}

}  // namespace doorkit::web
