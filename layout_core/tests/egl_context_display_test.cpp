#include "layout_core/tests/support/egl_context.h"

#include <epoxy/gl.h>

namespace qv::test {
namespace {

using EglContextTest = GlTest;

// Every pixel test reads rows top first; a scissored clear of the lowest GL
// rows must show up at the bottom of the picture.
TEST_F(EglContextTest, ReadsRowsTopFirst) {
  RecordProperty("renderer", gl_->Renderer());
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 10, 5);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  EXPECT_EQ(gl_->Pixel(0, kHeight - 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(gl_->Pixel(0, 0), (Rgba{0, 0, 0, 255}));
  const auto all = gl_->ReadPixels();
  EXPECT_EQ(all[(kHeight - 5) * kWidth + 9], (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(all[(kHeight - 6) * kWidth + 9], (Rgba{0, 0, 0, 255}));
}

}  // namespace
}  // namespace qv::test
