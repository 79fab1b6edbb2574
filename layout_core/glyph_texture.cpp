/*
 * Loads one font face through FreeType at a pixel height and records metrics for each printable
 * ASCII glyph. When textures are requested, each glyph is also uploaded as a one-channel OpenGL
 * texture with its rows flipped bottom-first. The FreeType library handle is created once per
 * process. Each TFont owns its face and textures, and Release frees them on the constructor's
 * failure paths and in the destructor.
 */
#include "layout_core/glyph_texture.h"

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <iostream>
#include <stdexcept>

namespace qv {
namespace {

// Started on first use and kept for the life of the program.
FT_Library Library() {
  // The initialiser runs once. If FreeType fails to start, lib stays null and every later call
  // throws without retrying.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  if (lib == nullptr) throw std::runtime_error("无法初始化 FreeType 库");
  return lib;
}

}  // namespace

// Example with width 3, height 2 and pitch 4: source row 0 fills out[3..5] and row 1 fills
// out[0..2]. Padding bytes beyond width in each row are dropped.
std::vector<std::uint8_t> BottomRowFirst(const std::uint8_t* top_row, int width, int height, int pitch) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r) {
    std::memcpy(out.data() + static_cast<std::size_t>(height - 1 - r) * static_cast<std::size_t>(width),
                top_row + static_cast<std::ptrdiff_t>(r) * pitch, static_cast<std::size_t>(width));
  }
  return out;
}

TFont::TFont(const std::string& FontFile, std::int32_t FontSize, TGlyphUpload upload) : FFontSize(FontSize) {
  FT_Library lib = Library();
  FT_Face face = nullptr;
  if (FT_New_Face(lib, FontFile.c_str(), 0, &face) != 0)
    throw std::runtime_error("无法加载字体文件: " + FontFile);
  FFace = face;
  // A constructor that throws gets no destructor call, so the face is released here by hand.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(FontSize)) != 0) {
    Release();
    throw std::runtime_error("无法设置字体大小");
  }
  try {
    LoadCharacters(upload == TGlyphUpload::Textures);
  } catch (...) {
    Release();
    throw;
  }
}

TFont::~TFont() { Release(); }

void TFont::Release() {
  for (auto& [code, ch] : FCharacters) {
    if (ch.TextureID != 0) {
      const GLuint id = ch.TextureID;
      glDeleteTextures(1, &id);
      ch.TextureID = 0;
    }
  }
  FCharacters.clear();
  if (FFace != nullptr) FT_Done_Face(FFace);
  FFace = nullptr;
}

void TFont::LoadCharacters(bool upload) {
  // Glyph rows are tightly packed width bytes, so the default 4-byte row alignment would misread
  // odd widths.
  if (upload) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (unsigned code = 32; code <= 126; ++code) {
    // A glyph that fails to load is left out of the map rather than stored with zero metrics.
    if (FT_Load_Char(FFace, code, FT_LOAD_RENDER) != 0) {
      std::cerr << "Failed to load Glyph: " << static_cast<char>(code) << '\n';
      continue;
    }
    const FT_GlyphSlot g = FFace->glyph;
    const int width = static_cast<int>(g->bitmap.width);
    const int height = static_cast<int>(g->bitmap.rows);
    TCharacter ch;
    ch.Size = {static_cast<float>(width), static_cast<float>(height)};
    ch.Bearing = {static_cast<float>(g->bitmap_left), static_cast<float>(g->bitmap_top)};
    ch.Advance = static_cast<std::uint32_t>(g->advance.x);
    if (upload) {
      // A bitmap stored upwards starts in memory with its bottom row.
      const std::uint8_t* top = g->bitmap.buffer;
      // Example with height 3 and pitch -4: top moves 8 bytes past buffer, and rows are then read
      // at offsets 8, 4 and 0.
      if (g->bitmap.pitch < 0 && height > 0) top -= static_cast<std::ptrdiff_t>(height - 1) * g->bitmap.pitch;
      const std::vector<std::uint8_t> pixels = BottomRowFirst(top, width, height, g->bitmap.pitch);
      GLuint texture = 0;
      glGenTextures(1, &texture);
      // Stored before the upload so that a failure further on still frees it.
      ch.TextureID = texture;
      FCharacters[static_cast<std::uint8_t>(code)] = ch;
      glBindTexture(GL_TEXTURE_2D, texture);
      // GL_RED stores the coverage as a single channel; an empty bitmap is passed as null data.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, width, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   pixels.empty() ? nullptr : pixels.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glBindTexture(GL_TEXTURE_2D, 0);
    } else {
      FCharacters[static_cast<std::uint8_t>(code)] = ch;
    }
  }
}

}  // namespace qv
