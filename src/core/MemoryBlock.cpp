/*
 * Allocates with malloc or aligned_alloc, so the matching release for both is std::free.
 */
#include "MemoryBlock.h"

#include <algorithm>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

void* MemoryBlock::allocate(size_t bytes, bool huge)
{
    void* block = nullptr;
    if (huge && bytes >= hugeBlockBytes) {
        // aligned_alloc wants a multiple of the alignment: 600,000 bytes become 2,097,152, one
        // whole page.
        const size_t rounded = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
        block = std::aligned_alloc(hugePageBytes, rounded);
#ifdef MADV_HUGEPAGE
        if (block)
            madvise(block, rounded, MADV_HUGEPAGE);
#endif
    } else {
        block = std::malloc(std::max<size_t>(bytes, 1));
    }
    if (!block)
        throw std::bad_alloc();
    return block;
}
