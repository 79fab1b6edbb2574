#include "layout_core/drawing_pool.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <mutex>

namespace qv {

namespace {

// Under the address sanitizer every request goes to the heap, so that it
// still sees use after free of entities.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kBlockBytes = kHugePage;
constexpr std::array<std::size_t, 10> kClassBytes{16, 32, 48, 64, 96, 128, 192, 256, 384, 512};
static_assert(kClassBytes.back() == kDrawingPoolMaxSmall);

// A hole left by a freed record.
struct FreeSlot {
  FreeSlot* Next;
};

// Sits at the start of its 2 MiB-aligned block, so that a record finds its
// block by masking its address.
struct alignas(64) Block {
  Block* Prev = nullptr;  // in the class's list of blocks with room
  Block* Next = nullptr;
  FreeSlot* Free = nullptr;
  char* Bump = nullptr;  // first never-used slot
  std::size_t Live = 0;
  std::size_t SlotBytes = 0;
  bool Listed = false;
};

char* BlockEnd(Block* b) { return reinterpret_cast<char*>(b) + kBlockBytes; }

// An aligned mapping of Bytes (a multiple of the huge page size).
void* MapAligned(std::size_t Bytes, bool Huge) {
  const std::size_t span = Bytes + kHugePage;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + Bytes;
  const std::uintptr_t end = start + span;
  if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
  // Only a hint: without huge pages the block is simply made of small ones.
  if (Huge) ::madvise(reinterpret_cast<void*>(aligned), Bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

std::size_t ClassOf(std::size_t Bytes) {
  std::size_t i = 0;
  while (kClassBytes[i] < Bytes) ++i;
  return i;
}

class Pool {
 public:
  void* Allocate(std::size_t Bytes) {
    const std::size_t cls = ClassOf(Bytes == 0 ? 1 : Bytes);
    std::lock_guard lock(FMutex);
    SizeClass& sc = FClasses[cls];
    Block* b = sc.Room;
    if (b == nullptr) {
      if (sc.Spare != nullptr) {
        b = sc.Spare;
        sc.Spare = nullptr;
      } else {
        b = NewBlock(sc, kClassBytes[cls]);
      }
      Link(sc, b);
    }
    void* p;
    if (b->Free != nullptr) {
      p = b->Free;
      b->Free = b->Free->Next;
    } else {
      p = b->Bump;
      b->Bump += b->SlotBytes;
    }
    ++b->Live;
    if (b->Free == nullptr && b->Bump + b->SlotBytes > BlockEnd(b)) Unlink(sc, b);
    return p;
  }

  void Free(void* P, std::size_t Bytes) noexcept {
    const std::size_t cls = ClassOf(Bytes == 0 ? 1 : Bytes);
    auto* b = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(P) & ~(kBlockBytes - 1));
    std::lock_guard lock(FMutex);
    SizeClass& sc = FClasses[cls];
    auto* slot = static_cast<FreeSlot*>(P);
    slot->Next = b->Free;
    b->Free = slot;
    if (!b->Listed) Link(sc, b);
    if (--b->Live != 0) return;
    // Empty: keep one such block for the next import, give back the rest.
    Unlink(sc, b);
    if (sc.Spare == nullptr) {
      sc.Spare = b;
      return;
    }
    ::munmap(b, kBlockBytes);
    FHeld -= kBlockBytes;
  }

  std::size_t Held() {
    std::lock_guard lock(FMutex);
    return FHeld;
  }

  void AddHeld(std::ptrdiff_t Bytes) {
    std::lock_guard lock(FMutex);
    FHeld += static_cast<std::size_t>(Bytes);
  }

 private:
  struct SizeClass {
    Block* Room = nullptr;   // blocks with a free slot
    Block* Spare = nullptr;  // an empty block kept back
    std::size_t Blocks = 0;
  };

  Block* NewBlock(SizeClass& sc, std::size_t SlotBytes) {
    // A class's first block stays on small pages: a class that holds a few
    // records should not cost a whole huge page.
    void* mem = MapAligned(kBlockBytes, sc.Blocks > 0);
    ++sc.Blocks;
    FHeld += kBlockBytes;
    auto* b = new (mem) Block;
    b->SlotBytes = SlotBytes;
    b->Bump = reinterpret_cast<char*>(b) + sizeof(Block);
    return b;
  }

  static void Link(SizeClass& sc, Block* b) {
    b->Prev = nullptr;
    b->Next = sc.Room;
    if (sc.Room) sc.Room->Prev = b;
    sc.Room = b;
    b->Listed = true;
  }

  static void Unlink(SizeClass& sc, Block* b) {
    if (b->Prev)
      b->Prev->Next = b->Next;
    else
      sc.Room = b->Next;
    if (b->Next) b->Next->Prev = b->Prev;
    b->Prev = b->Next = nullptr;
    b->Listed = false;
  }

  std::mutex FMutex;
  std::array<SizeClass, kClassBytes.size()> FClasses{};
  std::size_t FHeld = 0;
};

// Never destroyed: entities may be freed by other static destructors.
Pool& ThePool() {
  alignas(Pool) static unsigned char storage[sizeof(Pool)];
  static Pool* pool = new (storage) Pool;
  return *pool;
}

std::size_t LargeSpan(std::size_t Bytes) { return (Bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* DrawingPoolAllocate(std::size_t Bytes) {
  if (!kPooled || (Bytes > kDrawingPoolMaxSmall && Bytes < kDrawingPoolMinLarge)) return ::operator new(Bytes);
  if (Bytes <= kDrawingPoolMaxSmall) return ThePool().Allocate(Bytes);
  const std::size_t span = LargeSpan(Bytes);
  void* p = MapAligned(span, true);
  ThePool().AddHeld(static_cast<std::ptrdiff_t>(span));
  return p;
}

void DrawingPoolFree(void* P, std::size_t Bytes) noexcept {
  if (P == nullptr) return;
  if (!kPooled || (Bytes > kDrawingPoolMaxSmall && Bytes < kDrawingPoolMinLarge)) {
    ::operator delete(P);
    return;
  }
  if (Bytes <= kDrawingPoolMaxSmall) {
    ThePool().Free(P, Bytes);
    return;
  }
  const std::size_t span = LargeSpan(Bytes);
  ::munmap(P, span);
  ThePool().AddHeld(-static_cast<std::ptrdiff_t>(span));
}

std::size_t DrawingPoolHeldBytes() { return ThePool().Held(); }

}  // namespace qv
