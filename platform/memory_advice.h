// Large tables that a program looks up at random: the system may back them
// with huge pages, so that each lookup is less likely to miss the processor's
// address cache on top of its data cache.
#pragma once

#include <cstddef>

namespace korva::platform {

// Alignment that lets a block be backed by huge pages.
constexpr size_t kHugePage = size_t{2} << 20;

// Asks the system to back the whole pages of [block, block + bytes) with huge
// pages. Only advice: nothing changes where the system cannot or will not.
void adviseHugePages(void* block, size_t bytes);

}  // namespace korva::platform
