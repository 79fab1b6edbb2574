// links: layout_core simdjson::simdjson
//
// Saving and loading a large project, against a bare parse of the same file
// with nlohmann-json, and range edits of a long frame list, against copying
// every frame buffer once. The cold load runs each measurement in a fresh
// process, against simdjson's DOM parse of the same file run the same way,
// and weighs the peak resident memory against the file size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <string>
#include <unistd.h>

#include "bench/support/cold_run.h"
#include "layout_core/app_data.h"
#include "layout_core/app_data_io.h"
#include "layout_core/quad_tree.h"

// Live heap bytes and their peak, to weigh memory against the file size.
namespace {
// Sum of malloc_usable_size over every block currently held through the replaced operators below,
// so it counts usable rather than requested bytes; memory taken by direct malloc calls never
// passes through here and is not counted.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

// Adds the block's usable size to the live total, then raises the peak. When another thread has
// raised the peak first, compare_exchange_weak reloads it into peak, so the loop ends as soon as
// the peak is at least this live value. A null block throws bad_alloc, which keeps the throwing
// forms of new to their usual contract.
void* Counted(void* p) {
    if (!p) throw std::bad_alloc();
    std::size_t live = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {}
    return p;
}
// The size has to be read before free, because malloc_usable_size cannot be asked about a block
// once it is released. Null is ignored, as delete requires.
void Uncount(void* p) {
    if (p) {
        g_live.fetch_sub(malloc_usable_size(p));
        std::free(p);
    }
}
// Starts a fresh peak at the current live total, so that the peak afterwards minus the live total
// before gives the growth during one run. For example, 50 MB live and a peak of 170 MB during a
// load give 120 MB.
void ResetPeak() { g_peak.store(g_live.load()); }
}  // namespace

// malloc(0) may return null, which Counted would treat as failure; asking for one byte gives each
// zero-size new a distinct, non-null block.
void* operator new(std::size_t n) { return Counted(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n) { return Counted(std::malloc(n ? n : 1)); }
// The nothrow forms check for null themselves, because Counted throws on null.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    void* p = std::malloc(n ? n : 1);
    return p ? Counted(p) : nullptr;
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    void* p = std::malloc(n ? n : 1);
    return p ? Counted(p) : nullptr;
}
// Every delete form goes through Uncount. The sized forms ignore the size they are given and
// subtract malloc_usable_size, the same figure Counted added.
void operator delete(void* p) noexcept { Uncount(p); }
void operator delete[](void* p) noexcept { Uncount(p); }
void operator delete(void* p, std::size_t) noexcept { Uncount(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncount(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Uncount(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Uncount(p); }

namespace qv {
namespace {

constexpr int kChains = 100;
constexpr int kSmallChains = 25;  // a quarter of the lamps, for the growth figure
constexpr int kLampsPerChain = 1000;  // 100,000 lamps
constexpr int kEffects = 3;
constexpr int kFramesPerEffect = 100;  // 4 x 100,000 x 300 = 120 MB of frames

// Keeps the canvas and the background points in plain members, never asks to cancel and drops
// every message, so that load and save run without a window.
class BenchHost : public DocumentHost {
public:
    z_canvas_class p_canvas() const override { return canvas; }
    void set_p_canvas(const z_canvas_class& c) override { canvas = c; }
    TBgPointList* BgPoint() override { return &points; }
    bool CancelRequested() const override { return false; }
    bool BackgroundPointsShown() const override { return false; }
    void MatrixControllers() override {}
    void ShowMessage(const std::string&) override {}

    z_canvas_class canvas = z_canvas_class::NewDocument();
    TBgPointList points;
};

// A synthetic document built in memory. The file name holds the process id and the chain count, so
// the large and the small project, and parallel runs, each write their own file.
struct Project {
    BenchHost host;
    TQuadTree tree{TRectF{0, 0, 1000, 1000}};
    TGraphList graphs;
    std::vector<std::unique_ptr<TController_Class>> contros;
    std::vector<std::unique_ptr<TFrameGraphManager>> effects;
    std::filesystem::path file;

    explicit Project(int chains = kChains)
        : file(std::filesystem::temp_directory_path() /
               ("qv-bench-project_io-" + std::to_string(::getpid()) + "-" + std::to_string(chains) + ".vq")) {
        std::uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int c = 0; c < chains; ++c) {
            auto g = std::make_unique<TGraph>(c, &tree);
            // Chains are grouped in eights: chain 0 gets 1/1, chain 7 gets 1/8 and chain 8 gets
            // 2/1, so 100 chains reach group 13.
            g->c = c / 8 + 1;
            g->p = c % 8 + 1;
            g->txt = PortLabel(g->c, g->p);
            TGraphNode* prev = nullptr;
            for (int n = 0; n < kLampsPerChain; ++n) {
                // Lamps sit 12.5 units apart along a chain and chains sit 30.25 units apart. Each
                // lamp after the first is joined to the one before it, so a chain of 1,000 lamps
                // has 999 wires.
                auto* node = g->AddNode(std::make_unique<TGraphNode>(
                    static_cast<float>(n) * 12.5f, static_cast<float>(c) * 30.25f, 0xFFF0F8FFu, 4.5f, n + 1, g->txt,
                    false, n, c));
                if (prev) g->AddEdge(std::make_unique<TGraphEdge>(prev, node, 0xFF808080u));
                prev = node;
            }
            graphs.push_back(std::move(g));
        }
        for (int c = 0; c < chains / 8 + 1; ++c) contros.push_back(std::make_unique<TController_Class>(8, "VQ-8"));
        // Four bytes per lamp: 4 x 100 x 1,000 = 400,000 bytes per frame. Frame f starts at f x
        // 400,000, computed in size_t before it is cast.
        const std::size_t frameBytes = 4u * static_cast<std::size_t>(chains) * kLampsPerChain;
        for (int e = 0; e < kEffects; ++e) {
            auto m = std::make_unique<TFrameGraphManager>();
            for (int f = 0; f < kFramesPerEffect; ++f) {
                auto frame = std::make_unique<TFrameGraphclass>(f, static_cast<std::int64_t>(f * frameBytes),
                                                                static_cast<std::int64_t>(frameBytes));
                for (auto& b : frame->FrameBuffer()) b = static_cast<std::uint8_t>(next() >> 24);
                m->AppendFrame(std::move(frame));
            }
            effects.push_back(std::move(m));
        }
        // A 200 x 200 grid of 40,000 background points on the same spacing as the lamps.
        for (int r = 0; r < 200; ++r)
            for (int c = 0; c < 200; ++c) host.points.push_back({r, c, c * 12.5, r * 30.25, 4.5f});
        host.canvas.p_file = file.string();
        // The timestamp text is fixed, so every save writes the same bytes.
        host.canvas.year = "2026-01-01 00:00:00";
    }
    // The error_code overload keeps a missing file from throwing out of the destructor.
    ~Project() {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }

    // The TAppData holds raw pointers only; ownership stays with the Project's unique_ptrs.
    void Save() {
        TAppData data(host, &tree);
        for (auto& g : graphs) data.Graphs().push_back(g.get());
        for (auto& c : contros) data.Contros().push_back(c.get());
        for (auto& m : effects) data.FIndexMap().push_back(m.get());
        SaveProjectFile(data, file);
    }
};

// Function-local statics build the project once, and the initialiser of saved runs Save exactly
// once, so the file exists before any benchmark reads it or asks for its size.
Project& TheProject() {
    static Project project;
    static bool saved = (project.Save(), true);
    (void)saved;
    return project;
}

double FileSize() { return static_cast<double>(std::filesystem::file_size(TheProject().file)); }

template <typename F>
double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The three runs alternate within each iteration and the best of each is
// kept, so that a busy machine slows the baseline as much as the subject.
// Peaks are live heap bytes added during the run, against the file size.
void BM_ProjectIO(benchmark::State& state) {
    // Times start at 1e9, so the first measured run always replaces them; peaks start at 0.
    Project& p = TheProject();
    double bare = 1e9, load = 1e9, save = 1e9, loadPeak = 0, savePeak = 0;
    for (auto _ : state) {
        {
            nlohmann::json doc;
            // Reading the file is inside the timed lambda, so the baseline pays for its own read.
            bare = std::min(bare, Seconds([&] { doc = nlohmann::json::parse(ReadFileBytes(p.file)); }));
            benchmark::DoNotOptimize(doc);
        }
        {
            BenchHost host;
            TQuadTree tree{TRectF{0, 0, 1000, 1000}};
            TAppData data(host, &tree);
            ResetPeak();
            const std::size_t before = g_live.load();
            const double t = Seconds([&] { LoadProjectFile(data, p.file); });
            load = std::min(load, t);
            // The peak minus the live total taken just before: the heap added by this load alone.
            loadPeak = std::max(loadPeak, static_cast<double>(g_peak.load() - before));
            // With UseManualTime the reported time is the load's; the parse and the save only feed
            // the counters.
            state.SetIterationTime(t);
        }
        ResetPeak();
        const std::size_t before = g_live.load();
        // The save rewrites the file that the next iteration parses and loads, with the same
        // content each time.
        save = std::min(save, Seconds([&] { p.Save(); }));
        savePeak = std::max(savePeak, static_cast<double>(g_peak.load() - before));
    }
    const double size = FileSize();
    state.counters["file_MB"] = size / 1e6;
    state.counters["bare_parse_ms"] = bare * 1e3;
    state.counters["load_ms"] = load * 1e3;
    state.counters["save_ms"] = save * 1e3;
    state.counters["load_x_bare_parse"] = load / bare;
    state.counters["save_x_load"] = save / load;
    // The load's heap figure counts what the parser reserves, not what it
    // touches; the cold run below gives the resident peak.
    state.counters["load_heap_reserved_x_file"] = loadPeak / size;
    state.counters["save_peak_x_file"] = savePeak / size;
}

BENCHMARK(BM_ProjectIO)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One cold measurement in this fresh process: seconds and the growth of the
// resident set at its peak, printed for the parent.
int ColdChild(const std::string& kind, const std::filesystem::path& file) {
    const bench::ColdChild child;
    double seconds = 0;
    if (kind == "simdjson") {
        simdjson::dom::parser parser;
        simdjson::dom::element doc;
        seconds = Seconds([&] {
            simdjson::padded_string text;
            // Any load or parse error aborts the child, so no time is reported for a failed parse.
            if (simdjson::padded_string::load(file.string()).get(text) || parser.parse(text).get(doc)) std::abort();
        });
    } else {
        BenchHost host;
        TQuadTree tree{TRectF{0, 0, 1000, 1000}};
        TAppData data(host, &tree);
        seconds = Seconds([&] { LoadProjectFile(data, file); });
        // A load that returns without all three effects aborts rather than reporting a time.
        if (data.FIndexMap().size() != static_cast<std::size_t>(kEffects)) std::abort();
    }
    return child.Report(seconds);
}

using bench::Cold;
using bench::RunCold;

// Each measurement in a fresh process, the floor and the subject alternating,
// the best time of each kept.
void BM_ProjectLoadCold(benchmark::State& state) {
    Project& p = TheProject();
    // The quarter-size project is built and saved on the first run of this benchmark only.
    static Project small(kSmallChains);
    static bool saved = (small.Save(), true);
    (void)saved;
    Cold floor, load, smallLoad;
    for (auto _ : state) {
        RunCold("simdjson", p.file, floor);
        RunCold("load", p.file, load);
        RunCold("load", small.file, smallLoad);
        // load holds the figures kept from the runs so far, and its time becomes this iteration's
        // manual time.
        state.SetIterationTime(load.seconds);
    }
    const double size = FileSize();
    state.counters["file_MB"] = size / 1e6;
    state.counters["simdjson_dom_ms"] = floor.seconds * 1e3;
    state.counters["load_ms"] = load.seconds * 1e3;
    state.counters["load_x_simdjson_dom"] = load.seconds / floor.seconds;
    state.counters["load_peak_rss_x_file"] = load.peak / size;
    state.counters["simdjson_peak_rss_x_file"] = floor.peak / size;
    // The big project has four times the lamps of the small one, so a ratio near 4 means load time
    // grows linearly: 800 ms against 200 ms gives 4.
    state.counters["time_4x_lamps"] = load.seconds / smallLoad.seconds;
}

BENCHMARK(BM_ProjectLoadCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Frame edits on a list of 10,000 frames of 1,000 lamps each.
constexpr int kEditFrames = 10000;
constexpr std::size_t kEditFrameBytes = 4000;

// The list is filled only while it is empty; each edit's undo brings it back to 10,000 frames, so
// later benchmarks start from the same count.
TFrameGraphManager& EditList() {
    static TFrameGraphManager m;
    if (m.Count() == 0)
        for (int i = 0; i < kEditFrames; ++i)
            m.AppendFrame(std::make_unique<TFrameGraphclass>(i, 0, static_cast<std::int64_t>(kEditFrameBytes)));
    return m;
}

// Set by BM_CopyAllFrameBuffers, which is registered before the edit benchmarks; TimeEdit leaves
// out its ratio while this is still 0.
double g_copyAllSeconds = 0;

// What an edit would cost if frames were stored by value: every buffer copied once.
void BM_CopyAllFrameBuffers(benchmark::State& state) {
    TFrameGraphManager& m = EditList();
    // 10,000 frames x 4,000 bytes = 40 MB, so every buffer is copied into its own place.
    std::vector<std::uint8_t> sink(static_cast<std::size_t>(kEditFrames) * kEditFrameBytes);
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::uint8_t* out = sink.data();
        for (const auto& f : m.FrameList()) {
            std::memcpy(out, f->FrameBuffer().data(), f->FrameBuffer().size());
            out += f->FrameBuffer().size();
        }
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_copyAllSeconds = total / static_cast<double>(state.iterations());
    state.counters["frames"] = kEditFrames;
}

// Only the edit is timed. The undo runs outside the timing, so each iteration starts from the same
// list.
template <typename Edit, typename Undo>
void TimeEdit(benchmark::State& state, Edit edit, Undo undo) {
    TFrameGraphManager& m = EditList();
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        edit(m);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;
        undo(m);
    }
    if (g_copyAllSeconds > 0)
        state.counters["x_copy_all_buffers"] = total / static_cast<double>(state.iterations()) / g_copyAllSeconds;
}

// Inserts an empty frame at index 5,000; deleting index 5,000 removes it again.
void BM_InsertFrame(benchmark::State& state) {
    TimeEdit(
        state, [](TFrameGraphManager& m) { m.InsertFrame(kEditFrames / 2, std::make_unique<TFrameGraphclass>(0, 0, 0)); },
        [](TFrameGraphManager& m) { m.DeleteFrameAtIndex(kEditFrames / 2); });
}

// The undo appends 100 frames, which implies the range 5,000 to 5,099 includes both ends. It
// restores the count, not the frames' places in the list.
void BM_DeleteRange(benchmark::State& state) {
    TimeEdit(
        state, [](TFrameGraphManager& m) { m.DeleteRange(kEditFrames / 2, kEditFrames / 2 + 99); },
        [](TFrameGraphManager& m) {
            for (int i = 0; i < 100; ++i)
                m.AppendFrame(std::make_unique<TFrameGraphclass>(0, 0, static_cast<std::int64_t>(kEditFrameBytes)));
        });
}

// The undo deletes 100 frames at 5,000 to 5,099, bringing the list back to 10,000 frames.
void BM_DoubleRange(benchmark::State& state) {
    TimeEdit(
        state, [](TFrameGraphManager& m) { m.doubleRange(kEditFrames / 2, kEditFrames / 2 + 99, 1); },
        [](TFrameGraphManager& m) { m.DeleteRange(kEditFrames / 2, kEditFrames / 2 + 99); });
}

BENCHMARK(BM_CopyAllFrameBuffers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteRange)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoubleRange)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

// ColdChild is handed to bench::Main, the entry point taken by the fresh processes that make each
// cold measurement.
int main(int argc, char** argv) { return bench::Main(argc, argv, qv::ColdChild); }
