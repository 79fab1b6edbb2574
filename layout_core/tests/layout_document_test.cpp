// The document apart from any window: a drawing import and a project read
// each give a new document, with what the user must be told about lamps that
// no output will write.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "layout_core/app_data_io.h"
#include "layout_core/dxf_error.h"
#include "layout_core/layout_document.h"
#include "layout_core/quad_tree.h"
#include "test_support/layout/dxf_writer.h"

namespace qv {
namespace {

using testing::DxfWriter;

// One wired row of `lamps` lamps per label, 20 units apart; a label is put
// `offset` units left of its wire's start.
struct Row {
  // A label of the form "C<controller>-P<port>" assigns its row to that port; other forms count as
  // unlabelled texts.
  std::string label;
  // With a nonzero offset the label no longer sits on the wire's start, and the cases using 2.0
  // expect that row's lamps to be on no port.
  double offset = 0;
};

// `loose`: lamps no wire reaches, by their centres.
std::filesystem::path WriteRows(const testing::DxfTempDir& dir, const std::vector<Row>& rows, int lamps = 3,
                                const std::vector<std::pair<double, double>>& loose = {}) {
  DxfWriter w;
  // Loose lamps are written first, with the same radius 3 and colour index 1 as wired ones.
  for (const auto& [x, y] : loose) w.Circle(x, y, 3, 1);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // Row k lies at y = 20k, so two rows give lamps at y 0 and 20.
    const double y = 20.0 * static_cast<double>(k);
    // With offset 0 the text sits at (-10, y), exactly where the lead wire starts.
    w.Text(-10 - rows[k].offset, y, rows[k].label);
    // The lead wire runs from the label point to the first lamp at x 0.
    w.Line(-10, y, 0, y);
    for (int i = 0; i < lamps; ++i) {
      // Lamps stand at x 0, 10, 20 and so on, each wired to the next; the last has no outgoing
      // wire.
      w.Circle(10.0 * i, y, 3, 1);
      if (i + 1 < lamps) w.Line(10.0 * i, y, 10.0 * (i + 1), y);
    }
  }
  return w.WriteTo(dir / "drawing.dxf");
}

// Eight ports per controller by default, so labels such as "C1-P9" lie beyond the model. The 800
// by 600 screen is the view the import fits the drawing into.
DrawingImportOptions Options(const std::filesystem::path& file, std::int32_t ports = 8) {
  DrawingImportOptions o;
  o.File = file;
  o.Model.portn = ports;
  o.Model.portmax = 1024;
  o.Model.t_name = "TRX-1";
  o.ScreenWidth = 800;
  o.ScreenHeight = 600;
  return o;
}

TEST(LayoutDocumentTest, ImportGivesANewDocumentFittedToTheViewWithLampsInTheirColours) {
  testing::DxfTempDir dir;
  DrawingImportOptions options = Options(WriteRows(dir, {{"C1-P1"}, {"C1-P2"}}, 4));
  // A view zoomed and panned on the drawing before.
  options.Canvas.GlobalScale = 3.5f;
  options.Canvas.GlobalOffsetX = -400;
  options.Canvas.GlobalOffsetY = 250;
  options.Canvas.p_file = "/projects/show.vq";

  const DrawingImportResult result = ImportDrawing(options);
  ASSERT_TRUE(result.Document);
  const LayoutDocument& doc = *result.Document;
  EXPECT_TRUE(result.Warnings.empty());
  ASSERT_EQ(doc.Graphs.size(), 2u);
  ASSERT_EQ(doc.Controllers.size(), 1u);
  // Port list index 1 holds the second chain, the one labelled C1-P2.
  EXPECT_EQ(doc.Controllers[0]->portlist[1], doc.Graphs[1].get());
  ASSERT_EQ(result.Tree.size(), 1u);
  // The tree text gives port, label and lamp count: four lamps on C1-P1.
  EXPECT_EQ(result.Tree[0].ports[0].text, "P1: C1-P1 [4]");
  EXPECT_EQ(doc.Effects.size(), 1u);
  EXPECT_EQ(doc.Canvas.p_file, "/projects/show.vq");
  // Four lamps per row and two rows give a 4 by 2 grid, hence 8 background points.
  EXPECT_EQ(doc.Canvas.w, 4);
  EXPECT_EQ(doc.Canvas.h, 2);
  EXPECT_EQ(doc.BgPoints->size(), 8u);
  EXPECT_EQ(doc.Canvas.GlobalScale, 1.0f);
  EXPECT_EQ(doc.Canvas.GlobalOffsetX, 0.0f);
  EXPECT_EQ(doc.Canvas.GlobalOffsetY, 0.0f);
  EXPECT_TRUE(doc.Modified);
  for (const auto& g : doc.Graphs) {
    for (const TGraphNode* n : g->Nodes()) {
      // After import each lamp's `fcolor` equals its `Color`, and neither is zero.
      EXPECT_EQ(n->fcolor(), n->Color());
      EXPECT_NE(n->fcolor(), 0u);
      // Fitted: every lamp inside the view.
      EXPECT_GE(n->X, 0);
      EXPECT_LE(n->X, 800);
      EXPECT_GE(n->Y, 0);
      EXPECT_LE(n->Y, 600);
    }
  }
  // The kept reader holds its ports, not the import's seam.
  ASSERT_TRUE(doc.Drawing);
  // One port list for each of the two labelled rows.
  EXPECT_EQ(doc.Drawing->TportLists.size(), 2u);
}

TEST(LayoutDocumentTest, ImportReportsLampsThatNoOutputWrites) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::int64_t lampsOnNoPort;
    std::int32_t labelsBeyond;
    std::vector<std::string> firstLabels;
    std::size_t unlabelled;
  } const cases[] = {
      {"all on ports", {{"C1-P1"}, {"C2-P8"}}, 0, 0, {}, 0},
      {"label beside its wire start", {{"C1-P1"}, {"C1-P2", 2.0}}, 3, 0, {}, 0},
      {"port the model lacks", {{"C1-P1"}, {"C1-P9"}}, 3, 1, {"C1-P9"}, 0},
      {"port 0", {{"C1-P0"}}, 3, 1, {"C1-P0"}, 0},
      {"only wrong-form labels", {{"C1P1"}, {"C1 P2"}}, 6, 0, {}, 2},
      {"many ports beyond",
       {{"C1-P9"}, {"C1-P10"}, {"C1-P11"}, {"C1-P12"}, {"C1-P13"}, {"C1-P14"}, {"C1-P15"}},
       21,
       7,
       {"C1-P9", "C1-P10", "C1-P11", "C1-P12", "C1-P13"},
       0},
  };
  // Each case has three lamps per row. "many ports beyond" has seven labels C1-P9 to C1-P15, none
  // on an 8-port model, so 21 lamps. Only the first five labels are named, so "C1-P14" must be
  // absent and "and more" present. "port 0" also counts as beyond the model. The two wrong-form
  // labels give 6 lamps and 2 unlabelled texts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DxfTempDir dir;
    const DrawingImportResult result = ImportDrawing(Options(WriteRows(dir, c.rows)));
    const ImportReport& report = result.Document->Report;
    EXPECT_EQ(report.LampsOnNoPort.Count, c.lampsOnNoPort);
    EXPECT_EQ(report.LabelsBeyondModel, c.labelsBeyond);
    EXPECT_EQ(report.FirstLabelsBeyondModel, c.firstLabels);
    EXPECT_EQ(report.UnlabelledTexts.size(), c.unlabelled);
    // What an output run would leave out, from the document alone.
    const LayoutDocument& doc = *result.Document;
    // Recomputing from the document's graphs, controllers and unwired lamps must match the count
    // the import reported.
    EXPECT_EQ(FindLampsOnNoPort(doc.Graphs, doc.Controllers, doc.UnwiredLamps).Count, c.lampsOnNoPort);

    std::string all;
    for (const std::string& w : result.Warnings) all += w + "\n";
    if (c.lampsOnNoPort > 0) {
      EXPECT_NE(all.find(std::to_string(c.lampsOnNoPort) + " lamps are on no port"), std::string::npos) << all;
    } else {
      // When every lamp is on a port there is no warning at all.
      EXPECT_TRUE(result.Warnings.empty()) << all;
    }
    for (const std::string& label : c.firstLabels) EXPECT_NE(all.find("\"" + label + "\""), std::string::npos) << all;
    if (c.labelsBeyond > static_cast<std::int32_t>(c.firstLabels.size())) {
      EXPECT_EQ(all.find("\"C1-P14\""), std::string::npos) << all;
      EXPECT_NE(all.find("and more"), std::string::npos) << all;
    }
  }
}

// The lamps on no port are named where the user finds them: a chain's by its
// label, a lamp no wire reaches by its centre in the drawing's own units,
// however the drawing was moved into the view.
TEST(LayoutDocumentTest, LampsOnNoPortAreNamedByLabelOrDrawingPosition) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<std::pair<double, double>> loose;
    std::int64_t count;
    std::string places;
  } const cases[] = {
      {"a lamp far from the rest", {{"C1-P1"}}, {{250.75, -40.5}}, 1,
       "1 on no wire from a port label, at (250.75, -40.5) in the drawing"},
      {"label beside its wire start", {{"C1-P1"}, {"C1-P2", 2.0}}, {}, 3,
       "3 on no wire from a port label, at (0, 20), (10, 20), (20, 20) in the drawing"},
      {"one wrong-form label twice", {{"C1P1"}, {"C1-P1"}, {"C1P1"}}, {}, 6, "6 on \"C1P1\""},
      {"labels and a lamp", {{"C1-P9"}, {"C1P1"}}, {{-35, 12}}, 7,
       "3 on \"C1P1\"; 3 on \"C1-P9\"; 1 on no wire from a port label, at (-35, 12) in the drawing"},
      {"seven lamps no wire reaches",
       {{"C1-P1"}},
       {{100, 90}, {110, 90}, {120, 90}, {130, 90}, {140, 90}, {150, 90}, {160, 90}},
       7,
       "7 on no wire from a port label, at (100, 90), (110, 90), (120, 90), (130, 90), (140, 90) and 2 more in "
       "the drawing"},
      {"seven ports beyond the model",
       {{"C1-P9"}, {"C1-P10"}, {"C1-P11"}, {"C1-P12"}, {"C1-P13"}, {"C1-P14"}, {"C1-P15"}},
       {},
       21,
       "3 on \"C1-P9\"; 3 on \"C1-P10\"; 3 on \"C1-P11\"; 3 on \"C1-P12\"; 3 on \"C1-P13\"; 6 on 2 other labels"},
  };
  // At most five places or labels are named. Further positions end in "and 2 more"; further labels
  // are summed, here 2 labels with 6 lamps. Positions stay in drawing units although the import
  // moved the drawing into the view.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DxfTempDir dir;
    const DrawingImportResult result = ImportDrawing(Options(WriteRows(dir, c.rows, 3, c.loose)));
    const LayoutDocument& doc = *result.Document;
    EXPECT_EQ(doc.Report.LampsOnNoPort.Count, c.count);
    // `Filled` gives the text of the places, and the same text must appear in the import's
    // warnings.
    EXPECT_EQ(NoPortLampPlaces(doc.Report.LampsOnNoPort).Filled(), c.places);
    std::string all;
    for (const std::string& w : result.Warnings) all += w + "\n";
    EXPECT_NE(all.find(c.places), std::string::npos) << all;
  }
}

TEST(LayoutDocumentTest, AFailedImportThrowsAndGivesNothing) {
  testing::DxfTempDir dir;
  // A missing file throws `DXFError`.
  EXPECT_THROW(ImportDrawing(Options(dir / "missing.dxf")), DXFError);
  const std::filesystem::path notDrawing = dir / "plain.dxf";
  std::FILE* out = std::fopen(notDrawing.c_str(), "wb");
  // A file holding only the end-of-file group also throws.
  std::fputs("0\nEOF\n", out);
  std::fclose(out);
  EXPECT_THROW(ImportDrawing(Options(notDrawing)), DXFError);
}

TEST(LayoutDocumentTest, ProjectReadGivesANewDocumentAndATemplateHasNoName) {
  testing::DxfTempDir dir;
  DrawingImportResult imported = ImportDrawing(Options(WriteRows(dir, {{"C1-P1"}, {"C1-P2"}})));
  // These names are set before saving to show that a read replaces them.
  imported.Document->Canvas.p_file = "/elsewhere/template.vq";
  imported.Document->Canvas.p_path = "/elsewhere/template";
  const std::filesystem::path file = dir / "saved.vq";
  SaveProjectDocument(*imported.Document, file);

  const ProjectReadResult opened = ReadProjectDocument(file);
  ASSERT_TRUE(opened.Document);
  EXPECT_EQ(opened.Document->Graphs.size(), 2u);
  ASSERT_EQ(opened.Document->Controllers.size(), 1u);
  EXPECT_EQ(opened.Document->Controllers[0]->portlist[0], opened.Document->Graphs[0].get());
  EXPECT_EQ(opened.Document->Effects.size(), 1u);
  EXPECT_EQ(*opened.Document->BgPoints, *imported.Document->BgPoints);
  // A plain read names the document after the file read, with `p_path` being that path without its
  // extension, and marks it unmodified.
  EXPECT_EQ(opened.Document->Canvas.p_file, file.string());
  EXPECT_EQ(opened.Document->Canvas.p_path, (dir / "saved").string());
  EXPECT_FALSE(opened.Document->Modified);

  // Read as a template, the document has no file name or path and counts as modified.
  const ProjectReadResult made = ReadProjectDocument(file, true);
  EXPECT_EQ(made.Document->Graphs.size(), 2u);
  EXPECT_EQ(made.Document->Canvas.p_file, "");
  EXPECT_EQ(made.Document->Canvas.p_path, "");
  EXPECT_TRUE(made.Document->Modified);

  struct Bad {
    const char* name;
    std::string bytes;
    std::string message;
  } const bad[] = {
      {"not JSON", "{oops", "无效的 JSON 数据"},
      {"no effect", R"({"Graphs":[],"Contros":[],"IndexMap":[],"Canvas":{}})", "List index out of bounds (0)"},
  };
  // Each error message is the file path, ": " and the reason.
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    const std::filesystem::path f = dir / "bad.vq";
    std::FILE* out = std::fopen(f.c_str(), "wb");
    std::fwrite(b.bytes.data(), 1, b.bytes.size(), out);
    std::fclose(out);
    try {
      ReadProjectDocument(f);
      ADD_FAILURE() << "read";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), f.string() + ": " + b.message);
    }
  }
  try {
    ReadProjectDocument(dir / "none.vq");
    ADD_FAILURE() << "read a missing file";
  } catch (const std::runtime_error& e) {
    // A missing file gives a `runtime_error` whose message does not start with the path.
    EXPECT_EQ(std::string(e.what()), "文件 " + (dir / "none.vq").string() + " 不存在。");
  }
}

// Projects broken by hand do not open as if all were well: each is refused
// with the file and what is wrong in it.
TEST(LayoutDocumentTest, HandBrokenProjectsAreRefusedNamingTheFileAndTheFault) {
  testing::DxfTempDir dir;
  DrawingImportResult imported = ImportDrawing(Options(WriteRows(dir, {{"C1-P1"}, {"C1-P2"}})));
  // One frame of 24 bytes filled with i*11, so each effect frame has data to spoil.
  auto frame = std::make_unique<TFrameGraphclass>(1, 0, 24);
  for (std::size_t i = 0; i < 24; ++i) frame->FrameBuffer()[i] = static_cast<std::uint8_t>(i * 11);
  imported.Document->Effects[0]->AppendFrame(std::move(frame));
  const std::filesystem::path good = dir / "good.vq";
  SaveProjectDocument(*imported.Document, good);
  // The unspoilt file must open, with the frame intact, before any case is tried.
  ASSERT_EQ(ReadProjectDocument(good).Document->Effects[0]->Count(), 1);
  // Parsed once; each case spoils its own copy so the faults never pile up.
  const JsonValue saved = ParseJsonFile(good);

  const struct {
    const char* name;
    std::function<void(JsonValue&)> spoil;
    std::string fault;
  } cases[] = {
      {"a port naming a chain the file lacks", [](JsonValue& j) { j["Contros"][0]["graphid1"] = 9; },
       "Controller 1, port 2: chain 9 is not in the file"},
      {"a coordinate as text", [](JsonValue& j) { j["Graphs"][1]["Nodes"][2]["X"] = "abc"; }, R"("X" is no number)"},
      {"frame data that is no Base64",
       [](JsonValue& j) { j["IndexMap"][0]["Frames"][0]["FrameBuffer"] = "AAEC-AwQF"; },
       R"(Frame "FrameBuffer" is not Base64)"},
      {"a frame size of 10^9", [](JsonValue& j) { j["IndexMap"][0]["Frames"][0]["Size"] = 1000000000; },
       R"(Effect 1, frame 1: "Size" is 1000000000, its data holds 24 bytes)"},
      {"frame data cut short",
       [](JsonValue& j) {
         JsonValue& text = j["IndexMap"][0]["Frames"][0]["FrameBuffer"];
         // 24 bytes take 32 Base64 characters; keeping 16 leaves 12 bytes, short of the stated
         // size of 24.
         text = text.get<std::string>().substr(0, 16);
       },
       R"(Effect 1, frame 1: "Size" is 24, its data holds 12 bytes)"},
      {"a view bound beyond a single", [](JsonValue& j) { j["Canvas"]["GlobalMaxY"] = 1e39; },
       R"("GlobalMaxY" is 1e+39, too large for a single-precision number)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonValue spoilt = saved;
    c.spoil(spoilt);
    const std::filesystem::path file = dir / "broken.vq";
    WriteFileAtomically(file, WriteJson(spoilt));
    // Reading the file as a template refuses it in the same way.
    for (bool asTemplate : {false, true}) {
      try {
        ReadProjectDocument(file, asTemplate);
        ADD_FAILURE() << "opened";
      } catch (const ProjectReadError& e) {
        // `File` and `Reason` are kept apart, and `what()` joins them with ": ".
        EXPECT_EQ(e.File, file);
        EXPECT_EQ(e.Reason, c.fault);
        EXPECT_EQ(std::string(e.what()), file.string() + ": " + c.fault);
      }
    }
  }
}

TEST(LayoutDocumentTest, SwapKeepsEachDocumentsChainsOnItsOwnIndex) {
  testing::DxfTempDir dir;
  DrawingImportResult a = ImportDrawing(Options(WriteRows(dir, {{"C1-P1"}})));
  LayoutDocument shown;
  // A reference to `shown`'s list taken before the swap; after it, that list holds the imported
  // chain.
  TGraphList& names = shown.Graphs;
  const TQuadTree* index = a.Document->QuadTree.get();
  shown.Swap(*a.Document);
  // The source document, now holding `shown`'s old empty contents, is destroyed. The chain must
  // still refer to the index that moved with it.
  a.Document.reset();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0]->QuadTree(), index);
  EXPECT_EQ(shown.QuadTree.get(), index);
  // `ClearContents` empties both the chains and the controllers.
  shown.ClearContents();
  EXPECT_TRUE(shown.Graphs.empty());
  EXPECT_TRUE(shown.Controllers.empty());
}

}  // namespace
}  // namespace qv
