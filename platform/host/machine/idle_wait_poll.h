// The idle wait: when the door's polling loops find nothing, block in poll(2) on every
// input source at once (the sysop's terminal or key pipe, the caller's lines, the signal
// pipe) until one is readable, output held for a caller can move on, or the time is up.
// A source that has hung up is left out afterwards, so a dead descriptor cannot turn the
// wait into a spin.
#pragma once

#include <poll.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/pc/machine.h"

namespace host {

class PollWaiter : public pc::IdleWaiter {
 public:
  struct Input {
    int fd = -1;
    std::function<void()> on_readable;                 // takes what is there
    std::function<std::optional<double>()> due_in_ms;  // needs a look by then, data or not
  };

  // `on_quiet` runs when a wait ends and this input had nothing.
  void AddInput(Input input, std::function<void()> on_quiet = {}) {
    inputs_.push_back(std::move(input));
    on_quiet_.push_back(std::move(on_quiet));
  }
  // The caller's line descriptors, asked at every wait.
  void SetLines(std::function<std::vector<int>()> lines) { lines_ = std::move(lines); }
  // The caller's lines, asked at every wait: their input, their held output and the
  // moment each must be looked at.
  void SetHostLines(std::function<std::vector<pc::HostLine*>()> lines) {
    host_lines_ = std::move(lines);
  }
  // Runs before blocking (the screen is brought up to date).
  void SetBeforeWait(std::function<void()> before) { before_ = std::move(before); }
  // When true the wait returns at once (the caller is gone: the door should notice).
  void SetReadyNow(std::function<bool()> ready) { ready_now_ = std::move(ready); }

  bool WaitForInput(int max_ms) override;

 private:
  struct Watch {
    const Input* input = nullptr;
    pc::HostLine* line = nullptr;
  };
  void Add(int fd, short events, Watch watch);
  void AddHostLines(double& timeout_ms);

  std::vector<Input> inputs_;
  std::vector<std::function<void()>> on_quiet_;  // one for each input
  std::function<std::vector<int>()> lines_;
  std::function<std::vector<pc::HostLine*>()> host_lines_;
  std::vector<pollfd> fds_;
  std::vector<Watch> watches_;
  std::vector<pc::HostLine*> watched_;  // the lines whose input this wait watches
  std::function<void()> before_;
  std::function<bool()> ready_now_;
  std::vector<int> last_lines_;
  std::set<int> hung_;
};

}  // namespace host
