#include <windows.h>

#include <new>

#include "trend/chunk_memory.h"

namespace quorvel {

// Large pages need a privilege that users do not have: plain committed pages.
std::shared_ptr<void> AllocateChunkSlab() {
    void* const slab =
        VirtualAlloc(nullptr, kChunkSlabBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!slab) throw std::bad_alloc();
    return std::shared_ptr<void>(slab, [](void* p) { VirtualFree(p, 0, MEM_RELEASE); });
}

}  // namespace quorvel
