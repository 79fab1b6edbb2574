#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FT_FaceRec_;

namespace qv {

struct TVector2f {
  float x = 0;
  float y = 0;
  bool operator==(const TVector2f&) const = default;
};

// A colour: red, green, blue, each 0..1.
struct TVector3f {
  float r = 0;
  float g = 0;
  float b = 0;
  bool operator==(const TVector3f&) const = default;
};

struct TCharacter {
  std::uint32_t TextureID = 0;  // 0 when the glyph was not uploaded
  TVector2f Size;               // bitmap width and height, pixels
  TVector2f Bearing;            // bitmap left and top, pixels
  std::uint32_t Advance = 0;    // 1/64 pixel
};

// Glyphs of the printable ASCII codes 32 to 126 of one font at one pixel size.
class TFont {
 public:
  enum class TGlyphUpload {
    Textures,     // render and upload each glyph (needs a current GL context)
    MetricsOnly,  // FreeType metrics only; no GL
  };

  // Throws std::runtime_error with "无法初始化 FreeType 库", "无法加载字体文件: "
  // followed by the path, or "无法设置字体大小".
  TFont(const std::string& FontFile, std::int32_t FontSize, TGlyphUpload upload = TGlyphUpload::Textures);
  // A font of known glyph metrics and no textures (text measurement in tests).
  TFont(std::map<std::uint8_t, TCharacter> characters, std::int32_t FontSize)
      : FCharacters(std::move(characters)), FFontSize(FontSize) {}
  // Deletes every texture whose id is not 0 (needs the context then) and the face.
  ~TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // Keyed by character code; only the codes 32 to 126 are ever present.
  const std::map<std::uint8_t, TCharacter>& Characters() const { return FCharacters; }
  std::int32_t FontSize() const { return FFontSize; }

 private:
  void LoadCharacters(bool upload);
  void Release();

  std::map<std::uint8_t, TCharacter> FCharacters;
  FT_FaceRec_* FFace = nullptr;
  std::int32_t FFontSize = 0;
};

// A coverage bitmap of `height` rows, top row at `top_row` and the next row
// `pitch` bytes further, copied into width x height bytes with the bottom row
// first, the order in which glyph textures are uploaded.
std::vector<std::uint8_t> BottomRowFirst(const std::uint8_t* top_row, int width, int height, int pitch);

}  // namespace qv
