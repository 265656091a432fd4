// The program's ways out that no return reaches: a fatal signal, std::terminate, exit()
// from anywhere, a stop. Each runs the duties of the one session that is active (the
// terminal put back, the console's socket removed, the dump written). Out of memory where
// no handler could take it (a destructor, another thread) is still one line on standard
// error and an exit code of the table, with no allocation on the way.
#pragma once

#include <string>

namespace host::exits {

// Out of memory: a run-time error of its own.
inline constexpr int kOutOfMemoryExit = 203;
inline constexpr const char* kOutOfMemoryLine = "Runtime error 203: Heap overflow error";

// What a way out does for a session; both allocate nothing (a signal handler runs them).
class Duties {
 public:
  // A fatal signal, std::terminate or exit(): the terminal put back and the dump written.
  virtual void Emergency() = 0;
  // A stop: the terminal put back for the shell.
  virtual void Suspend() = 0;

 protected:
  ~Duties() = default;
};

// The session whose duties the ways out run; none for no duty.
void SetActive(Duties* duties);
bool IsActive(const Duties* duties);
// The active session's duties, as signal hooks (signals::Install).
void Emergency();
void Suspend();
// From now on std::terminate and exit() run the emergency duty first (once for the
// process, however often called). `program_name` begins the out-of-memory line; it must
// live as long as the process.
void Guard(const std::string* program_name);

}  // namespace host::exits
