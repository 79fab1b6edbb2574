#include "layout_core/dxf_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "layout_core/delphi_round.h"
#include "layout_core/dxf_error.h"
#include "layout_core/dxf_number.h"

namespace qv {

namespace {

constexpr double kStartBound = static_cast<double>(std::numeric_limits<float>::max());
// Fewer bytes than a circle or line takes as CAD programs write them, with
// handle, owner, layer and extrusion.
constexpr std::size_t kBytesPerEntityGuess = 128;

// The first CR or LF at or after p, or End. Every byte of a drawing passes
// here, so whole 16-byte runs are tested at once where they fit before End.
inline const char* LineEnd(const char* p, const char* End) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (End - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    p += 16;
  }
#endif
  while (p < End && *p != '\n' && *p != '\r') ++p;
  return p;
}

// DXFGroupCode for the scan: codes are mostly written right-aligned in
// three places ("  0", " 10", "330"), which are read here in place; any
// other form goes to the general reader.
inline std::int32_t ScanGroupCode(std::string_view line) {
  if (line.size() == 3) {
    const unsigned c0 = static_cast<unsigned char>(line[0]) - '0';
    const unsigned c1 = static_cast<unsigned char>(line[1]) - '0';
    const unsigned c2 = static_cast<unsigned char>(line[2]) - '0';
    if (c2 <= 9) {
      if (line[0] == ' ' && line[1] == ' ') return static_cast<std::int32_t>(c2);
      if (c1 <= 9) {
        if (line[0] == ' ') return static_cast<std::int32_t>(10 * c1 + c2);
        if (c0 <= 9) return static_cast<std::int32_t>(100 * c0 + 10 * c1 + c2);
      }
    }
  }
  return DXFGroupCode(line);
}

// Lines end at CR, LF or CR LF; a last line without an end still counts.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : FPos(text.data()), FEnd(text.data() + text.size()) {}
  bool Next(std::string_view& line) {
    if (FPos >= FEnd) return false;
    const char* start = FPos;
    const char* p = FPos;
    p = LineEnd(p, FEnd);
    line = std::string_view(start, static_cast<std::size_t>(p - start));
    if (p < FEnd) p += (*p == '\r' && p + 1 < FEnd && p[1] == '\n') ? 2 : 1;
    FPos = p;
    return true;
  }

 private:
  const char* FPos;
  const char* FEnd;
};

// The whole file, mapped rather than copied. Pages the scan has passed are
// given back as it goes: entities keep no view into the text.
class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(const std::filesystem::path& FileName) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("open", FileName, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int err = errno;
      ::close(fd);
      Fail("read", FileName, err);
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
      const auto size = static_cast<std::size_t>(st.st_size);
      // Not populated up front: the scan touches the pages in order and gives
      // them back behind itself, so only a window of the file is resident.
      void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map != MAP_FAILED) {
        ::madvise(map, size, MADV_SEQUENTIAL);
        FMap = static_cast<const char*>(map);
        FSize = size;
        ::close(fd);
        return;
      }
    }
    // Not a plain file (or empty): read it through a buffer.
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int err = errno;
        ::close(fd);
        Fail("read", FileName, err);
      }
      if (n == 0) break;
      FOwned.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    FSize = FOwned.size();
  }
  ~FileBytes() { Reset(); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  std::string_view view() const { return {FMap ? FMap : FOwned.data(), FSize}; }
  void Reset() {
    if (FMap) ::munmap(const_cast<char*>(FMap), FSize);
    FMap = nullptr;
    FOwned = std::string();
    FSize = 0;
  }
  // Releases the mapped pages wholly before `upTo` once enough have gathered,
  // in whole 2 MiB units: the page cache may map the file with huge pages,
  // and giving back part of one splits it.
  void ReleaseBefore(const char* upTo) {
    if (!FMap || upTo <= FMap || upTo > FMap + FSize) return;
    constexpr std::uintptr_t unit = std::uintptr_t{2} << 20;
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(FMap);
    const std::uintptr_t cut = reinterpret_cast<std::uintptr_t>(upTo) & ~(unit - 1);
    if (cut <= base) return;
    const std::size_t end = cut - base;
    if (end < FReleased + 2 * unit) return;
    ::madvise(const_cast<char*>(FMap) + FReleased, end - FReleased, MADV_DONTNEED);
    FReleased = end;
  }

 private:
  [[noreturn]] static void Fail(const char* what, const std::filesystem::path& FileName, int err) {
    throw DXFError("Cannot " + std::string(what) + " the drawing \"" + FileName.string() +
                   "\": " + std::strerror(err) + ".");
  }

  const char* FMap = nullptr;
  std::size_t FSize = 0;
  std::size_t FReleased = 0;
  std::string FOwned;
};

std::int32_t CountLines(std::string_view text) {
  LineCursor cursor(text);
  std::string_view line;
  std::int64_t lines = 0;
  while (cursor.Next(line)) ++lines;
  return static_cast<std::int32_t>(std::min<std::int64_t>(lines, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t GetTotalLines(const std::filesystem::path& FileName) {
  std::FILE* f = std::fopen(FileName.c_str(), "rb");
  if (f == nullptr)
    throw DXFError("Cannot open the drawing \"" + FileName.string() + "\": " + std::strerror(errno) + ".");
  std::int64_t lines = 0;
  bool previousCR = false;
  char last = '\n';
  bool any = false;
  char buf[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    any = true;
    for (std::size_t i = 0; i < n; ++i) {
      const char ch = buf[i];
      if (ch == '\r') {
        ++lines;
      } else if (ch == '\n' && !previousCR) {
        ++lines;
      }
      previousCR = ch == '\r';
    }
    last = buf[n - 1];
  }
  std::fclose(f);
  if (any && last != '\n' && last != '\r') ++lines;
  return static_cast<std::int32_t>(std::min<std::int64_t>(lines, std::numeric_limits<std::int32_t>::max()));
}

TDXFData::TDXFData(DocumentHost& Host)
    : FMinX(kStartBound), FMaxX(-kStartBound), FMinY(kStartBound), FMaxY(-kStartBound), FHost(&Host) {}

TDXFData::~TDXFData() = default;

void TDXFData::LoadFromDXF(const std::filesystem::path& FileName, double ScreenWidth, double ScreenHeight,
                           const TProgressCallback& ProgressCallback, TQuadTree* AQuadTree) {
  FileBytes bytes(FileName);
  FFileName = FileName;
  CutOff = false;
  LinesRead = 0;

  FCodePage = DetectDXFEncodingOfBytes(bytes.view(), AnsiCodePage);
  DXFTextDecoder decoder(FCodePage);
  std::string decoded;
  std::string_view text = bytes.view().substr(DXFByteOrderMarkLength(bytes.view()));
  if (decoder.AsciiTransparent()) {
    // Lines and numbers read straight from the bytes; only texts get converted.
    FValueDecoder = &decoder;
  } else {
    decoded = decoder.Decode(text);
    bytes.Reset();
    text = decoded;
    FValueDecoder = nullptr;
  }

  // Progress counts the lines the scan reads, after decoding: a code page
  // such as EBCDIC has other line-end bytes than the file's raw count sees.
  const std::int32_t total = ProgressCallback ? CountLines(text) : 0;

  if (!FHost) throw DXFError("The drawing reader has no document to read into.");
  z_canvas = FHost->p_canvas();
  FBoundsPending = FGridPending = FLampSizePending = false;
  cir_bool = false;

  // Room for the circles and lines up front, guessed from the size: growing
  // the lists copies them into fresh pages again and again, while room that
  // stays unused is never touched and costs no memory.
  const std::size_t guess = text.size() / kBytesPerEntityGuess;
  if (Circles.capacity() < guess) Circles.reserve(guess);
  if (Lines.capacity() < guess) Lines.reserve(guess);

  bool sawSection = false;
  bool cancelled = false;
  try {
    Scan(text, total, ProgressCallback, sawSection, cancelled,
         [&](const char* at) { bytes.ReleaseBefore(at); });
  } catch (...) {
    FValueDecoder = nullptr;
    throw;
  }
  FValueDecoder = nullptr;
  // The entities keep no view into the text: let it go before the steps
  // that build the indexes.
  text = {};
  bytes.Reset();
  std::string().swap(decoded);
  if (cancelled) {
    CommitToHost(nullptr);
    return;
  }
  if (!sawSection)
    throw DXFError("\"" + FileName.filename().string() + "\" is not a DXF drawing: it has no sections.");

  CalculateTransform(ScreenWidth, ScreenHeight);
  set_dxf_cir_w_h();
  TBgPointList points;
  BackgroundGrid(points);
  InsertToDXFQuad();
  BuildControllers(AQuadTree);
  ApplyTransformations();
  CommitToHost(&points);
}

void TDXFData::Scan(std::string_view Text, std::int32_t TotalLines, const TProgressCallback& ProgressCallback,
                    bool& SawSection, bool& Cancelled, const std::function<void(const char*)>& Passed) {
  LineCursor cursor(Text);
  std::int64_t read = 0;
  const bool report = ProgressCallback && TotalLines > 0;
  auto progress = [&] {
    if (report)
      ProgressCallback(static_cast<std::int32_t>(
          std::min<std::int64_t>(100, DelphiRound(static_cast<double>(read) * 100.0 / TotalLines))));
  };

  bool inEntities = false;
  bool haveEntity = false;
  std::string_view type;
  std::vector<TDXFGroup> groups;
  groups.reserve(64);
  std::string_view codeLine;
  std::string_view value;
  while (cursor.Next(codeLine)) {
    ++read;
    if (FHost->CancelRequested()) {
      Cancelled = true;
      return;
    }
    // Group codes and values come in strict pairs; a code without its value
    // ends a cut-off file.
    if (!cursor.Next(value)) {
      progress();
      break;
    }
    ++read;
    const std::int32_t code = ScanGroupCode(codeLine);
    if (code != 0) {
      if (haveEntity) groups.push_back(TDXFGroup{code, value, read});
      progress();
      continue;
    }
    if (haveEntity) ProcessEntity(type, groups);
    haveEntity = false;
    groups.clear();
    Passed(codeLine.data());
    const std::string_view name = DXFTrim(value);
    if (name == "SECTION") {
      SawSection = true;
      LineCursor peek = cursor;
      std::string_view nameCode;
      std::string_view sectionName;
      if (peek.Next(nameCode) && DXFGroupCode(nameCode) == 2 && peek.Next(sectionName)) {
        cursor = peek;
        read += 2;
        if (DXFTrim(sectionName) == "ENTITIES") {
          inEntities = true;
          continue;
        }
      }
    } else if (name == "ENDSEC" && inEntities) {
      inEntities = false;
      continue;
    } else if (inEntities) {
      type = name;
      haveEntity = true;
    }
    progress();
  }
  LinesRead = read;
  // A file that ends inside its entities was cut off: the entity it ends in
  // may lack any of its values, and a lamp at 0,0 would be made up.
  if (inEntities) CutOff = true;
}

double TDXFData::Float(const TDXFGroup& Group) const {
  if (const std::optional<double> v = DXFReadFloat(Group.Value)) return *v;
  BadNumber(Group);
}

std::int32_t TDXFData::Int(const TDXFGroup& Group) const {
  if (const std::optional<std::int32_t> v = DXFReadInt(Group.Value)) return *v;
  BadNumber(Group);
}

void TDXFData::BadNumber(const TDXFGroup& Group) const {
  const std::string line = std::to_string(Group.Line);
  const std::string file = FFileName.filename().string();
  throw DXFError("Line " + line + " of the drawing \"" + file + "\" is not a number.", "dxf_bad_number",
                 {line, file});
}

void TDXFData::ProcessEntity(const std::vector<std::string>& EntityLines) {
  if (EntityLines.size() < 2) return;
  std::vector<TDXFGroup> groups;
  for (std::size_t i = 2; i + 1 < EntityLines.size(); i += 2)
    groups.push_back(TDXFGroup{DXFGroupCode(EntityLines[i]), EntityLines[i + 1]});
  ProcessEntity(DXFTrim(EntityLines[1]), groups);
}

void TDXFData::ProcessEntity(std::string_view Type, std::span<const TDXFGroup> Groups) {
  if (Type == "MTEXT")
    Texts.push_back(ParseMTEXTEntity(Groups));
  else if (Type == "TEXT")
    Texts.push_back(ParseTextEntity(Groups));
  else if (Type == "CIRCLE")
    Circles.push_back(ParseCircleEntity(Groups));
  else if (Type == "LINE")
    Lines.push_back(ParseLineEntity(Groups));
  else if (Type == "LWPOLYLINE")
    Polylines.push_back(ParsePolylineEntity(Groups));
}

std::string TDXFData::DecodeValue(std::string_view Value) {
  const std::string_view v = DXFTrim(Value);
  if (FValueDecoder != nullptr) return FValueDecoder->Decode(v);
  std::string out;
  AppendRepairedUTF8(v, out);
  return out;
}

std::unique_ptr<TTextEntity> TDXFData::ParseTextEntity(std::span<const TDXFGroup> Groups) {
  auto t = std::make_unique<TTextEntity>();
  t->Color = -1;
  for (const TDXFGroup& g : Groups) {
    switch (g.Code) {
      case 10:
        t->Position.X = Float(g);
        break;
      case 20:
        t->Position.Y = Float(g);
        break;
      case 1:
        t->Text = DecodeValue(g.Value);
        break;
      case 62:
        t->Color = Int(g);
        break;
      default:
        break;
    }
  }
  return t;
}

std::unique_ptr<TTextEntity> TDXFData::ParseMTEXTEntity(std::span<const TDXFGroup> Groups) {
  auto t = std::make_unique<TTextEntity>();
  t->Color = -1;
  bool first = true;
  for (const TDXFGroup& g : Groups) {
    switch (g.Code) {
      case 10:
        t->Position.X = Float(g);
        break;
      case 20:
        t->Position.Y = Float(g);
        break;
      case 1:
      case 3:
        if (!first) t->Text += "\r\n";
        t->Text += DecodeValue(g.Value);
        first = false;
        break;
      case 62:
        t->Color = Int(g);
        break;
      default:
        break;
    }
  }
  return t;
}

std::unique_ptr<TCircle> TDXFData::ParseCircleEntity(std::span<const TDXFGroup> Groups) {
  auto c = std::make_unique<TCircle>();
  c->Color = -1;
  for (const TDXFGroup& g : Groups) {
    switch (g.Code) {
      case 10:
        c->Center.X = Float(g);
        break;
      case 20:
        c->Center.Y = Float(g);
        break;
      case 40:
        c->Radius = Float(g);
        break;
      case 62:
        c->Color = Int(g);
        break;
      default:
        break;
    }
  }
  UpdateBounds(c->Center.X, c->Center.Y);
  return c;
}

std::unique_ptr<TLineSegment> TDXFData::ParseLineEntity(std::span<const TDXFGroup> Groups) {
  auto l = std::make_unique<TLineSegment>();
  l->Color = -1;
  for (const TDXFGroup& g : Groups) {
    switch (g.Code) {
      case 10:
        l->StartPoint.X = Float(g);
        break;
      case 20:
        l->StartPoint.Y = Float(g);
        break;
      case 11:
        l->EndPoint.X = Float(g);
        break;
      case 21:
        l->EndPoint.Y = Float(g);
        break;
      case 62:
        l->Color = Int(g);
        break;
      default:
        break;
    }
  }
  return l;
}

std::unique_ptr<TPolyline> TDXFData::ParsePolylineEntity(std::span<const TDXFGroup> Groups) {
  auto pl = std::make_unique<TPolyline>();
  pl->Color = -1;
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    const TDXFGroup& g = Groups[i];
    if (g.Code == 62) {
      pl->Color = Int(g);
    } else if (g.Code == 10) {
      // A vertex is an X directly followed by its Y; an X without one is dropped.
      if (i + 1 < Groups.size() && Groups[i + 1].Code == 20) {
        const double x = Float(g);
        pl->Points.emplace_back(x, Float(Groups[i + 1]));
        ++i;
      }
    }
  }
  return pl;
}

void TDXFData::UpdateBounds(double X, double Y) {
  FMinX = std::min(FMinX, X);
  FMaxX = std::max(FMaxX, X);
  FMinY = std::min(FMinY, Y);
  FMaxY = std::max(FMaxY, Y);
  z_canvas.FMinX = FMinX;
  z_canvas.FMaxX = FMaxX;
  z_canvas.FMinY = FMinY;
  z_canvas.FMaxY = FMaxY;
  FBoundsPending = true;
}

z_canvas_class TDXFData::CurrentCanvas() const {
  z_canvas_class c = FHost ? FHost->p_canvas() : z_canvas;
  if (FBoundsPending) {
    c.FMinX = z_canvas.FMinX;
    c.FMaxX = z_canvas.FMaxX;
    c.FMinY = z_canvas.FMinY;
    c.FMaxY = z_canvas.FMaxY;
  }
  if (FGridPending) {
    c.stepX = z_canvas.stepX;
    c.stepY = z_canvas.stepY;
    c.w = z_canvas.w;
    c.h = z_canvas.h;
    c.can_w = z_canvas.can_w;
    c.can_h = z_canvas.can_h;
  }
  if (FLampSizePending) c.cir_size = z_canvas.cir_size;
  return c;
}

void TDXFData::CommitToHost(TBgPointList* NewPoints) {
  if (FBoundsPending || FGridPending || FLampSizePending) FHost->set_p_canvas(CurrentCanvas());
  FBoundsPending = FGridPending = FLampSizePending = false;
  // Moved, not copied: a grid near the cell limit is hundreds of megabytes.
  if (NewPoints != nullptr) {
    if (TBgPointList* list = FHost->BgPoint()) *list = std::move(*NewPoints);
  }
}

}  // namespace qv
