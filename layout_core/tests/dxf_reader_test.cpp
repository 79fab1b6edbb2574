#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "layout_core/dxf_error.h"
#include "layout_core/tests/dxf_test_util.h"

namespace qv {
namespace {

using testing::DxfLineEnd;
using testing::DxfWriter;
using testing::DxfWriterOptions;
using testing::FakeDocumentHost;
using testing::ImportedDrawing;

std::vector<std::string> Lines(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

TEST(DxfReader, ParsesEachEntityKind) {
  FakeDocumentHost host;
  TDXFData dxf(host);
  dxf.ProcessEntity(
      Lines({"  0", "TEXT", " 10", "1,5", " 20", "0", "  1", "first", "  1", " second ", " 62", "3"}));
  dxf.ProcessEntity(Lines({"  0", "MTEXT", "  3", "a", "  3", "b", "  1", "c", " 10", "2"}));
  dxf.ProcessEntity(Lines({"  0", "CIRCLE", " 10", "4", " 20", "5"}));
  dxf.ProcessEntity(Lines({"  0", "LINE", " 10", "1", " 20", "2", " 11", "3", " 21", "4", " 62", "7"}));
  dxf.ProcessEntity(Lines({"  0", "LWPOLYLINE", " 10", "1", " 20", "2", " 10", "9", " 30", "0", " 10", "3",
                           " 20", "4", " 10", "8"}));
  dxf.ProcessEntity(Lines({"  0", "circle", " 10", "1", " 20", "1"}));
  dxf.ProcessEntity(Lines({"  0", "POLYLINE", " 10", "1"}));
  dxf.ProcessEntity(Lines({"  0"}));

  ASSERT_EQ(dxf.Texts.size(), 2u);
  EXPECT_EQ(dxf.Texts[0]->Position, TPointD(1.5, 0));
  EXPECT_EQ(dxf.Texts[0]->Text, "second");
  EXPECT_EQ(dxf.Texts[0]->Color, 3);
  EXPECT_EQ(dxf.Texts[1]->Text, "a\r\nb\r\nc");
  EXPECT_EQ(dxf.Texts[1]->Color, -1);
  ASSERT_EQ(dxf.Circles.size(), 1u);
  EXPECT_EQ(dxf.Circles[0]->Center, TPointD(4, 5));
  EXPECT_EQ(dxf.Circles[0]->Radius, 0);
  EXPECT_EQ(dxf.Circles[0]->Color, -1);
  EXPECT_FALSE(dxf.Circles[0]->UsedInGraph);
  ASSERT_EQ(dxf.Lines.size(), 1u);
  EXPECT_EQ(dxf.Lines[0]->StartPoint, TPointD(1, 2));
  EXPECT_EQ(dxf.Lines[0]->EndPoint, TPointD(3, 4));
  EXPECT_EQ(dxf.Lines[0]->Color, 7);
  ASSERT_EQ(dxf.Polylines.size(), 1u);
  // The X without a following Y and the last, cut-off X are dropped.
  EXPECT_EQ(dxf.Polylines[0]->Points, (std::vector<TPointD>{{1, 2}, {3, 4}}));
  EXPECT_EQ(dxf.Polylines[0]->Color, -1);
  // Only circles widen the bounds.
  EXPECT_EQ(dxf.MinX(), 4);
  EXPECT_EQ(dxf.MaxY(), 5);
}

// A circle whose entity reads like coordinates in the wrong places: a line
// walk would take the handle "62" for a colour, and the elevation "20" for a
// Y code followed by a shifted walk.
TEST(DxfReader, ReadsGroupsAsStrictPairs) {
  DxfWriter w;
  w.NextHandle("62").Entity("CIRCLE", {{8, "0"}, {10, "5"}, {20, "6"}, {30, "20"}, {40, "1.5"}});
  w.NextHandle("3").Entity("MTEXT", {{8, "40"}, {10, "1"}, {20, "2"}, {1, "C1-P1"}});
  w.NextHandle("10").Entity("LINE", {{8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}});
  ImportedDrawing d;
  d.Load(w);
  const TDXFData& dxf = *d.dxf;
  ASSERT_EQ(dxf.Circles.size(), 1u);
  EXPECT_EQ(dxf.Circles[0]->Color, -1);
  EXPECT_EQ(dxf.Circles[0]->Radius, 1.5);
  EXPECT_EQ(dxf.MinX(), 5);
  EXPECT_EQ(dxf.MinY(), 6);
  ASSERT_EQ(dxf.Texts.size(), 1u);
  EXPECT_EQ(dxf.Texts[0]->Text, "C1-P1");
  ASSERT_EQ(dxf.Lines.size(), 1u);
  EXPECT_EQ(d.dxf->Lines[0]->StartPoint, d.dxf->TransformPoint(1, 2));
}

// The same drawing with every kind of line end and with bare or padded codes.
TEST(DxfReader, LineEndsAndCodePaddingGiveTheSameDrawing) {
  struct Case {
    const char* name;
    DxfLineEnd end;
    bool pad;
  } cases[] = {{"LF padded", DxfLineEnd::LF, true},    {"CRLF padded", DxfLineEnd::CRLF, true},
               {"CR padded", DxfLineEnd::CR, true},    {"LF bare", DxfLineEnd::LF, false},
               {"CRLF bare", DxfLineEnd::CRLF, false}, {"CR bare", DxfLineEnd::CR, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DxfWriterOptions o;
    o.line_end = c.end;
    o.pad_codes = c.pad;
    DxfWriter w(o);
    w.Text(0, 0, "C1-P1")
        .Line(0, 0, 10, 0)
        .Circle(10, 0, 1)
        .MText(5, 5, {"x", "y"})
        .Polyline({{0, 0}, {1, 1}});
    ImportedDrawing d;
    d.Load(w);
    EXPECT_EQ(d.dxf->Texts.size(), 2u);
    EXPECT_EQ(d.dxf->Texts[1]->Text, "x\r\ny");
    EXPECT_EQ(d.dxf->Lines.size(), 1u);
    EXPECT_EQ(d.dxf->Circles.size(), 1u);
    EXPECT_EQ(d.dxf->Polylines.size(), 1u);
    ASSERT_EQ(d.dxf->TportLists.size(), 2u);
    EXPECT_EQ(d.dxf->TportLists[1]->cir.size(), 1u);
  }
}

// Values of every length put their line ends at every place within a run
// of bytes the scan tests at once, a CR LF across two runs included, and a
// file may end in the middle of such a run.
TEST(DxfReader, ValuesOfEveryLengthEndWhereTheirLineEnds) {
  const struct {
    const char* name;
    const char* end;
  } ends[] = {{"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}};
  for (const auto& e : ends)
    for (bool cutOff : {false, true})
      for (std::size_t n = 1; n <= 40; ++n) {
        SCOPED_TRACE(std::string(e.name) + (cutOff ? " cut off" : " closed") + " length " + std::to_string(n));
        const std::string eol = e.end;
        const std::string text(n, 'x');
        std::string src = "0" + eol + "SECTION" + eol + "2" + eol + "ENTITIES" + eol + "0" + eol + "TEXT" + eol +
                          "10" + eol + "1" + eol + "20" + eol + "2" + eol + "1" + eol + text;
        // Cut off: the file ends on the section's end without a line end or EOF.
        src += eol + "0" + eol + "ENDSEC";
        if (!cutOff) src += eol + "0" + eol + "EOF" + eol;
        ImportedDrawing d;
        d.LoadBytes(src);
        ASSERT_EQ(d.dxf->Texts.size(), 1u);
        EXPECT_EQ(d.dxf->Texts[0]->Text, text);
      }
}

// A group code is read in whatever padding it comes; a line that is no
// number is no code 10, however close it looks.
TEST(DxfReader, ReadsGroupCodesInAnyPadding) {
  auto centreX = [](const std::string& code) {
    const std::string src = "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n" + code +
                            "\n5\n 20\n7\n 40\n1\n  0\nCIRCLE\n 10\n1\n 20\n1\n 40\n1\n  0\nENDSEC\n  0\nEOF\n";
    ImportedDrawing d;
    d.LoadBytes(src);
    EXPECT_EQ(d.dxf->Circles.size(), 2u) << '"' << code << '"';
    return d.dxf->Circles.empty() ? -1.0 : d.dxf->Circles[0]->Center.X;
  };
  const double asTen = centreX(" 10");
  const double asOther = centreX(" 11");
  ASSERT_NE(asTen, asOther);
  const struct {
    const char* code;
    bool ten;
  } cases[] = {{"10", true},   {"010", true},   {"  10", true},  {"\t10", true}, {"10 ", true},
               {"1 0", false}, {"+10", false},  {" 1 ", false},  {"100", false}, {" -1", false},
               {"a10", false}, {" 1a", false},  {"  1", false},   {"0010", true}, {" 01", false}};
  for (const auto& c : cases) EXPECT_EQ(centreX(c.code), c.ten ? asTen : asOther) << '"' << c.code << '"';
}

TEST(DxfReader, ReadsOnlyTheEntitiesSection) {
  // Entities in another section are no drawing content.
  std::string bytes =
      "  0\nSECTION\n  2\nBLOCKS\n  0\nCIRCLE\n 10\n1\n 40\n1\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n 10\n2\n 40\n1\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nOBJECTS\n  0\nCIRCLE\n 10\n3\n 40\n1\n  0\nENDSEC\n  0\nEOF\n";
  ImportedDrawing d;
  d.LoadBytes(bytes);
  ASSERT_EQ(d.dxf->Circles.size(), 1u);
  EXPECT_EQ(d.dxf->MinX(), 2);

  ImportedDrawing none;
  none.LoadBytes("  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n");
  EXPECT_TRUE(none.dxf->Circles.empty());
  EXPECT_TRUE(none.dxf->TportLists.empty());
}

// A file that ends inside its entities is incomplete: the entity it ends in
// may lack its Y or radius, and is left out rather than made a lamp at 0.
TEST(DxfReader, CutOffFileLeavesOutTheEntityItEndsIn) {
  DxfWriter w;
  w.Circle(1, 5, 0.5).Circle(3, 5, 0.5);
  const std::string whole = w.Source();
  const std::size_t lastCircle = whole.rfind("CIRCLE");
  const std::size_t afterX = whole.find("\r\n", whole.find(" 10\r\n", lastCircle) + 6) + 2;
  const struct {
    const char* name;
    std::string bytes;
    bool cutOff;
    std::size_t circles;
  } cases[] = {
      {"whole", whole, false, 2},
      {"no EOF after the section", whole.substr(0, whole.rfind("  0\r\nEOF")), false, 2},
      {"no ENDSEC", whole.substr(0, whole.rfind("  0\r\nENDSEC")), true, 1},
      {"a code without its value", whole.substr(0, whole.rfind("  0\r\nENDSEC")) + " 62\r\n", true, 1},
      {"inside the last circle", whole.substr(0, afterX), true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImportedDrawing d;
    d.LoadBytes(c.bytes);
    EXPECT_EQ(d.dxf->CutOff, c.cutOff);
    ASSERT_EQ(d.dxf->Circles.size(), c.circles);
    EXPECT_EQ(d.dxf->MinY(), 5);
    EXPECT_EQ(d.dxf->MaxX(), c.circles == 2 ? 3 : 1);
  }
}

// A coordinate, radius or colour that is no number fails the import with
// its line; read as 0 it would move a lamp without a word.
TEST(DxfReader, ValuesThatAreNoNumberNameTheirLine) {
  const struct {
    const char* name;
    std::string type;
    testing::DxfGroups groups;
    std::string bad;
  } cases[] = {
      {"circle centre", "CIRCLE", {{10, "abc"}, {20, "1"}, {40, "1"}}, "abc"},
      {"radius beyond a double", "CIRCLE", {{10, "1"}, {20, "1"}, {40, "1e999"}}, "1e999"},
      {"line end", "LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "1..5"}}, "1..5"},
      {"text colour", "TEXT", {{10, "0"}, {20, "0"}, {1, "C1-P1"}, {62, "red"}}, "red"},
      {"colour beyond 32 bits", "CIRCLE", {{10, "1"}, {20, "1"}, {40, "1"}, {62, "4294967296"}}, "4294967296"},
      {"polyline vertex", "LWPOLYLINE", {{10, "0"}, {20, "0"}, {10, "1"}, {20, ""}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DxfWriter w;
    w.Circle(0, 0, 1).Entity(c.type, c.groups).Circle(5, 0, 1);
    const std::string src = w.Source();
    const std::size_t at = src.find("\r\n" + c.bad + "\r\n");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(src.find("\r\n" + c.bad + "\r\n", at + 1), std::string::npos);
    const auto line = std::count(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(at) + 2, '\n') + 1;
    ImportedDrawing d;
    d.host.canvas.h = 3;
    const z_canvas_class before = d.host.canvas;
    try {
      d.LoadBytes(src);
      ADD_FAILURE() << "no error";
    } catch (const DXFError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Line " + std::to_string(line) + " of the drawing \"drawing.dxf\" is not a number.");
      EXPECT_EQ(e.Key, "dxf_bad_number");
      EXPECT_EQ(e.Args, (std::vector<std::string>{std::to_string(line), "drawing.dxf"}));
    }
    EXPECT_EQ(d.host.canvas, before);
    EXPECT_TRUE(d.host.canvas_writes.empty());
  }
}

TEST(DxfReader, BadFilesRaiseAndChangeNothing) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"plain text", "hello\nworld\n"},
               {"binary", std::string("\x00\x01\x02\xFF\xFE\x00 0 SECTION", 16)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImportedDrawing d;
    d.host.canvas.h = 3;
    d.host.bg_points = {TBgPoint{1, 2, 3, 4, 5}};
    const z_canvas_class before = d.host.canvas;
    try {
      d.LoadBytes(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const DXFError& e) {
      EXPECT_NE(std::string(e.what()).find("is not a DXF drawing"), std::string::npos) << e.what();
    }
    EXPECT_EQ(d.host.canvas, before);
    EXPECT_TRUE(d.host.canvas_writes.empty());
    EXPECT_EQ(d.host.bg_points.size(), 1u);
  }

  ImportedDrawing missing;
  try {
    missing.dxf->LoadFromDXF(missing.dir / "nowhere.dxf", 800, 600, {}, &missing.chains);
    ADD_FAILURE() << "no error";
  } catch (const DXFError& e) {
    EXPECT_NE(std::string(e.what()).find("nowhere.dxf"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(missing.host.canvas_writes.empty());
}

TEST(DxfReader, WritesTheCanvasOnceWithOnlyItsFields) {
  DxfWriter w;
  w.Text(0, 0, "C1-P1")
      .Line(0, 0, 10, 0)
      .Line(10, 0, 20, 0)
      .Circle(10, 0, 1.5)
      .Circle(20, 0, 1)
      .Text(-50, 90, "x");
  ImportedDrawing d;
  d.host.canvas.p_file = "keep.vq";
  d.host.canvas.cir_size = 99;
  d.Load(w);
  ASSERT_EQ(d.host.canvas_writes.size(), 1u);
  const z_canvas_class& c = d.host.canvas;
  EXPECT_EQ(c.p_file, "keep.vq");
  EXPECT_EQ(c.GlobalScale, 1);
  EXPECT_EQ(c.FMinX, 10);
  EXPECT_EQ(c.FMaxX, 20);
  EXPECT_EQ(c.FMinY, 0);
  EXPECT_EQ(c.FMaxY, 0);
  EXPECT_EQ(c.cir_size, 1.5);
  EXPECT_EQ(c.w, 2);
  EXPECT_EQ(c.h, 1);
}

TEST(DxfReader, ReportsProgressOnlyWhenAsked) {
  DxfWriter w;
  for (int i = 0; i < 50; ++i) w.Circle(i, 0, 0.25);
  ImportedDrawing d;
  std::vector<std::int32_t> seen;
  d.Load(w, 800, 600, [&](std::int32_t p) { seen.push_back(p); });
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(d.dxf->Circles.size(), 50u);
}

TEST(DxfReader, CancelStopsTheLoadKeepingWhatWasRead) {
  DxfWriter w;
  for (int i = 0; i < 100; ++i) w.Circle(i, 0, 0.25);
  w.Text(0, 0, "C1-P1");
  ImportedDrawing d;
  d.host.bg_points = {TBgPoint{}};
  d.Load(w, 800, 600, [&](std::int32_t p) {
    if (p >= 50) d.host.cancel_requested = true;
  });
  EXPECT_GT(d.dxf->Circles.size(), 10u);
  EXPECT_LT(d.dxf->Circles.size(), 100u);
  EXPECT_TRUE(d.dxf->Texts.empty());
  EXPECT_TRUE(d.dxf->TportLists.empty());
  EXPECT_EQ(d.dxf->DXFQuad(), nullptr);
  EXPECT_EQ(d.host.bg_points.size(), 1u);
  // The circles read so far did set the drawing bounds.
  EXPECT_EQ(d.host.canvas.FMinX, 0);
  EXPECT_EQ(d.host.canvas.FMaxX, d.dxf->MaxX());
}

TEST(DxfReader, CountsLinesOfEveryEnding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t lines;
  } cases[] = {{"empty", "", 0},          {"one without end", "a", 1}, {"LF", "a\nb\n", 2},
               {"CRLF", "a\r\nb\r\n", 2}, {"CR", "a\rb", 2},           {"blank lines", "a\n\n\r\n\rb", 5}};
  testing::DxfTempDir dir;
  for (const auto& c : cases) {
    testing::WriteDxfBytes(dir / "f.txt", c.bytes);
    EXPECT_EQ(GetTotalLines(dir / "f.txt"), c.lines) << c.name;
  }
  EXPECT_THROW(GetTotalLines(dir / "none.txt"), DXFError);
}

// Progress counts the lines the scan reads: in an EBCDIC code page other
// bytes end lines than in the raw file (LF is 0x25 there), and progress
// still climbs in small steps to 100. The code page is named in ASCII ahead
// of the EBCDIC drawing, which reads behind it as a few lines of noise.
TEST(DxfReader, ProgressNeverPassesAHundred) {
  DxfWriterOptions options;
  options.line_end = DxfLineEnd::LF;
  DxfWriter w(options);
  for (int i = 0; i < 50; ++i) w.Circle(i, 0, 0.25).Text(i, 1, "50% of 100%");
  ImportedDrawing d;
  testing::WriteDxfBytes(d.dir / "drawing.dxf", "  9\r$DWGCODEPAGE\r  3\rANSI_937\r" +
                                                    testing::ConvertFromUTF8(w.Source(), "IBM937"));
  std::vector<std::int32_t> seen;
  d.dxf->LoadFromDXF(
      d.dir / "drawing.dxf", 800, 600, [&](std::int32_t p) { seen.push_back(p); }, &d.chains);

  ASSERT_EQ(d.dxf->Circles.size(), 50u);
  ASSERT_EQ(d.dxf->Texts.size(), 50u);
  EXPECT_EQ(d.dxf->Texts[49]->Text, "50% of 100%");
  ASSERT_FALSE(seen.empty());
  EXPECT_GE(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_LE(seen[i - 1], seen[i]) << "report " << i;
    EXPECT_LE(seen[i] - seen[i - 1], 2) << "report " << i << " jumps";
  }
}

// Drawings of several megabytes, in an encoding read from the file's bytes
// and in one that is converted first: the scan gives the text back behind
// it, and every entity, texts included, must come out whole.
TEST(DxfReader, LargeDrawingsKeepEveryEntity) {
  struct Case {
    const char* name;
    testing::DxfEncoding encoding;
  } cases[] = {{"UTF-8", testing::DxfEncoding::UTF8}, {"UTF-16", testing::DxfEncoding::UTF16LE}};
  constexpr int kCircles = 40000;
  for (const Case& c : cases) {
    DxfWriterOptions options;
    options.encoding = c.encoding;
    options.acadver = "AC1021";  // UTF-8 by definition
    DxfWriter writer(options);
    writer.Text(-10, 0, "首 first");
    for (int i = 0; i < kCircles; ++i) writer.Circle(i * 3.0, (i % 7) * 2.0, 1, 1 + i % 5);
    writer.Text(-10, 5, "last 尾");
    ImportedDrawing d;
    d.Load(writer);
    ASSERT_GT(std::filesystem::file_size(d.dir / "drawing.dxf"), 2u << 20) << c.name;
    ASSERT_EQ(d.dxf->Circles.size(), static_cast<std::size_t>(kCircles)) << c.name;
    EXPECT_EQ(d.dxf->MinX(), 0) << c.name;
    EXPECT_EQ(d.dxf->MaxX(), (kCircles - 1) * 3.0) << c.name;
    EXPECT_EQ(d.dxf->Circles[kCircles / 2]->Color, 1 + (kCircles / 2) % 5) << c.name;
    EXPECT_EQ(d.dxf->UnlabelledTexts, (std::vector<std::string>{"首 first", "last 尾"})) << c.name;
  }
}

}  // namespace
}  // namespace qv
