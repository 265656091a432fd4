// The tcp:HOST:PORT line form: the door connects to a socket server the board offers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/line/line_fd.h"

namespace host {

// Connects (waiting at most `timeout_ms`); null with `error` set when that fails.
std::unique_ptr<FdLine> ConnectTcp(const std::string& host, const std::string& port,
                                   std::vector<std::unique_ptr<LineFilter>> filters,
                                   std::string& error, int timeout_ms = 10000);

}  // namespace host
