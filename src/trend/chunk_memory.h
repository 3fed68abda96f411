#pragma once

// Memory for the chart's points in slabs of 2 MB: on Linux each slab is one huge page where
// the system gives them, so a day of points (about 230 MB) costs a hundred page faults
// instead of sixty thousand, and a whole day's view misses the address cache far less.
#include <cstddef>
#include <memory>

namespace quorvel {

constexpr size_t kChunkSlabBytes = size_t{2} << 20;

// A slab of kChunkSlabBytes, zeroed, given back when the last owner lets go; throws
// std::bad_alloc when there is no memory.
std::shared_ptr<void> AllocateChunkSlab();

}  // namespace quorvel
