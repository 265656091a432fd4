/*
 * Turns the text of one port setting into a LineSpec, and judges whether an inherited descriptor
 * can carry a call. ParseLineSpec cuts the value at its first comma, checks the flags, then
 * matches the form; the first thing wrong ends the parse with its text in `error`. No line is
 * opened for use here: the spec only records what to connect. IsLineDescriptor is a separate,
 * stricter test for drop file handles, because the fd: form accepts any open descriptor.
 */
#include "platform/host/line/line_spec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>

#include "platform/host/process/standard_descriptors.h"

namespace host {
namespace {

// The whole text must be a decimal number from 0 to `max`: "23x" fails because parsing stops
// early, "-5" because it is below zero. `out` may have been written even when the answer is false.
bool Number(std::string_view s, long max, long& out) {
  if (s.empty() || s.size() > 10) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 0 && out <= max;
}

// Sets the switch of one flag; a flag given twice is a slip worth telling the sysop about.
bool SetFlag(bool& flag_set, std::string_view flag, std::string& error) {
  if (flag_set) {
    error = "flag \"" + std::string(flag) + "\" is given twice";
    return false;
  }
  flag_set = true;
  return true;
}

bool ParseFlags(std::string_view flags, pc::LineFlags& set, std::string& error) {
  bool raw = false;
  // Each pass takes the text up to the next comma. A trailing comma leaves an empty last flag,
  // which is refused as unknown.
  for (bool more = true; more;) {
    std::size_t comma = flags.find(',');
    std::string_view flag = flags.substr(0, comma);
    more = comma != std::string_view::npos;
    if (more) flags = flags.substr(comma + 1);
    // raw has only a local switch: it changes nothing in `set` and serves the contradiction check
    // below.
    bool* flag_set = flag == "telnet" ? &set.telnet
                     : flag == "utf8" ? &set.utf8
                     : flag == "auto" ? &set.auto_utf8
                     : flag == "raw"  ? &raw
                                      : nullptr;
    if (!flag_set) {
      error = "unknown flag \"" + std::string(flag) + "\" (telnet, utf8, auto or raw)";
      return false;
    }
    if (!SetFlag(*flag_set, flag, error)) return false;
  }
  // Checked after the loop, so "raw,telnet" and "telnet,raw" are refused alike.
  if (raw && (set.telnet || set.utf8 || set.auto_utf8)) {
    error = "raw cannot go with telnet, utf8 or auto";
    return false;
  }
  if (set.utf8 && set.auto_utf8) {
    error = "auto cannot go with utf8: auto chooses it";
    return false;
  }
  return true;
}

bool ParseTcp(std::string_view rest, LineSpec& spec, std::string& error) {
  // The last colon divides host from port, so an IPv6 address keeps its own: "[::1]:23" gives
  // "[::1]" and "23", and the brackets are then dropped.
  std::size_t colon = rest.rfind(':');
  std::string_view host = colon == std::string_view::npos ? rest : rest.substr(0, colon);
  std::string_view port = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  long port_number = 0;
  // Number lets 0 through, so port 0 is refused separately. Without a colon the port is empty, and
  // Number refuses that.
  if (host.empty() || !Number(port, 65535, port_number) || port_number == 0) {
    error = "expected tcp:HOST:PORT with a port 1..65535";
    return false;
  }
  spec.form = LineSpec::Form::kTcp;
  spec.host = host;
  spec.port = port;
  return true;
}

bool IsTerminalDevice(const std::string& path) {
  // O_NOCTTY keeps the terminal from becoming the program's controlling one, and O_NONBLOCK keeps
  // the open from waiting for a modem's carrier. The descriptor serves only this look; the spec
  // carries the path.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool tty = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && isatty(fd);
  close(fd);
  return tty;
}

}  // namespace

std::optional<LineSpec> ParseLineSpec(std::string_view value, std::string& error) {
  LineSpec spec;
  std::size_t comma = value.find(',');
  std::string_view form = value.substr(0, comma);
  if (comma != std::string_view::npos && !ParseFlags(value.substr(comma + 1), spec.flags, error)) {
    return std::nullopt;
  }
  if (form == "none") {
    spec.form = LineSpec::Form::kNone;
  } else if (form == "stdio") {
    if (ClosedAtStart(STDIN_FILENO) || ClosedAtStart(STDOUT_FILENO)) {
      error = "standard input or output is not open";
      return std::nullopt;
    }
    spec.form = LineSpec::Form::kStdio;
  } else if (form.starts_with("fd:")) {
    long fd = 0;
    if (!Number(form.substr(3), 1 << 20, fd)) {
      error = "expected fd:N with N a descriptor number";
      return std::nullopt;
    }
    // A number can be open now and still be refused, when ClosedAtStart reports it. The bound of 1
    // << 20 above keeps the casts to int exact.
    if (fcntl(static_cast<int>(fd), F_GETFD) < 0 || ClosedAtStart(static_cast<int>(fd))) {
      error = "descriptor " + std::to_string(fd) + " is not open";
      return std::nullopt;
    }
    spec.form = LineSpec::Form::kFd;
    spec.fd = static_cast<int>(fd);
  } else if (form.starts_with("tcp:")) {
    if (!ParseTcp(form.substr(4), spec, error)) return std::nullopt;
  } else if (form.starts_with("/dev/") || (!form.empty() && IsTerminalDevice(std::string(form)))) {
    // A /dev/ path is taken unopened, so a missing device is reported only when the line is
    // connected; a path elsewhere has already proved to be a terminal.
    spec.form = LineSpec::Form::kDevice;
    spec.path = form;
  } else {
    error = "\"" + std::string(form) +
            "\" is not none, stdio, fd:N, tcp:HOST:PORT or a terminal device";
    return std::nullopt;
  }
  return spec;
}

bool IsLineDescriptor(int fd, std::string& error) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = "descriptor " + std::to_string(fd) + " is not open";
    return false;
  }
  // isatty rather than S_ISCHR decides for character devices, so /dev/null falls through to the
  // refusal.
  if (S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode) || isatty(fd)) return true;
  const char* what = S_ISREG(st.st_mode)   ? "a regular file"
                     : S_ISDIR(st.st_mode) ? "a directory"
                     : S_ISCHR(st.st_mode) ? "a character device"
                                           : "a file";
  error =
      "descriptor " + std::to_string(fd) + " is " + what + ", not a socket, a terminal or a pipe";
  return false;
}

}  // namespace host
