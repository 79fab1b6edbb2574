/*
 * Holds the GL side of TOpenGLRenderer: the shader sources, the building and freeing of its
 * programs, buffers and vertex arrays, the upload of the instance lists, and drawing. Create must
 * run first with a context current. UpdateInstances then copies the circle, line and point lists
 * into their buffers and records how many each holds. Render draws up to those counts with a
 * projection built from the stored panel size: circles, then lines, then background points when
 * the host shows them, then text glyph by glyph. Release, reached from Create and from the
 * destructor, frees only the objects whose names are non-zero.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <stdexcept>
#include <string>
#include <system_error>

#include "layout_core/document_host.h"
#include "layout_core/opengl_renderer.h"

namespace qv {
namespace {

// Each circle instance scales the unit fan by its radius and moves it to its centre; vLocal keeps
// the unscaled position so the fragment stage can test it against the unit circle.
constexpr const char* kCircleVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aInstancePos;
layout(location = 2) in float aRadius;
layout(location = 3) in vec3 aInstanceColor;
uniform mat4 projection;
out vec3 vColor;
out vec2 vLocal;
void main() {
  gl_Position = projection * vec4(aPos * aRadius + aInstancePos, 0.0, 1.0);
  vColor = aInstanceColor;
  vLocal = aPos;
}
)";

// Fragments farther than 1 from the centre, in unit terms, are discarded, so only the disc is
// filled.
constexpr const char* kCircleFragment = R"(#version 330 core
in vec3 vColor;
in vec2 vLocal;
out vec4 FragColor;
void main() {
  if (length(vLocal) > 1.0) discard;
  FragColor = vec4(vColor, 1.0);
}
)";

// Lines have no per-vertex data: each instance draws two vertices, with gl_VertexID 0 taking the
// start and 1 taking the end.
constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 1) in vec2 aStartPos;
layout(location = 2) in vec2 aEndPos;
layout(location = 3) in vec3 aColor;
uniform mat4 projection;
out vec3 vColor;
void main() {
  vec2 p = (gl_VertexID % 2 == 0) ? aStartPos : aEndPos;
  gl_Position = projection * vec4(p, 0.0, 1.0);
  vColor = aColor;
}
)";

// gl_PointSize takes effect only while GL_PROGRAM_POINT_SIZE is enabled, which Render does around
// the point draw.
constexpr const char* kPointVertex = R"(#version 330 core
layout(location = 1) in vec2 aInstancePos;
layout(location = 2) in float aSize;
layout(location = 3) in vec3 aColor;
uniform mat4 projection;
out vec3 vColor;
void main() {
  gl_Position = projection * vec4(aInstancePos, 0.0, 1.0);
  gl_PointSize = aSize;
  vColor = aColor;
}
)";

// Shared by the line and point programs.
constexpr const char* kFlatFragment = R"(#version 330 core
in vec3 vColor;
out vec4 FragColor;
void main() {
  FragColor = vec4(vColor, 1.0);
}
)";

// vertex.xy is the pixel position and vertex.zw the glyph texture coordinate.
constexpr const char* kTextVertex = R"(#version 330 core
layout(location = 0) in vec4 vertex;
uniform mat4 projection;
out vec2 TexCoords;
void main() {
  gl_Position = projection * vec4(vertex.xy, 0.0, 1.0);
  TexCoords = vertex.zw;
}
)";

// The glyph texture's red channel becomes the alpha of the text colour.
constexpr const char* kTextFragment = R"(#version 330 core
in vec2 TexCoords;
uniform sampler2D text;
uniform vec3 textColor;
out vec4 FragColor;
void main() {
  FragColor = vec4(textColor, texture(text, TexCoords).r);
}
)";

// The centre of the fan plus 33 rim points, the last at a full turn to close the circle.
constexpr int kUnitCircleVertices = 34;
// Six vertices of four floats each: one glyph quad as two triangles.
constexpr int kTextQuadBytes = 96;
// Room for this many log characters plus a terminating zero.
constexpr int kLogChars = 1024;

// Pixels of the panel (origin top-left, y down) to clip space, column-major.
std::array<float, 16> Projection(std::int32_t width, std::int32_t height) {
  // A zero size is taken as 1 so the matrix never divides by zero. Example with width 800: x 0
  // maps to -1, 400 to 0 and 800 to 1, while y 0 maps to 1 at the top.
  const float w = width != 0 ? static_cast<float>(width) : 1.0f;
  const float h = height != 0 ? static_cast<float>(height) : 1.0f;
  // clang-format off
  return {2.0f / w, 0, 0, 0,
          0, -2.0f / h, 0, 0,
          0, 0, -1, 0,
          -1, 1, 0, 1};
  // clang-format on
}

// Returns the compiled shader, or deletes it and throws with the driver's log.
GLuint CompileStage(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[kLogChars + 1] = {};
    // sizeof log caps what GL writes, terminator included.
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("Shader compilation failed: ") + log);
  }
  return shader;
}

void SetProjection(GLuint program, const std::array<float, 16>& projection) {
  // Looked up by name on every call; each of the four programs declares a uniform named
  // projection.
  glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection.data());
}

// Points an attribute at the array buffer bound now, with divisor 1 so it advances once per
// instance rather than per vertex; the caller must bind the buffer first.
void InstanceAttribute(GLuint location, GLint components, std::size_t offset, GLsizei stride) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(location, 1);
}

template <typename T>
void Upload(GLuint buffer, const std::vector<T>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(T)), instances.data(),
               GL_STATIC_DRAW);
}

}  // namespace

// If the fragment stage fails, the vertex shader is deleted before rethrowing. After linking both
// shaders are deleted, and GL keeps them while they stay attached to the program.
std::uint32_t TOpenGLRenderer::BuildProgram(const char* VertexSource, const char* FragmentSource) {
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, VertexSource);
  GLuint fragment = 0;
  try {
    fragment = CompileStage(GL_FRAGMENT_SHADER, FragmentSource);
  } catch (...) {
    glDeleteShader(vertex);
    throw;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[kLogChars + 1] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    throw std::runtime_error(std::string("Program linking failed: ") + log);
  }
  return program;
}

std::filesystem::path TOpenGLRenderer::ProgramFolder() {
  std::error_code ec;
  // Reads the executable's path from the Linux proc filesystem, and throws where that link cannot
  // be read.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot locate the program's folder: " + ec.message());
  return exe.parent_path();
}

TOpenGLRenderer::~TOpenGLRenderer() { Release(); }

void TOpenGLRenderer::Release() {
  // A renderer that never reached the GL side must not call into GL: there
  // may be no context at all.
  const GLuint buffers[] = {FInstanceVBO, FLineInstanceVBO, FPointInstanceVBO, FUnitCircleVBO, FTextVBO};
  const GLuint arrays[] = {FUnitCircleVAO, FLineVAO, FPointVAO, FTextVAO};
  const GLuint programs[] = {FShaderProgram, FLineShaderProgram, FPointShaderProgram, FTextShaderProgram};
  for (const GLuint b : buffers)
    if (b != 0) glDeleteBuffers(1, &b);
  for (const GLuint a : arrays)
    if (a != 0) glDeleteVertexArrays(1, &a);
  for (const GLuint p : programs)
    if (p != 0) glDeleteProgram(p);
  // Names go back to 0 so a later Release, from Create and then the destructor, deletes nothing
  // twice. The counters reset so Render draws nothing before the next upload, and the font is
  // dropped, so one set through SetFont does not outlive Create.
  FInstanceVBO = FLineInstanceVBO = FPointInstanceVBO = FUnitCircleVBO = FTextVBO = 0;
  FUnitCircleVAO = FLineVAO = FPointVAO = FTextVAO = 0;
  FShaderProgram = FLineShaderProgram = FPointShaderProgram = FTextShaderProgram = 0;
  FUploadedInstances = FUploadedLineInstances = FUploadedPointInstances = 0;
  FFont.reset();
}

void TOpenGLRenderer::Create(std::int32_t Width, std::int32_t Height,
                             const std::filesystem::path& ProgramDir) {
  // Create may run again, since it first frees what an earlier call made. If a BuildProgram throws
  // partway, the objects already made stay in the members until the next Release.
  Release();
  ClearInstances();
  FWidth = Width;
  FHeight = Height;

  FShaderProgram = BuildProgram(kCircleVertex, kCircleFragment);
  // Entries 0 and 1 stay zero as the fan's centre vertex; k runs from 0 to 32 and fills 33 rim
  // points after it.
  std::array<float, 2 * kUnitCircleVertices> circle{};
  for (int k = 0; k <= 32; ++k) {
    const double a = k * 2 * std::numbers::pi / 32;
    circle[2 + 2 * k] = static_cast<float>(std::cos(a));
    circle[3 + 2 * k] = static_cast<float>(std::sin(a));
  }
  glGenVertexArrays(1, &FUnitCircleVAO);
  glBindVertexArray(FUnitCircleVAO);
  glGenBuffers(1, &FUnitCircleVBO);
  glBindBuffer(GL_ARRAY_BUFFER, FUnitCircleVBO);
  glBufferData(GL_ARRAY_BUFFER, sizeof circle, circle.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Attribute 0, two floats with an 8-byte stride, is recorded in the circle vertex array; the
  // instance buffer made next gets its attributes only in UpdateInstances.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glGenBuffers(1, &FInstanceVBO);

  FLineShaderProgram = BuildProgram(kLineVertex, kFlatFragment);
  // The line and point arrays get no vertex buffer of their own, because all their data is per
  // instance.
  glGenVertexArrays(1, &FLineVAO);
  glGenBuffers(1, &FLineInstanceVBO);

  FPointShaderProgram = BuildProgram(kPointVertex, kFlatFragment);
  glGenVertexArrays(1, &FPointVAO);
  glGenBuffers(1, &FPointInstanceVBO);

  FTextShaderProgram = BuildProgram(kTextVertex, kTextFragment);
  glGenVertexArrays(1, &FTextVAO);
  glBindVertexArray(FTextVAO);
  glGenBuffers(1, &FTextVBO);
  glBindBuffer(GL_ARRAY_BUFFER, FTextVBO);
  // Storage for one glyph quad, which DrawText overwrites for each glyph.
  glBufferData(GL_ARRAY_BUFFER, kTextQuadBytes, nullptr, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  // One vec4 per vertex: position in xy, texture coordinate in zw.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);

  // Beside the executable, never the working folder: a file planted there must
  // not be parsed.
  FFont = std::make_unique<TFont>((ProgramDir / "system" / "arial.ttf").string(), 48);
}

void TOpenGLRenderer::UpdateInstances() {
  // Each vertex array is bound while its instance attributes are set, because the pointers are
  // stored in the bound array and read from the buffer Upload has just bound.
  glBindVertexArray(FUnitCircleVAO);
  Upload(FInstanceVBO, FInstances);
  // Locations 1 to 3 match the layout locations in the matching vertex shader.
  InstanceAttribute(1, 2, offsetof(TInstanceData, Position), sizeof(TInstanceData));
  InstanceAttribute(2, 1, offsetof(TInstanceData, Radius), sizeof(TInstanceData));
  InstanceAttribute(3, 3, offsetof(TInstanceData, Color), sizeof(TInstanceData));
  // Render draws no more instances than this, even after the list changes.
  FUploadedInstances = FInstances.size();

  glBindVertexArray(FLineVAO);
  Upload(FLineInstanceVBO, FLineInstances);
  InstanceAttribute(1, 2, offsetof(TLineInstanceData, StartPos), sizeof(TLineInstanceData));
  InstanceAttribute(2, 2, offsetof(TLineInstanceData, EndPos), sizeof(TLineInstanceData));
  InstanceAttribute(3, 3, offsetof(TLineInstanceData, Color), sizeof(TLineInstanceData));
  FUploadedLineInstances = FLineInstances.size();

  glBindVertexArray(FPointVAO);
  Upload(FPointInstanceVBO, FPointInstances);
  InstanceAttribute(1, 2, offsetof(TPointInstanceData, Position), sizeof(TPointInstanceData));
  InstanceAttribute(2, 1, offsetof(TPointInstanceData, Size), sizeof(TPointInstanceData));
  InstanceAttribute(3, 3, offsetof(TPointInstanceData, Color), sizeof(TPointInstanceData));
  FUploadedPointInstances = FPointInstances.size();

  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TOpenGLRenderer::Render() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const std::array<float, 16> projection = Projection(FWidth, FHeight);

  // Takes the smaller of the list size and the uploaded size: a list cleared since the upload
  // draws nothing, and one that grew draws only what the buffer holds.
  const auto circles = static_cast<GLsizei>(std::min(FInstances.size(), FUploadedInstances));
  if (circles > 0) {
    glUseProgram(FShaderProgram);
    SetProjection(FShaderProgram, projection);
    glBindVertexArray(FUnitCircleVAO);
    // One triangle fan of 34 vertices per circle instance.
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, kUnitCircleVertices, circles);
    glBindVertexArray(0);
  }

  const auto lines = static_cast<GLsizei>(std::min(FLineInstances.size(), FUploadedLineInstances));
  if (lines > 0) {
    glUseProgram(FLineShaderProgram);
    SetProjection(FLineShaderProgram, projection);
    glBindVertexArray(FLineVAO);
    glDrawArraysInstanced(GL_LINES, 0, 2, lines);
    glBindVertexArray(0);
  }

  const auto points = static_cast<GLsizei>(std::min(FPointInstances.size(), FUploadedPointInstances));
  // Points are skipped when there is no host or when the host reports them hidden, even if they
  // were uploaded.
  if (points > 0 && FHost != nullptr && FHost->BackgroundPointsShown()) {
    glEnable(GL_PROGRAM_POINT_SIZE);
    glUseProgram(FPointShaderProgram);
    SetProjection(FPointShaderProgram, projection);
    glBindVertexArray(FPointVAO);
    glDrawArraysInstanced(GL_POINTS, 0, 1, points);
    glBindVertexArray(0);
    glDisable(GL_PROGRAM_POINT_SIZE);
  }

  // Text is never uploaded: it is drawn straight from the list, one draw call per glyph, and only
  // while a font is loaded.
  if (FFont && !FTextInstances.empty()) {
    glUseProgram(FTextShaderProgram);
    SetProjection(FTextShaderProgram, projection);
    // The glyph sampler reads texture unit 0, which DrawText activates.
    glUniform1i(glGetUniformLocation(FTextShaderProgram, "text"), 0);
    for (const TTextInstanceData& text : FTextInstances) DrawText(text);
  }
  glUseProgram(0);
}

void TOpenGLRenderer::DrawText(const TTextInstanceData& Text) {
  glUniform3f(glGetUniformLocation(FTextShaderProgram, "textColor"), Text.Color.r, Text.Color.g,
              Text.Color.b);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(FTextVAO);
  glBindBuffer(GL_ARRAY_BUFFER, FTextVBO);
  float x = Text.Position.x;
  const float y = Text.Position.y;
  const float s = Text.Scale;
  // Each byte is looked up on its own, so a multi-byte UTF-8 character goes through byte by byte.
  for (const char c : Text.Text) {
    const TCharacter* ch = Glyph(c);
    // A character without a glyph is skipped and does not move the pen.
    if (ch == nullptr) continue;
    // Quad corners come from the glyph's bearing and size scaled by s; texture v 0 sits at ypos +
    // h and v 1 at ypos.
    const float xpos = x + ch->Bearing.x * s;
    const float ypos = y + (ch->Bearing.y - ch->Size.y) * s;
    const float w = ch->Size.x * s;
    const float h = ch->Size.y * s;
    // clang-format off
    const float vertices[6][4] = {
        {xpos, ypos + h, 0, 0}, {xpos, ypos, 0, 1}, {xpos + w, ypos, 1, 1},
        {xpos, ypos + h, 0, 0}, {xpos + w, ypos, 1, 1}, {xpos + w, ypos + h, 1, 0}};
    // clang-format on
    static_assert(sizeof vertices == kTextQuadBytes);
    // Overwrites the whole quad buffer set up in Create.
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof vertices, vertices);
    glBindTexture(GL_TEXTURE_2D, ch->TextureID);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // Advance is in 64ths of a pixel; the shift keeps whole pixels before scaling, so 1600 becomes
    // 25, then 12.5 at scale 0.5.
    x += static_cast<float>(ch->Advance >> 6) * s;
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void TOpenGLRenderer::UpdateWindowSize(std::int32_t Width, std::int32_t Height) {
  FWidth = Width;
  FHeight = Height;
  // The new size also feeds the projection of the next Render.
  glViewport(0, 0, Width, Height);
}

}  // namespace qv
