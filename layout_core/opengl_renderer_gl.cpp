// Interim: the GL side arrives separately; these keep the instance side linkable.
#include "layout_core/opengl_renderer.h"

namespace qv {

TOpenGLRenderer::~TOpenGLRenderer() = default;

void TOpenGLRenderer::Create(std::int32_t Width, std::int32_t Height, const std::string& FontFile) {
  FWidth = Width;
  FHeight = Height;
  FFont = std::make_unique<TFont>(FontFile, 48, TFont::TGlyphUpload::MetricsOnly);
}

void TOpenGLRenderer::UpdateInstances() {}

void TOpenGLRenderer::Render() {}

void TOpenGLRenderer::UpdateWindowSize(std::int32_t Width, std::int32_t Height) {
  FWidth = Width;
  FHeight = Height;
}

}  // namespace qv
