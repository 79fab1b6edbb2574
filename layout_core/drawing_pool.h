#pragma once

#include <cstddef>
#include <new>

namespace qv {

// Memory for the many small records a drawing import makes (entities, index
// nodes, their item lists) and for its large flat arrays. Fresh pages are the
// dearest part of an import: the pool takes them in 2 MiB blocks that the
// kernel may back with huge pages, and hands freed records to the next
// import instead of giving them back. Thread-safe; a block whose records are
// all freed is returned once another empty one is kept.
//
// Requests larger than kDrawingPoolMaxSmall go to the heap, or, from
// kDrawingPoolMinLarge on, to a mapping of their own that may use huge pages;
// a few freed mappings are kept (the kernel may reclaim their pages) for the
// next large request, so an import's temporary arrays reuse each other's.
inline constexpr std::size_t kDrawingPoolMaxSmall = 512;
inline constexpr std::size_t kDrawingPoolMinLarge = std::size_t{1} << 20;

// The size must be passed again when freeing.
void* DrawingPoolAllocate(std::size_t Bytes);
void DrawingPoolFree(void* P, std::size_t Bytes) noexcept;

// Bytes the pool holds from the system now, for measurements.
std::size_t DrawingPoolHeldBytes();

template <typename T>
struct TDrawingAllocator {
  using value_type = T;
  TDrawingAllocator() = default;
  template <typename U>
  TDrawingAllocator(const TDrawingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(DrawingPoolAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { DrawingPoolFree(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const TDrawingAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace qv
