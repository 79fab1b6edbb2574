/*
 * Draws through TOpenGLRenderer in an offscreen GL context and checks the pixels read back:
 * circles, points, lines, rectangle outlines and text must land where their coordinates and glyph
 * metrics put them, in their own colours. The RendererTest fixture creates the renderer only after
 * the base fixture has a context, and destroys it before that context goes. Each test adds
 * instances, then Draw uploads them, renders and returns the frame row by row, top row first. Find
 * and FindLit reduce a frame to the bounding box and count of matching pixels. Further tests read
 * a glyph texture back, build shaders that must fail, and check where the font file is looked up.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "layout_core/opengl_renderer.h"
#include "layout_core/tests/support/egl_context.h"
#include "layout_core/tests/support/fake_document_host.h"
#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

using test::Rgba;

// The build puts the shipped font into QV_SYSTEM_DIR; its parent stands in
// for the program's folder.
std::filesystem::path ProgramDirForTests() { return std::filesystem::path(QV_SYSTEM_DIR).parent_path(); }

// Any non-zero colour channel counts as lit; alpha is ignored, so only colour decides.
bool Lit(const Rgba& p) { return p.r != 0 || p.g != 0 || p.b != 0; }

struct Box {
  // The edges start inverted (1 << 30 against -1), so the first match sets all four through min
  // and max; while count is 0 they are sentinels and mean nothing.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  int count = 0;
  bool empty() const { return count == 0; }
};

class RendererTest : public test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // With no GL context the base fixture skips the test, and creating the renderer would need GL
    // calls.
    if (IsSkipped()) return;
    renderer_ = std::make_unique<TOpenGLRenderer>(&host_);
    renderer_->Create(kWidth, kHeight, ProgramDirForTests());
  }
  void TearDown() override {
    renderer_.reset();  // its GL objects go while the context is still there
    GlTest::TearDown();
  }

  std::vector<Rgba> Draw() {
    // Upload, render and read back always run in this order, so every instance added since the
    // last draw shows in the returned frame.
    renderer_->UpdateInstances();
    renderer_->Render();
    return gl_->ReadPixels();
  }
  // Row-major with y = 0 the top row, which is the corner test's expectation.
  static Rgba At(const std::vector<Rgba>& px, int x, int y) { return px[y * kWidth + x]; }
  // Bounding box of the pixels that match.
  template <typename Pred>
  static Box Find(const std::vector<Rgba>& px, Pred pred) {
    Box b;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!pred(At(px, x, y))) continue;
        // Each match widens the box; a single match at (5, 7) gives left = right = 5, top = bottom
        // = 7 and count 1.
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
    }
    return b;
  }
  static Box FindLit(const std::vector<Rgba>& px) { return Find(px, Lit); }

  testing::FakeDocumentHost host_;
  std::unique_ptr<TOpenGLRenderer> renderer_;
};

constexpr TVector3f kRed{1, 0, 0};
constexpr TVector3f kGreen{0, 1, 0};
constexpr TVector3f kWhite{1, 1, 1};
// kRed at full 8-bit intensity: a channel of 1.0 reads back as 255.
constexpr Rgba kRedPx{255, 0, 0, 255};

// Circles of radius 3 centred on two opposite corners show only the quarter inside the frame, so
// the two corner pixels take their colours while the other two corners stay dark, proving that y
// grows downward.
TEST_F(RendererTest, PanelPixelsMapTopLeftToBottomRight) {
  renderer_->AddInstance({{0, 0}, 3, kRed});
  renderer_->AddInstance({{800, 600}, 3, kGreen});
  const auto px = Draw();
  EXPECT_EQ(At(px, 0, 0), kRedPx) << "(0, 0) is the top-left corner";
  EXPECT_EQ(At(px, 799, 599), (Rgba{0, 255, 0, 255})) << "(800, 600) is the bottom-right corner";
  EXPECT_FALSE(Lit(At(px, 0, 599)));
  EXPECT_FALSE(Lit(At(px, 799, 0)));
}

TEST_F(RendererTest, CircleCoversItsRadiusAndRadiusZeroNothing) {
  renderer_->AddInstance({{200, 150}, 10, kRed});
  renderer_->AddInstance({{500, 400}, 0, kGreen});
  const auto px = Draw();
  for (int y = 130; y < 170; ++y) {
    for (int x = 180; x < 220; ++x) {
      // Each pixel is judged by its centre: pixel (190, 150) has its centre at dx = -9.5, dy =
      // 0.5, which is just over 9.5 away, so it lies in the unchecked band of the rim.
      const float dx = x + 0.5f - 200, dy = y + 0.5f - 150;
      const float d = std::sqrt(dx * dx + dy * dy);
      // The rim is a 32-gon, at least 9.95 pixels from the centre.
      if (d < 9.5f) {
        EXPECT_EQ(At(px, x, y), kRedPx) << x << "," << y;
      } else if (d > 10.5f) {
        EXPECT_FALSE(Lit(At(px, x, y))) << x << "," << y;
      }
    }
  }
  // The box spans 190..209 by 140..159, the pixels whose centres fit inside radius 10 around (200,
  // 150); any pixel from the radius-0 circle at (500, 400) would widen it.
  const Box all = FindLit(px);
  EXPECT_EQ(all.left, 190);
  EXPECT_EQ(all.right, 209);
  EXPECT_EQ(all.top, 140);
  EXPECT_EQ(all.bottom, 159) << "the radius-0 circle adds nothing";
}

TEST_F(RendererTest, PointsFollowTheBackgroundPointOption) {
  struct Case {
    const char* name;
    bool shown;
    int pixels;
  } cases[] = {{"shown", true, 36}, {"hidden", false, 0}};
  for (const auto& c : cases) {
    // The renderer holds host_, so setting the option before the draw decides whether the same
    // point is drawn.
    host_.background_points_shown = c.shown;
    // Clearing keeps the first case's point out of the second frame.
    renderer_->ClearInstances();
    renderer_->AddPointInstance({{100, 100}, {0.6f, 0.6f, 0.6f}, 6});
    const auto px = Draw();
    const Box grey = Find(px, [](const Rgba& p) { return p == Rgba{153, 153, 153, 255}; });
    EXPECT_EQ(grey.count, c.pixels) << c.name;
    // Every lit pixel must be the grey one, so nothing else is drawn around the point.
    EXPECT_EQ(FindLit(px).count, c.pixels) << c.name;
    // With no match the box holds its sentinels, so its edges are checked only when pixels are
    // expected.
    if (c.pixels == 0) continue;
    EXPECT_EQ(grey.left, 97) << c.name;
    EXPECT_EQ(grey.right, 102) << c.name;
    EXPECT_EQ(grey.top, 97) << c.name;
    EXPECT_EQ(grey.bottom, 102) << c.name;
  }
}

TEST_F(RendererTest, LinesAndRectangleOutline) {
  // A y of 20.5 is the centre of pixel row 20, so the line fills exactly that row; the ends may
  // shift by a pixel under the rasteriser's rules, hence the ranges.
  renderer_->AddLineInstance({{50, 20.5f}, {250, 20.5f}, kRed});
  // The .5 coordinates put the edges on the centres of rows 100 and 200 and columns 100 and 300.
  renderer_->AddRectangleOutline(100.5f, 100.5f, 300.5f, 200.5f, kGreen);
  const auto px = Draw();

  const Box line = Find(px, [](const Rgba& p) { return p == kRedPx; });
  EXPECT_EQ(line.top, 20);
  EXPECT_EQ(line.bottom, 20);
  EXPECT_GE(line.left, 49);
  EXPECT_LE(line.left, 51);
  EXPECT_GE(line.right, 248);
  EXPECT_LE(line.right, 250);

  const Rgba green{0, 255, 0, 255};
  EXPECT_EQ(At(px, 200, 100), green) << "top edge";
  EXPECT_EQ(At(px, 300, 150), green) << "right edge";
  EXPECT_EQ(At(px, 200, 200), green) << "bottom edge";
  EXPECT_EQ(At(px, 100, 150), green) << "left edge";
  // The dark centre and the dark rows 99 and 101 beside the top edge show an outline one pixel
  // thick.
  EXPECT_FALSE(Lit(At(px, 200, 150))) << "an outline, not a fill";
  EXPECT_FALSE(Lit(At(px, 200, 99)));
  EXPECT_FALSE(Lit(At(px, 200, 101)));
}

TEST_F(RendererTest, TextIsDrawnUprightWhereTheGlyphMetricsPutIt) {
  // The expected box follows the metrics of the font that was actually loaded.
  const TCharacter& t = renderer_->Font()->Characters().at('T');
  renderer_->AddText("T", {100, 100}, 1, kWhite);
  const auto px = Draw();
  const Box box = FindLit(px);
  ASSERT_FALSE(box.empty());
  // The quad spans x + bearing-left .. + width and y + (top - height) .. + height.
  const float left = 100 + t.Bearing.x, top = 100 + t.Bearing.y - t.Size.y;
  EXPECT_NEAR(box.left, left, 1);
  // right and bottom are inclusive, so +1 gives the exclusive edge that left + width names.
  EXPECT_NEAR(box.right + 1, left + t.Size.x, 1);
  EXPECT_NEAR(box.top, top, 1);
  EXPECT_NEAR(box.bottom + 1, top + t.Size.y, 1);

  auto litInRow = [&](int y) {
    int n = 0;
    for (int x = box.left; x <= box.right; ++x) n += Lit(At(px, x, y)) ? 1 : 0;
    return n;
  };
  // The bar puts far more lit pixels in a row near the top than the stem does near the foot; a
  // glyph drawn upside down fails here.
  EXPECT_GT(litInRow(box.top + 1), 2 * litInRow(box.bottom - 1)) << "the bar of the T is at the top";
}

TEST_F(RendererTest, TextMeasureMatchesWhatIsDrawn) {
  const std::string text = "C12-P3";
  const float scale = 0.5f;
  const float width = renderer_->CalculateTextWidth(text, scale);
  const float height = renderer_->CalculateTextHeight(text, scale);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  // Ten digits measure exactly ten times one digit.
  EXPECT_FLOAT_EQ(renderer_->CalculateTextWidth("0123456789", 1), 10 * renderer_->CalculateTextWidth("0", 1))
      << "the digits share one advance";

  renderer_->AddText(text, {300, 300}, scale, kWhite);
  const Box box = FindLit(Draw());
  ASSERT_FALSE(box.empty());
  // The drawn pixels start at or after the pen at x = 300 and end within the measured width,
  // allowing one pixel; the lit height matches the measured height within 1.5.
  EXPECT_GE(box.left, 300 - 1);
  EXPECT_LE(box.right + 1, 300 + width + 1);
  EXPECT_NEAR(box.bottom + 1 - box.top, height, 1.5f);
}

TEST_F(RendererTest, TextWithoutGlyphsDrawsNothing) {
  // The font has no glyph for any of these three characters, and a string made only of them must
  // draw nothing.
  renderer_->AddText("灯\u00e9\x1f", {100, 100}, 1, kWhite);
  EXPECT_TRUE(FindLit(Draw()).empty());
}

TEST_F(RendererTest, EachTextUsesItsOwnColourAndPosition) {
  renderer_->AddText("I", {100, 100}, 1, kRed);
  renderer_->AddText("I", {400, 100}, 1, kGreen);
  const auto px = Draw();
  // Each predicate asks for one strong channel and a zero other one, so antialiased edges still
  // count.
  const Box red = Find(px, [](const Rgba& p) { return p.r > 128 && p.g == 0; });
  const Box green = Find(px, [](const Rgba& p) { return p.g > 128 && p.r == 0; });
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(green.empty());
  EXPECT_LT(red.right, 150);
  EXPECT_GT(green.left, 390);
}

TEST_F(RendererTest, GlyphTexturesHoldTheBottomRowFirst) {
  const auto& glyphs = renderer_->Font()->Characters();
  // Each of the 95 glyphs must carry its own texture.
  EXPECT_EQ(glyphs.size(), 95u);
  for (const auto& [code, ch] : glyphs) EXPECT_NE(ch.TextureID, 0u) << code;

  const TCharacter& t = glyphs.at('T');
  const int w = static_cast<int>(t.Size.x), h = static_cast<int>(t.Size.y);
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(w * h));
  // Packing alignment 1 reads the one-byte texels without row padding, so row r starts at r * w
  // even when w is not a multiple of 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, t.TextureID);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  auto covered = [&](int row) {
    return std::count_if(texels.begin() + row * w, texels.begin() + (row + 1) * w,
                         [](auto v) { return v > 128; });
  };
  // Row 0 of the texture is the glyph's bottom: the thin stem covers under a third of the width,
  // while the last row, the bar, covers over two thirds.
  EXPECT_LT(covered(0), w / 3) << "first row: the foot of the stem";
  EXPECT_GT(covered(h - 1), 2 * w / 3) << "last row: the bar";
}

TEST_F(RendererTest, ShaderAndLinkFailuresCarryTheDriversLog) {
  const char* vertexOk = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* fragmentOk = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const char* broken = "#version 330 core\nvoid main() { undeclared = 1; }\n";
  // This shader compiles but has no main, so the failure only shows at link time.
  const char* noMain = "#version 330 core\nvoid helper() {}\n";
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
    std::string prefix;
  } cases[] = {
      {"vertex stage", broken, fragmentOk, "Shader compilation failed: "},
      {"fragment stage", vertexOk, broken, "Shader compilation failed: "},
      {"link", noMain, fragmentOk, "Program linking failed: "},
  };
  for (const auto& c : cases) {
    try {
      TOpenGLRenderer::BuildProgram(c.vertex, c.fragment);
      ADD_FAILURE() << c.name << " must fail";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // Each message is the stage's prefix followed by the driver's log, which must be non-empty
      // and at most 1024 characters.
      EXPECT_EQ(what.substr(0, c.prefix.size()), c.prefix) << c.name << ": " << what;
      EXPECT_GT(what.size(), c.prefix.size()) << c.name << ": the log is missing";
      EXPECT_LE(what.size(), c.prefix.size() + 1024) << c.name;
    }
  }
  // A valid pair gives a non-zero program and leaves no GL error behind.
  EXPECT_NE(TOpenGLRenderer::BuildProgram(vertexOk, fragmentOk), 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The font comes from the program's folder; one planted in the working folder
// must never be read.
TEST_F(RendererTest, FontIsTakenFromTheProgramFolderOnly) {
  test::TempFolder work, program;
  // The copy sits at system/arial.ttf in the working folder, the path that a lookup relative to it
  // would find.
  std::filesystem::create_directory(work.path() / "system");
  std::filesystem::copy_file(std::filesystem::path(QV_SYSTEM_DIR) / "arial.ttf",
                             work.path() / "system/arial.ttf");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(work.path());

  TOpenGLRenderer r(&host_);
  // The program folder holds no font, so Create must fail with the fixed prefix followed by the
  // full path under that folder.
  const std::string expected = "无法加载字体文件: " + (program.path() / "system" / "arial.ttf").string();
  try {
    r.Create(kWidth, kHeight, program.path());
    ADD_FAILURE() << "the font in the working folder was used";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
  // Restores the working folder so later tests resolve relative paths as before.
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace qv
