#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::test {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

void PrintTo(const Rgba& c, std::ostream* os);

// A headless OpenGL 3.3 core context (EGL, no window) with an offscreen
// framebuffer of its own bound, so code under test draws exactly as it would
// into a widget's framebuffer.
class EglContext {
 public:
  // Null with the reason in `why_not` when the machine offers no usable
  // EGL device or no 3.3 core context.
  static std::unique_ptr<EglContext> Create(int width, int height, std::string& why_not);
  ~EglContext();

  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  void MakeCurrent();
  void ReleaseCurrent();
  unsigned Framebuffer() const { return fbo_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The whole framebuffer, rows top first (y grows downwards like the view).
  std::vector<Rgba> ReadPixels() const;
  Rgba Pixel(int x, int y) const;

  // Describes the driver, for test logs.
  std::string Renderer() const;

 private:
  EglContext() = default;

  void* display_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;
  unsigned fbo_ = 0;
  unsigned colour_rb_ = 0;
  unsigned depth_rb_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// Base fixture: every test gets a fresh context and an 800 x 600 framebuffer,
// or is skipped with the reason when the machine cannot provide one.
class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<EglContext> gl_;
};

}  // namespace qv::test
