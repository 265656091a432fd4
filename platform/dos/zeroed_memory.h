// Memory handed out already cleared, taken from the host page by page: a page costs
// nothing until something writes to it, so a large block the door fills only in part
// touches only the pages it fills.
#pragma once

#include <cstddef>

namespace dos {

// `size` bytes, all zero, on whole pages no other block shares; throws std::bad_alloc when
// the host has no memory left.
void* AllocateZeroed(std::size_t size);
// Gives back what AllocateZeroed handed out, of the same size.
void FreeZeroed(void* block, std::size_t size) noexcept;

}  // namespace dos
