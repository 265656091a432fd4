// What the host offers a door run beyond the emulated PC and DOS: the calls the kit makes
// to the program around it. The host session fills the table for a real run, the test
// kits for their fakes; a call left unset is one the host does not offer, and the kit
// then goes on as a host without it would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pc/line_flags.h"

namespace host {

struct HostOffer {
  // One line on the sysop's local screen (a run-time error's message).
  std::function<void(std::string_view line)> console_line;
  // Start-up knows the node number now (from the command line or the drop file): what the
  // host names by node (the console's socket) can open.
  std::function<void(int node)> node_known;
  // Starts the sysop's page command for the page that begins now: the node, the caller's
  // name and the reason, in code page 437. Returns at once.
  std::function<void(std::uint8_t node, std::string_view caller, std::string_view reason)>
      start_page_command;
  // The page's moments, for whoever watches the node: a page starts (the reason as typed,
  // in code page 437), or the paging has stopped (`paging` false, no reason).
  std::function<void(bool paging, std::string_view reason)> page_moment;
  // SIGHUP or SIGTERM arrived: the caller is gone.
  std::function<bool()> caller_gone;
  // Free memory in kilobytes, as the host reports what is available.
  std::function<std::uint32_t()> free_memory_kb;
  // The board handed the door its caller's connection as an inherited handle (the
  // descriptor of a drop file): attached to COM `com`, carrying what `flags` say (telnet
  // or raw). Answers what is wrong with the handle, or an empty text once attached.
  std::function<std::string(int com, int handle, pc::LineFlags flags)> attach_handle;

  // The answers of a host that leaves a call unset.
  bool CallerGone() const { return caller_gone && caller_gone(); }
  std::uint32_t FreeMemoryKb() const { return free_memory_kb ? free_memory_kb() : 0; }
  std::string AttachHandle(int com, int handle, pc::LineFlags flags) const {
    if (!attach_handle) return "this host takes no inherited handle";
    return attach_handle(com, handle, flags);
  }
};

}  // namespace host
