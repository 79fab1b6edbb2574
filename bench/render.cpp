// links: layout_core
// The layout view's frame: 100,000 lamps (circles), 100,000 wires (lines) and
// 20,000 background points, on Mesa through a headless EGL context. The CPU
// part (clearing, adding, uploading) is set against copying the same records
// into plain arrays in the same run; the whole frame (with the draw and
// glFinish) against an empty frame.
#include <benchmark/benchmark.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "layout_core/document_host.h"
#include "layout_core/opengl_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Size of the offscreen framebuffer and viewport, and the box over which the lamps, wires and
// points are spread.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Lamp spacing is the frame size divided by these: 800 / 400 = 2 across and 600 / 250 = 2.4 down,
// one lamp per cell.
constexpr int kCols = 400, kRows = 250;  // 100,000 lamps
// 200 x 100 = 20,000 background points, one per 4 x 6 cell.
constexpr int kPointCols = 200, kPointRows = 100;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Host given to the renderer. It reports background points as shown and never asks to cancel;
// every other hook returns an empty value or does nothing.
class ShownHost : public qv::DocumentHost {
 public:
  qv::z_canvas_class p_canvas() const override { return {}; }
  void set_p_canvas(const qv::z_canvas_class&) override {}
  qv::TBgPointList* BgPoint() override { return nullptr; }
  bool CancelRequested() const override { return false; }
  bool BackgroundPointsShown() const override { return true; }
  void MatrixControllers() override {}
  void ShowMessage(const std::string&) override {}
};

// A surfaceless 3.3 core context with an offscreen framebuffer; `error` is
// set when the machine has none.
struct Gl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint fbo = 0, colour = 0, depth = 0;
  std::string error;

  Gl() {
    // Mesa's surfaceless platform needs no window system or screen. On failure the context stays
    // EGL_NO_CONTEXT, and the destructor checks for that.
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
      error = "no surfaceless EGL display";
      return;
    }
    // EGL's default API is OpenGL ES, so desktop OpenGL must be bound before eglCreateContext for
    // the 3.3 core attributes to apply.
    eglBindAPI(EGL_OPENGL_API);
    // clang-format off
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    const EGLint contextAttribs[] = {
        EGL_CONTEXT_MAJOR_VERSION, 3,
        EGL_CONTEXT_MINOR_VERSION, 3,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_NONE};
    // clang-format on
    EGLConfig config = nullptr;
    EGLint n = 0;
    // If choosing a config, creating the context or making it current fails, construction ends
    // with error set. The assignment inside the condition keeps the context handle so the
    // destructor can release it.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &n) || n == 0 ||
        (context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs)) == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
      error = "no OpenGL 3.3 core context";
      return;
    }
    // A surfaceless context has no default framebuffer, so drawing goes to this object with its
    // own colour and depth-stencil renderbuffers at kWidth x kHeight. The object is left bound,
    // and the glClear in BM_Frame clears it.
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, kWidth, kHeight);
    // Alpha blending is switched on for the whole context, before any renderer exists.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // GL objects are deleted only when a context was created, because the calls need a current one.
  // The context is released before it is destroyed, and the display is terminated last.
  ~Gl() {
    if (context != EGL_NO_CONTEXT) {
      glDeleteFramebuffers(1, &fbo);
      glDeleteRenderbuffers(1, &colour);
      glDeleteRenderbuffers(1, &depth);
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    if (display != EGL_NO_DISPLAY) eglTerminate(display);
  }
};

// Built once, these are the instance records of one frame: lamps on a grid, one wire per lamp, and
// a grid of background points.
struct Scene {
  std::vector<qv::TInstanceData> lamps;
  std::vector<qv::TLineInstanceData> wires;
  std::vector<qv::TPointInstanceData> points;

  Scene() {
    const float dx = static_cast<float>(kWidth) / kCols, dy = static_cast<float>(kHeight) / kRows;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        // Serpentine wiring, as a port's chain runs along the rows.
        const int col = r % 2 == 0 ? c : kCols - 1 - c;
        // Example: in row 1, c = 0 maps to col 399, so the centre is (399.5 x 2, 1.5 x 2.4) =
        // (799, 3.6) and the radius is 0.4 x 2.4 = 0.96.
        lamps.push_back({{(col + 0.5f) * dx, (r + 0.5f) * dy}, 0.4f * dy, {1, 0.5f, 0.2f}});
      }
    }
    // Each lamp gets one wire to the next lamp, and the last wire joins lamp 99,999 back to lamp
    // 0. That makes 100,000 wires, as many as lamps.
    for (std::size_t i = 0; i < lamps.size(); ++i) {
      const auto& a = lamps[i];
      const auto& b = lamps[i + 1 < lamps.size() ? i + 1 : 0];
      wires.push_back({a.Position, b.Position, {0.5f, 0.5f, 0.5f}});
    }
    const float px = static_cast<float>(kWidth) / kPointCols, py = static_cast<float>(kHeight) / kPointRows;
    for (int r = 0; r < kPointRows; ++r)
      for (int c = 0; c < kPointCols; ++c)
        points.push_back({{(c + 0.5f) * px, (r + 0.5f) * py}, {0.6f, 0.6f, 0.6f}, 2});
  }
  // Total bytes of the three arrays. PlainCopy's buffer is sized from this, so it must come from
  // the scene that PlainCopy copies.
  std::size_t Bytes() const {
    return lamps.size() * sizeof lamps[0] + wires.size() * sizeof wires[0] + points.size() * sizeof points[0];
  }
};

// ClearInstances comes first on every call, so each iteration fills the lists again from the start
// rather than adding to the last frame's.
void AddScene(qv::TOpenGLRenderer& r, const Scene& s) {
  r.ClearInstances();
  for (const auto& i : s.lamps) r.AddInstance(i);
  for (const auto& i : s.wires) r.AddLineInstance(i);
  for (const auto& i : s.points) r.AddPointInstance(i);
}

// What the CPU part cannot beat: the same records copied into plain arrays
// and once more into a buffer of their size.
void PlainCopy(const Scene& s, Scene& into, std::vector<unsigned char>& buffer) {
  // clear keeps each vector's capacity, so from the second call on the pushes below do not
  // reallocate.
  into.lamps.clear();
  into.wires.clear();
  into.points.clear();
  for (const auto& i : s.lamps) into.lamps.push_back(i);
  for (const auto& i : s.wires) into.wires.push_back(i);
  for (const auto& i : s.points) into.points.push_back(i);
  // The arrays are packed back to back in the order lamps, wires, points. The buffer must hold at
  // least Bytes() of the scene, or the copies run past its end.
  unsigned char* out = buffer.data();
  std::memcpy(out, into.lamps.data(), into.lamps.size() * sizeof into.lamps[0]);
  out += into.lamps.size() * sizeof into.lamps[0];
  std::memcpy(out, into.wires.data(), into.wires.size() * sizeof into.wires[0]);
  out += into.wires.size() * sizeof into.wires[0];
  std::memcpy(out, into.points.data(), into.points.size() * sizeof into.points[0]);
  benchmark::DoNotOptimize(buffer.data());
}

struct Fixture {
  // Declared first so it is destroyed last. The renderer, destroyed earlier, then releases its
  // objects while the context is still current.
  Gl gl;
  ShownHost host;
  std::unique_ptr<qv::TOpenGLRenderer> renderer;
  Scene scene;
  std::string error;

  // The renderer is made only once the context exists. Without one, error is copied and renderer
  // stays null, and each benchmark checks error before it touches renderer.
  Fixture() {
    if (!gl.error.empty()) {
      error = gl.error;
      return;
    }
    // The renderer keeps a pointer to host. host is declared before renderer, so it outlives it.
    renderer = std::make_unique<qv::TOpenGLRenderer>(&host);
    try {
      // The build's system/ folder lies beside the bench/ folder.
      renderer->Create(kWidth, kHeight, qv::TOpenGLRenderer::ProgramFolder().parent_path());
    } catch (const std::exception& e) {
      // A failure in Create is stored instead of propagating, so both benchmarks skip with the
      // message rather than ending the process.
      error = e.what();
    }
  }
};

// Built on first use and shared by both benchmarks, so the context, renderer and scene are set up
// once per process.
Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void BM_CpuPart(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  // Kept outside the loop so PlainCopy reuses its capacity on every iteration after the first.
  Scene plain;
  plain.lamps.reserve(f.scene.lamps.size());
  std::vector<unsigned char> buffer(f.scene.Bytes());
  double cpu = 0, baseline = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    AddScene(*f.renderer, f.scene);
    // No glFinish in the loop: only the CPU side of adding and uploading falls inside the timed
    // span.
    f.renderer->UpdateInstances();
    const auto t1 = Clock::now();
    PlainCopy(f.scene, plain, buffer);
    const auto t2 = Clock::now();
    cpu += Seconds(t1 - t0);
    baseline += Seconds(t2 - t1);
  }
  // Lets queued GL work complete so it does not spill into the next benchmark's timing.
  glFinish();
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_frame"] = cpu / n * 1e3;
  state.counters["plain_copy_ms"] = baseline / n * 1e3;
  state.counters["cpu_over_plain"] = cpu / baseline;
}
BENCHMARK(BM_CpuPart)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  double frame = 0, empty = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    AddScene(*f.renderer, f.scene);
    f.renderer->UpdateInstances();
    f.renderer->Render();
    // Waiting here puts the GPU's drawing inside the frame span, not just the issuing of commands.
    glFinish();
    const auto t1 = Clock::now();
    // The empty frame is a colour and depth clear plus a glFinish, the least any frame costs on
    // this context.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    const auto t2 = Clock::now();
    frame += Seconds(t1 - t0);
    empty += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = frame / n * 1e3;
  state.counters["empty_frame_ms"] = empty / n * 1e3;
  state.counters["frame_over_empty"] = frame / empty;
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
