// Interim: glyph metrics through FreeType without texture upload, until the
// GL side lands.
#include "layout_core/glyph_texture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

namespace qv {
namespace {

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  if (lib == nullptr) throw std::runtime_error("无法初始化 FreeType 库");
  return lib;
}

}  // namespace

TFont::TFont(const std::string& FontFile, std::int32_t FontSize, TGlyphUpload) : FFontSize(FontSize) {
  FT_Library lib = Library();
  FT_Face face = nullptr;
  if (FT_New_Face(lib, FontFile.c_str(), 0, &face) != 0) throw std::runtime_error("无法加载字体文件: " + FontFile);
  FFace = face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(FontSize)) != 0) {
    FT_Done_Face(face);
    FFace = nullptr;
    throw std::runtime_error("无法设置字体大小");
  }
  for (unsigned code = 32; code <= 126; ++code) {
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    TCharacter ch;
    ch.Size = {static_cast<float>(g->bitmap.width), static_cast<float>(g->bitmap.rows)};
    ch.Bearing = {static_cast<float>(g->bitmap_left), static_cast<float>(g->bitmap_top)};
    ch.Advance = static_cast<std::uint32_t>(g->advance.x);
    FCharacters[static_cast<std::uint8_t>(code)] = ch;
  }
}

TFont::~TFont() {
  if (FFace != nullptr) FT_Done_Face(FFace);
}

}  // namespace qv
