#include "layout_core/drawing_pool.h"

#include <sys/mman.h>
#include <sys/single_threaded.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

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
// Sizes that are no multiple of 16 only serve requests of 8-byte-aligned
// types: a type aligned to 16 has a size that is a multiple of 16.
constexpr std::array<std::size_t, 13> kClassBytes{16, 24, 32, 40, 48, 56, 64, 96, 128, 192, 256, 384, 512};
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

// Takes the pool's lock only once the process has a second thread: an
// import in a program that never starts one then pays no atomic operation
// per record. The flag never turns back while other threads may run, and no
// thread can start while this one is inside the pool.
class PoolLock {
 public:
  explicit PoolLock(std::mutex& M) : FMutex(__libc_single_threaded ? nullptr : &M) {
    if (FMutex) FMutex->lock();
  }
  ~PoolLock() {
    if (FMutex) FMutex->unlock();
  }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;

 private:
  std::mutex* FMutex;
};

// The smallest class that holds a request, by the request's size in 8-byte
// units: every record of an import asks, twice.
constexpr auto kClassOfUnits = [] {
  std::array<std::uint8_t, kDrawingPoolMaxSmall / 8 + 1> table{};
  for (std::size_t units = 0; units < table.size(); ++units) {
    std::uint8_t i = 0;
    while (kClassBytes[i] < units * 8) ++i;
    table[units] = i;
  }
  return table;
}();

std::size_t ClassOf(std::size_t Bytes) { return kClassOfUnits[(Bytes + 7) / 8]; }

class Pool {
 public:
  void* Allocate(std::size_t Bytes) {
    const std::size_t cls = ClassOf(Bytes == 0 ? 1 : Bytes);
    PoolLock lock(FMutex);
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
    PoolLock lock(FMutex);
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

  // A large request: a cached span that fits, or a new mapping.
  void* AllocateLarge(std::size_t Bytes) {
    const std::size_t span = (Bytes + kHugePage - 1) & ~(kHugePage - 1);
    PoolLock lock(FMutex);
    std::size_t best = FCached.size();
    for (std::size_t i = 0; i < FCached.size(); ++i)
      if (FCached[i].Bytes >= span && FCached[i].Bytes <= std::max(2 * span, span + kHugePage) &&
          (best == FCached.size() || FCached[i].Bytes < FCached[best].Bytes))
        best = i;
    Span got;
    if (best < FCached.size()) {
      got = FCached[best];
      FCached.erase(FCached.begin() + static_cast<std::ptrdiff_t>(best));
      FCachedBytes -= got.Bytes;
    } else {
      got = Span{MapAligned(span, true), span};
      FHeld += span;
    }
    FLive.push_back(got);
    return got.P;
  }

  void FreeLarge(void* P) noexcept {
    PoolLock lock(FMutex);
    std::size_t i = 0;
    while (i < FLive.size() && FLive[i].P != P) ++i;
    if (i == FLive.size()) return;
    const Span s = FLive[i];
    FLive.erase(FLive.begin() + static_cast<std::ptrdiff_t>(i));
    // Kept for the next request, which then writes into pages already
    // there; the kernel may still take them back when memory runs short.
    if (FCached.size() < kMaxCachedSpans && FCachedBytes + s.Bytes <= kMaxCachedBytes) {
      ::madvise(s.P, s.Bytes, MADV_FREE);
      FCached.push_back(s);
      FCachedBytes += s.Bytes;
      return;
    }
    ::munmap(s.P, s.Bytes);
    FHeld -= s.Bytes;
  }

  std::size_t Held() {
    PoolLock lock(FMutex);
    return FHeld;
  }

  void AddHeld(std::ptrdiff_t Bytes) {
    PoolLock lock(FMutex);
    FHeld += static_cast<std::size_t>(Bytes);
  }

 private:
  struct SizeClass {
    Block* Room = nullptr;   // blocks with a free slot
    Block* Spare = nullptr;  // an empty block kept back
    std::size_t Blocks = 0;
  };

  Block* NewBlock(SizeClass& sc, std::size_t SlotBytes) {
    void* mem = nullptr;
    if (sc.Blocks > 0 && !FCached.empty()) {
      // A freed large span's pages are there already: the tail of one
      // becomes the block (spans are whole, aligned huge pages).
      Span& s = FCached.back();
      s.Bytes -= kBlockBytes;
      mem = static_cast<char*>(s.P) + s.Bytes;
      FCachedBytes -= kBlockBytes;
      if (s.Bytes == 0) FCached.pop_back();
    } else {
      // A class's first block stays on small pages: a class that holds a
      // few records should not cost a whole huge page.
      mem = MapAligned(kBlockBytes, sc.Blocks > 0);
      FHeld += kBlockBytes;
    }
    ++sc.Blocks;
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

  struct Span {
    void* P = nullptr;
    std::size_t Bytes = 0;
  };
  static constexpr std::size_t kMaxCachedSpans = 8;
  static constexpr std::size_t kMaxCachedBytes = std::size_t{16} << 20;

  std::mutex FMutex;
  std::array<SizeClass, kClassBytes.size()> FClasses{};
  std::size_t FHeld = 0;
  std::vector<Span> FLive;    // large spans handed out
  std::vector<Span> FCached;  // large spans freed and kept
  std::size_t FCachedBytes = 0;
};

// Never destroyed: entities may be freed by other static destructors.
Pool& ThePool() {
  alignas(Pool) static unsigned char storage[sizeof(Pool)];
  static Pool* pool = new (storage) Pool;
  return *pool;
}

}  // namespace

void* DrawingPoolAllocate(std::size_t Bytes) {
  if (!kPooled || (Bytes > kDrawingPoolMaxSmall && Bytes < kDrawingPoolMinLarge)) return ::operator new(Bytes);
  if (Bytes <= kDrawingPoolMaxSmall) return ThePool().Allocate(Bytes);
  return ThePool().AllocateLarge(Bytes);
}

void DrawingPoolFree(void* P, std::size_t Bytes) noexcept {
  if (P == nullptr) return;
  if (!kPooled || (Bytes > kDrawingPoolMaxSmall && Bytes < kDrawingPoolMinLarge)) {
    ::operator delete(P);
    return;
  }
  if (Bytes <= kDrawingPoolMaxSmall)
    ThePool().Free(P, Bytes);
  else
    ThePool().FreeLarge(P);
}

std::size_t DrawingPoolHeldBytes() { return ThePool().Held(); }

}  // namespace qv
