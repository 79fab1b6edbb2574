#include "layout_core/opengl_renderer.h"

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

void TOpenGLRenderer::AddLineInstance(const TLineInstanceData& Instance) {
  FLineInstances.push_back(Instance);
}

void TOpenGLRenderer::AddPointInstance(const TPointInstanceData& Instance) {
  FPointInstances.push_back(Instance);
}

void TOpenGLRenderer::AddText(const std::string& Text, TVector2f Position, float Scale, TVector3f Color) {
  FTextInstances.push_back(TTextInstanceData{Text, Position, Scale, Color});
}

void TOpenGLRenderer::AddRectangleOutline(float Left, float Top, float Right, float Bottom, TVector3f Color) {
  AddLineInstance({{Left, Top}, {Right, Top}, Color});
  AddLineInstance({{Right, Top}, {Right, Bottom}, Color});
  AddLineInstance({{Right, Bottom}, {Left, Bottom}, Color});
  AddLineInstance({{Left, Bottom}, {Left, Top}, Color});
}

// Every byte of a multi-byte UTF-8 sequence is 0x80 or above, and so is the
// UTF-16 code unit it encodes: only the ASCII bytes of the text can have a
// glyph, and a character such as "灯" adds nothing instead of standing in for
// whatever its low 8 bits name.
const TCharacter* TOpenGLRenderer::Glyph(char c) const {
  const auto code = static_cast<unsigned char>(c);
  if (!FFont || code > 126) return nullptr;
  const auto& glyphs = FFont->Characters();
  const auto it = glyphs.find(code);
  return it == glyphs.end() ? nullptr : &it->second;
}

float TOpenGLRenderer::CalculateTextWidth(const std::string& Text, float Scale) const {
  float width = 0;
  for (const char c : Text) {
    if (const TCharacter* ch = Glyph(c)) width += static_cast<float>(ch->Advance >> 6) * Scale;
  }
  return width;
}

float TOpenGLRenderer::CalculateTextHeight(const std::string& Text, float Scale) const {
  float maxAbove = 0;
  float maxBelow = 0;
  for (const char c : Text) {
    if (const TCharacter* ch = Glyph(c)) {
      maxAbove = std::max(maxAbove, ch->Bearing.y);
      maxBelow = std::max(maxBelow, ch->Size.y - ch->Bearing.y);
    }
  }
  return (maxAbove + maxBelow) * Scale;
}

}  // namespace qv
