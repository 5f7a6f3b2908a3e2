#pragma once

#include <QtGlobal>
#include <cstdlib>
#include <memory>

// Room for the large tables of a load: sheet cells and texts, staged rows, key sets. Touching
// fresh memory a page at a time costs as much as reading the workbook (each page a fault, and
// more so in a virtual machine), so a block of a quarter of a huge page or more is asked for as
// whole huge pages where the system offers them; a small table should not pay for clearing
// one, so its blocks stay ordinary.
namespace MemoryBlock {

constexpr size_t hugePageBytes = size_t(2) << 20;
// The smallest block that is rounded up to huge pages.
constexpr size_t hugeBlockBytes = hugePageBytes / 4;

struct Free
{
    void operator()(void* block) const { std::free(block); }
};
template <typename T> using Block = std::unique_ptr<T[], Free>;

// Uninitialised room for bytes (at least one); whole huge pages when huge and bytes reach
// hugeBlockBytes. Raises std::bad_alloc.
void* allocate(size_t bytes, bool huge);

template <typename T> Block<T> allocate(qint64 count, bool huge)
{
    return Block<T>(static_cast<T*>(allocate(size_t(count) * sizeof(T), huge)));
}

// For a std::vector of a large table, reserved once at its full size.
template <typename T> struct Allocator
{
    using value_type = T;

    Allocator() = default;
    template <typename U> Allocator(const Allocator<U>&) noexcept {}

    T* allocate(size_t count)
    {
        return static_cast<T*>(MemoryBlock::allocate(count * sizeof(T), true));
    }
    void deallocate(T* block, size_t) noexcept { std::free(block); }

    template <typename U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};

} // namespace MemoryBlock
