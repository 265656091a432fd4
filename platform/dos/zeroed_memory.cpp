#include "platform/dos/zeroed_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <new>

namespace dos {
namespace {

// The door's blocks (the string table's four) are taken from one mapping made at the first
// request, each on whole pages of its own so that each goes back to the host alone: one
// host call for all of them. A block that no longer fits is mapped on its own.
constexpr std::size_t kReservedBytes = 64 * 1024;

std::mutex reserve_lock;
char* reserve_next = nullptr;
std::size_t reserve_left = 0;
bool reserve_made = false;

void* MapZeroed(std::size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

std::size_t WholePages(std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

void* FromReserve(std::size_t size) {
  const std::size_t pages = WholePages(size);
  std::lock_guard<std::mutex> hold(reserve_lock);
  if (!reserve_made) {
    reserve_made = true;
    reserve_next = static_cast<char*>(MapZeroed(kReservedBytes));
    reserve_left = reserve_next ? kReservedBytes : 0;
  }
  if (size == 0 || pages > reserve_left) return nullptr;
  void* block = reserve_next;
  reserve_next += pages;
  reserve_left -= pages;
  return block;
}

}  // namespace

void* AllocateZeroed(std::size_t size) {
  if (void* block = FromReserve(size)) return block;
  void* block = MapZeroed(size);
  if (!block) throw std::bad_alloc();
  return block;
}

// The host gives back whole pages: a block's size rounded up is exactly the pages it took.
void FreeZeroed(void* block, std::size_t size) noexcept {
  if (block) munmap(block, size);
}

}  // namespace dos
