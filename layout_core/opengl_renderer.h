#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "layout_core/glyph_texture.h"

namespace qv {

class DocumentHost;

// The first three records are uploaded as they lie in memory.
struct TInstanceData {
  TVector2f Position;
  float Radius = 0;
  TVector3f Color;
};
static_assert(sizeof(TInstanceData) == 24 && offsetof(TInstanceData, Radius) == 8 &&
              offsetof(TInstanceData, Color) == 12);

struct TLineInstanceData {
  TVector2f StartPos;
  TVector2f EndPos;
  TVector3f Color;
};
static_assert(sizeof(TLineInstanceData) == 28 && offsetof(TLineInstanceData, EndPos) == 8 &&
              offsetof(TLineInstanceData, Color) == 16);

struct TPointInstanceData {
  TVector2f Position;
  TVector3f Color;
  float Size = 0;
};
static_assert(sizeof(TPointInstanceData) == 24 && offsetof(TPointInstanceData, Color) == 8 &&
              offsetof(TPointInstanceData, Size) == 20);

struct TTextInstanceData {
  std::string Text;
  TVector2f Position;  // pen position
  float Scale = 0;
  TVector3f Color;
};

// Instanced drawing of circles, lines, points and text in pixels of the
// drawing panel (origin top-left, y down).
//
// The instance side (Add*, ClearInstances, text measurement) needs no GL
// context. Create, UpdateInstances, Render, UpdateWindowSize and the
// destructor of a created renderer need the caller's context current.
class TOpenGLRenderer {
 public:
  // `host` supplies the "Background point" option at each render; may be null
  // (points are then not drawn).
  explicit TOpenGLRenderer(DocumentHost* host = nullptr);
  ~TOpenGLRenderer();
  TOpenGLRenderer(const TOpenGLRenderer&) = delete;
  TOpenGLRenderer& operator=(const TOpenGLRenderer&) = delete;

  // GL side.
  // Builds programs, buffers and vertex arrays and loads "system/arial.ttf"
  // of `ProgramDir` at 48 pixels. Throws std::runtime_error on shader, link or
  // font failure.
  void Create(std::int32_t Width, std::int32_t Height,
              const std::filesystem::path& ProgramDir = ProgramFolder());
  void UpdateInstances();
  void Render();
  void UpdateWindowSize(std::int32_t Width, std::int32_t Height);

  // Instance side.
  void ClearInstances();
  void AddInstance(const TInstanceData& Instance);
  void AddLineInstance(const TLineInstanceData& Instance);
  void AddPointInstance(const TPointInstanceData& Instance);
  void AddText(const std::string& Text, TVector2f Position, float Scale, TVector3f Color);
  void AddRectangleOutline(float Left, float Top, float Right, float Bottom, TVector3f Color);
  // Measured from the font's glyph metrics; 0 while no font is loaded.
  // Text is UTF-8; only the characters 32 to 126 have glyphs, anything else
  // adds nothing.
  float CalculateTextWidth(const std::string& Text, float Scale) const;
  float CalculateTextHeight(const std::string& Text, float Scale) const;

  void SetFont(std::unique_ptr<TFont> Font) { FFont = std::move(Font); }
  const TFont* Font() const { return FFont.get(); }
  void SetHost(DocumentHost* host) { FHost = host; }

  // Compiles and links one program; throws std::runtime_error with
  // "Shader compilation failed: %s" or "Program linking failed: %s".
  static std::uint32_t BuildProgram(const char* VertexSource, const char* FragmentSource);
  // The folder of the running executable.
  static std::filesystem::path ProgramFolder();

  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  const std::vector<TInstanceData>& Instances() const { return FInstances; }
  const std::vector<TLineInstanceData>& LineInstances() const { return FLineInstances; }
  const std::vector<TPointInstanceData>& PointInstances() const { return FPointInstances; }
  const std::vector<TTextInstanceData>& TextInstances() const { return FTextInstances; }

 private:
  const TCharacter* Glyph(char c) const;
  void DrawText(const TTextInstanceData& Text);
  void Release();

  std::uint32_t FShaderProgram = 0;
  std::uint32_t FLineShaderProgram = 0;
  std::uint32_t FPointShaderProgram = 0;
  std::uint32_t FTextShaderProgram = 0;
  std::uint32_t FUnitCircleVAO = 0;
  std::uint32_t FUnitCircleVBO = 0;
  std::uint32_t FInstanceVBO = 0;
  std::uint32_t FLineVAO = 0;
  std::uint32_t FLineInstanceVBO = 0;
  std::uint32_t FPointVAO = 0;
  std::uint32_t FPointInstanceVBO = 0;
  std::uint32_t FTextVAO = 0;
  std::uint32_t FTextVBO = 0;
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  std::vector<TInstanceData> FInstances;
  std::vector<TLineInstanceData> FLineInstances;
  std::vector<TPointInstanceData> FPointInstances;
  std::vector<TTextInstanceData> FTextInstances;
  std::unique_ptr<TFont> FFont;
  DocumentHost* FHost = nullptr;
  // What the instance buffers hold since the last upload; a render never
  // draws past them even when the lists have grown since.
  std::size_t FUploadedInstances = 0;
  std::size_t FUploadedLineInstances = 0;
  std::size_t FUploadedPointInstances = 0;
};

}  // namespace qv
