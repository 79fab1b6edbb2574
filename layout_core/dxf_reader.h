#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout_core/document_host.h"
#include "layout_core/drawing_entities.h"
#include "layout_core/dxf_encoding.h"
#include "layout_core/dxf_quad_tree.h"
#include "layout_core/layout_records.h"

namespace qv {

class TQuadTree;

// Called during a load with the share of lines read so far, in percent.
using TProgressCallback = std::function<void(std::int32_t)>;

// One (group code, value) pair of an entity; the value is the raw line.
struct TDXFGroup {
  std::int32_t Code = -1;
  std::string_view Value;
  // The value's line in the file, counted from 1; 0 when not known.
  std::int64_t Line = 0;
};

// A lamp grid or background grid larger than this is refused.
inline constexpr std::int64_t kMaxDXFGridCells = 16'777'216;

// Reads one ASCII DXF drawing into texts, circles, lines and polylines, then
// derives the lamp grid, background points, spatial index, ports with their
// chains of lamps, and moves everything into panel pixels.
//
// Whatever the load changes in the main window's canvas record and
// background points is written back once, at its end; a load that fails
// raises DXFError and leaves the document as it was.
class TDXFData {
 public:
  explicit TDXFData(DocumentHost& Host);
  // Once the load is done the reader is kept for its ports only; it lets go
  // of the host it read into, which may not outlive it.
  void ReleaseHost() { FHost = nullptr; }
  ~TDXFData();
  TDXFData(const TDXFData&) = delete;
  TDXFData& operator=(const TDXFData&) = delete;

  // The system ANSI code page, for drawings that name none.
  std::int32_t AnsiCodePage = kDefaultAnsiCodePage;
  // The largest lamp or background grid a drawing may make; lowered by the
  // fuzz target, which would otherwise spend its time filling huge grids.
  std::int64_t MaxGridCells = kMaxDXFGridCells;

  void LoadFromDXF(const std::filesystem::path& FileName, double ScreenWidth, double ScreenHeight,
                   const TProgressCallback& ProgressCallback, TQuadTree* AQuadTree);

  // One entity given as its lines: "0", the type, then (code, value) line pairs.
  void ProcessEntity(const std::vector<std::string>& EntityLines);
  // One entity given as its type and groups.
  void ProcessEntity(std::string_view Type, std::span<const TDXFGroup> Groups);
  std::unique_ptr<TTextEntity> ParseTextEntity(std::span<const TDXFGroup> Groups);
  std::unique_ptr<TTextEntity> ParseMTEXTEntity(std::span<const TDXFGroup> Groups);
  std::unique_ptr<TCircle> ParseCircleEntity(std::span<const TDXFGroup> Groups);
  std::unique_ptr<TLineSegment> ParseLineEntity(std::span<const TDXFGroup> Groups);
  std::unique_ptr<TPolyline> ParsePolylineEntity(std::span<const TDXFGroup> Groups);
  // Widens the circle-centre bounds (and the canvas record's copy of them).
  void UpdateBounds(double X, double Y);

  // Spatial index over lines, polyline segments and circles.
  void InsertToDXFQuad();

  // Ports from the texts, each with its wires and lamps.
  void BuildControllers(TQuadTree* AQuadTree);
  void SortPortLists();
  void FindConnectedLines(TPort_Class& Port);
  void FindCirclesForController(TPort_Class& Port);
  static bool IsClose(const TPointD& Point1, const TPointD& Point2, double Tolerance);

  // Lamp grid, background points and screen transform. Centre coordinates
  // closer than half the smallest lamp radius (at least 0.001) count as one
  // row or column. set_dxf_cir_w_h and BackgroundGrid raise DXFError,
  // changing nothing, for a grid of more than MaxGridCells cells or lamp
  // centres beyond the single-precision range.
  void set_dxf_cir_w_h();
  void CalculateTransform(double ScreenWidth, double ScreenHeight);
  TPointD TransformPoint(double X, double Y) const;
  void ApplyTransformations();
  void BackgroundGrid(TBgPointList& List);

  // The canvas record as the main window has it, with this load's pending
  // changes applied.
  z_canvas_class CurrentCanvas() const;

  double MinX() const { return FMinX; }
  double MaxX() const { return FMaxX; }
  double MinY() const { return FMinY; }
  double MaxY() const { return FMaxY; }
  double Scale() const { return FScale; }
  double TranslateX() const { return FTranslateX; }
  double TranslateY() const { return FTranslateY; }
  double ScreenHeight() const { return FScreenHeight; }
  const TDXFQuadTree* DXFQuad() const { return FDXFQuad.get(); }
  // The code page the last load read the file with.
  std::int32_t EncodingCodePage() const { return FCodePage; }

  double FMinX;
  double FMaxX;
  double FMinY;
  double FMaxY;
  double FScale = 1;
  double FTranslateX = 0;
  double FTranslateY = 0;
  double FScreenHeight = 0;
  std::vector<std::unique_ptr<TPort_Class>> TportLists;
  // The texts (trimmed, in drawing order) that are no port label and so
  // became ports of controller 0, port 0.
  std::vector<std::string> UnlabelledTexts;
  std::int32_t d_cir_w = 0;
  std::int32_t d_cir_h = 0;
  std::int32_t d_cir_mw = 0;
  std::int32_t d_cir_mh = 0;
  z_canvas_class z_canvas;
  bool cir_bool = false;
  std::vector<std::unique_ptr<TLineSegment>> Lines;
  std::vector<std::unique_ptr<TCircle>> Circles;
  std::vector<std::unique_ptr<TTextEntity>> Texts;
  std::vector<std::unique_ptr<TPolyline>> Polylines;
  // The last load met the file's end inside the entities section: the
  // drawing is incomplete, and the entity read when it ended is left out.
  bool CutOff = false;
  // The last line the load read.
  std::int64_t LinesRead = 0;

 private:
  // A coordinate or colour of an entity; a value that is no number raises
  // DXFError naming its line.
  double Float(const TDXFGroup& Group) const;
  std::int32_t Int(const TDXFGroup& Group) const;
  [[noreturn]] void BadNumber(const TDXFGroup& Group) const;
  void Scan(std::string_view Text, std::int32_t TotalLines, const TProgressCallback& ProgressCallback,
            bool& SawSection, bool& Cancelled, const std::function<void(const char*)>& Passed);
  std::string DecodeValue(std::string_view Value);
  void CommitToHost(TBgPointList* NewPoints);
  // The drawing's lines a walk from Start takes, in walk order, and the
  // circles at their ends, in chain order; both mark what they take.
  void WalkWires(const TPointD& Start, std::vector<TLineSegment*>& Wires);
  void FindLamps(std::span<TLineSegment* const> Wires, std::vector<TCircle*>& Lamps);

  // A point of a wire walk and the place of its next candidate line.
  struct TWireFrame {
    TPointD Point;
    std::uint32_t Next = 0;
  };

  DocumentHost* FHost;
  std::unique_ptr<TDXFQuadTree> FDXFQuad;
  // Kept across ports: one port's walk can be as deep as its chain is long.
  std::vector<TWireFrame> FWireStack;
  std::vector<TCircle*> FFoundCircles;
  // Polyline segments filed in the index; not part of Lines.
  std::vector<std::unique_ptr<TLineSegment>> FPolylineSegments;
  DXFTextDecoder* FValueDecoder = nullptr;  // during a load; none means UTF-8
  std::filesystem::path FFileName;
  std::int32_t FCodePage = 0;
  // Which canvas fields this load has set (in z_canvas) and not yet written back.
  bool FBoundsPending = false;
  bool FGridPending = false;
  bool FLampSizePending = false;
};

// The median of the gaps between neighbours of an ascending sequence that
// are wider than MinimumGap; 1 when there is none. A gap beyond the single
// range counts as the largest single.
float MedianStep(std::span<const float> Values, float MinimumGap);

// What the user is told after an import whose drawing has texts that are no
// port label: how many, up to five of them, and the form a label takes.
// Empty when there are none.
std::string UnlabelledTextsMessage(const std::vector<std::string>& texts);

// Lines of a file (ends at CR, LF or CR LF), read as bytes.
std::int32_t GetTotalLines(const std::filesystem::path& FileName);

}  // namespace qv
