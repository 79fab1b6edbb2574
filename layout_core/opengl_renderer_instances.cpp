#include "layout_core/opengl_renderer.h"
#include "layout_core/utf16.h"

#include <algorithm>

namespace qv {

TOpenGLRenderer::TOpenGLRenderer(DocumentHost* host) : FHost(host) {}

void TOpenGLRenderer::ClearInstances() {
  FInstances.clear();
  FLineInstances.clear();
  FPointInstances.clear();
  FTextInstances.clear();
}

void TOpenGLRenderer::AddInstance(const TInstanceData& Instance) { FInstances.push_back(Instance); }

void TOpenGLRenderer::AddLineInstance(const TLineInstanceData& Instance) { FLineInstances.push_back(Instance); }

void TOpenGLRenderer::AddPointInstance(const TPointInstanceData& Instance) { FPointInstances.push_back(Instance); }

void TOpenGLRenderer::AddText(const std::string& Text, TVector2f Position, float Scale, TVector3f Color) {
  FTextInstances.push_back(TTextInstanceData{Text, Position, Scale, Color});
}

void TOpenGLRenderer::AddRectangleOutline(float Left, float Top, float Right, float Bottom, TVector3f Color) {
  AddLineInstance({{Left, Top}, {Right, Top}, Color});
  AddLineInstance({{Right, Top}, {Right, Bottom}, Color});
  AddLineInstance({{Right, Bottom}, {Left, Bottom}, Color});
  AddLineInstance({{Left, Bottom}, {Left, Top}, Color});
}

float TOpenGLRenderer::CalculateTextWidth(const std::string& Text, float Scale) const {
  if (!FFont) return 0;
  const auto& glyphs = FFont->Characters();
  float width = 0;
  for (const char16_t unit : Utf8ToUtf16(Text)) {
    const auto it = glyphs.find(static_cast<std::uint8_t>(unit & 0xFF));
    if (it == glyphs.end()) continue;
    width += static_cast<float>(it->second.Advance >> 6) * Scale;
  }
  return width;
}

float TOpenGLRenderer::CalculateTextHeight(const std::string& Text, float Scale) const {
  if (!FFont) return 0;
  const auto& glyphs = FFont->Characters();
  float maxAbove = 0;
  float maxBelow = 0;
  for (const char16_t unit : Utf8ToUtf16(Text)) {
    const auto it = glyphs.find(static_cast<std::uint8_t>(unit & 0xFF));
    if (it == glyphs.end()) continue;
    const TCharacter& ch = it->second;
    maxAbove = std::max(maxAbove, ch.Bearing.y);
    maxBelow = std::max(maxBelow, ch.Size.y - ch.Bearing.y);
  }
  return (maxAbove + maxBelow) * Scale;
}

}  // namespace qv
