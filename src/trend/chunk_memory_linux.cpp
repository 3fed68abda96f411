#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "trend/chunk_memory.h"

namespace quorvel {

std::shared_ptr<void> AllocateChunkSlab() {
    // Mapped twice the size, then cut to a slab that starts on a 2 MB boundary: only such a
    // slab can be one huge page.
    const size_t mapped = 2 * kChunkSlabBytes;
    void* const area =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kChunkSlabBytes - 1) & ~(uintptr_t{kChunkSlabBytes} - 1);
    if (aligned > start) munmap(area, aligned - start);
    const uintptr_t end = aligned + kChunkSlabBytes;
    if (start + mapped > end) munmap(reinterpret_cast<void*>(end), start + mapped - end);
    void* const slab = reinterpret_cast<void*>(aligned);
    madvise(slab, kChunkSlabBytes, MADV_HUGEPAGE);  // a hint: without it, small pages
    return std::shared_ptr<void>(slab, [](void* p) { munmap(p, kChunkSlabBytes); });
}

}  // namespace quorvel
