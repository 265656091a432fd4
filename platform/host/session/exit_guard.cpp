/*
 * Runs the active session's duties when the program ends or stops without returning through its
 * callers. SetActive chooses the session, and the hooks Emergency and Suspend read that pointer,
 * doing nothing while it is null. Guard ties Emergency to std::terminate and exit().
 */
#include "platform/host/session/exit_guard.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

namespace host::exits {
namespace {

Duties* active = nullptr;
const std::string* name = nullptr;
std::terminate_handler previous_terminate = nullptr;

// Whether the exception that ends the program is std::bad_alloc.
bool OutOfMemory() {
  std::exception_ptr e = std::current_exception();
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
  }
  return false;
}

void OnTerminate() {
  Emergency();
  if (OutOfMemory()) {
    const std::string_view program = name ? std::string_view(*name) : std::string_view();
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, program.data(), program.size());
    n = write(STDERR_FILENO, ": ", 2);
    n = write(STDERR_FILENO, kOutOfMemoryLine, std::strlen(kOutOfMemoryLine));
    n = write(STDERR_FILENO, "\n", 1);
    // _exit runs no atexit handlers, so Emergency is not called a second time.
    _exit(kOutOfMemoryExit);
  }
  if (previous_terminate) previous_terminate();
  std::abort();
}

}  // namespace

void SetActive(Duties* duties) {
  active = duties;
}

bool IsActive(const Duties* duties) {
  return active == duties;
}

void Emergency() {
  if (Duties* d = active) d->Emergency();
}

void Suspend() {
  if (Duties* d = active) d->Suspend();
}

void Guard(const std::string* program_name) {
  name = program_name;
  static bool guarded = false;
  // A second registration would save OnTerminate as its own predecessor, and it would then call
  // itself without end.
  if (guarded) return;
  guarded = true;
  previous_terminate = std::set_terminate(OnTerminate);
  std::atexit(Emergency);  // an exit() from anywhere still puts the terminal back
}

}  // namespace host::exits
