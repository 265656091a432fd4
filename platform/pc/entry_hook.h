// What runs at a platform entry (pending interrupts taken, host bytes moved): a plain
// function and its context. It runs at every port access, so it costs one call.
#pragma once

namespace pc {

struct EntryHook {
  void (*run)(void* context) = nullptr;
  void* context = nullptr;

  void operator()() const {
    if (run) run(context);
  }
};

}  // namespace pc
