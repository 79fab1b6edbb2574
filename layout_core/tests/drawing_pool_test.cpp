#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "layout_core/drawing_pool.h"

namespace qv {
namespace {

struct Held {
  void* p;
  std::size_t bytes;
  unsigned char fill;
};

// Every byte of a record keeps what was written until it is freed.
void Fill(const Held& h) { std::memset(h.p, h.fill, h.bytes); }
bool Intact(const Held& h) {
  const auto* b = static_cast<const unsigned char*>(h.p);
  for (std::size_t i = 0; i < h.bytes; ++i)
    if (b[i] != h.fill) return false;
  return true;
}

TEST(DrawingPool, RecordsOfEverySizeStayApartAndAligned) {
  struct Case {
    const char* name;
    std::size_t bytes;
    std::size_t count;
  } cases[] = {
      {"one byte", 1, 1000},          {"a class exactly", 48, 50'000},   {"between classes", 57, 50'000},
      {"8-byte class", 24, 1000},     {"largest small", 512, 5000},      {"just above small", 513, 100},
      {"just below large", kDrawingPoolMinLarge - 8, 3}, {"large", kDrawingPoolMinLarge + 1, 3},
      {"several huge pages", 5 << 20, 2},
  };
  for (const auto& c : cases) {
    std::vector<Held> held;
    for (std::size_t i = 0; i < c.count; ++i) {
      Held h{DrawingPoolAllocate(c.bytes), c.bytes, static_cast<unsigned char>(i * 7 + 1)};
      ASSERT_NE(h.p, nullptr) << c.name;
      // A size that is a multiple of 16 can hold a type aligned to 16.
      const std::size_t align = c.bytes % 16 == 0 ? 16 : 8;
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(h.p) % align, 0u) << c.name;
      Fill(h);
      held.push_back(h);
    }
    // Free every other one and fill their places anew: nothing may overlap.
    for (std::size_t i = 0; i < held.size(); i += 2) DrawingPoolFree(held[i].p, held[i].bytes);
    for (std::size_t i = 0; i < held.size(); i += 2) {
      held[i].p = DrawingPoolAllocate(c.bytes);
      held[i].fill = static_cast<unsigned char>(held[i].fill ^ 0x5A);
      Fill(held[i]);
    }
    for (const Held& h : held) ASSERT_TRUE(Intact(h)) << c.name;
    for (const Held& h : held) DrawingPoolFree(h.p, h.bytes);
  }
}

TEST(DrawingPool, GivesBackWhatAnImportFreed) {
  // An import's worth of records and arrays; returns what the pool held at
  // its height.
  auto import = [] {
    std::vector<Held> held;
    for (int i = 0; i < 200'000; ++i) {
      const std::size_t bytes = i % 2 ? 48 : 56;
      held.push_back({DrawingPoolAllocate(bytes), bytes, 1});
    }
    for (std::size_t bytes : {std::size_t{3} << 20, std::size_t{1} << 20, std::size_t{6} << 20})
      held.push_back({DrawingPoolAllocate(bytes), bytes, 1});
    for (const Held& h : held) Fill(h);
    const std::size_t height = DrawingPoolHeldBytes();
    for (const Held& h : held) DrawingPoolFree(h.p, h.bytes);
    return height;
  };
  const std::size_t height = import();
  if (height == 0) GTEST_SKIP() << "the pool hands everything to the heap in this build";
  const std::size_t after = DrawingPoolHeldBytes();
  EXPECT_LT(after, height);
  // The next import reuses what was kept and keeps no more afterwards.
  EXPECT_LE(import(), height);
  EXPECT_LE(DrawingPoolHeldBytes(), after);
}

TEST(DrawingPool, WorkerThreadsAllocateAndFreeTogether) {
  constexpr int kThreads = 4;
  std::latch start(kThreads);
  std::vector<int> damaged(kThreads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      start.arrive_and_wait();
      std::vector<Held> held;
      std::size_t oldest = 0;
      for (int i = 0; i < 20'000; ++i) {
        const std::size_t bytes = 16 + static_cast<std::size_t>((i * 13 + t) % 300);
        held.push_back({DrawingPoolAllocate(bytes), bytes, static_cast<unsigned char>(t + 1)});
        Fill(held.back());
        // Records freed by one thread go back while the others allocate.
        if (i % 3 == 0) {
          if (!Intact(held[oldest])) ++damaged[t];
          DrawingPoolFree(held[oldest].p, held[oldest].bytes);
          ++oldest;
        }
      }
      for (std::size_t k = oldest; k < held.size(); ++k) {
        if (!Intact(held[k])) ++damaged[t];
        DrawingPoolFree(held[k].p, held[k].bytes);
      }
    });
  for (auto& w : workers) w.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(damaged[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace qv
