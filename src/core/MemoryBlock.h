#pragma once

#include <QtGlobal>
#include <cstdlib>
#include <memory>

// Room for the large tables of a load: sheet cells and texts, staged rows, key sets. Touching
// fresh memory a page at a time costs as much as reading the workbook, so a block of a huge
// page or more is asked for as huge pages where the system offers them; a small table should
// not pay for clearing one, so its blocks stay ordinary.
namespace MemoryBlock {

constexpr size_t hugePageBytes = size_t(2) << 20;

struct Free
{
    void operator()(void* block) const { std::free(block); }
};
template <typename T> using Block = std::unique_ptr<T[], Free>;

// Uninitialised room for bytes (at least one); huge pages when huge and bytes reach one.
// Raises std::bad_alloc.
void* allocate(size_t bytes, bool huge);

template <typename T> Block<T> allocate(qint64 count, bool huge)
{
    return Block<T>(static_cast<T*>(allocate(size_t(count) * sizeof(T), huge)));
}

} // namespace MemoryBlock
