/*
 * Tests exporting the layout view as a BMP picture with a JSON side file. Chains of lamps are
 * added straight to the document, and the view's scale and offset are set. b_outbmpClick then
 * writes the picture to the path queued in the prompts. The tests read the picture back and check
 * its size against the canvas bounds, its black frame, single pixels for small lamps and outlined
 * circles for larger ones. They load the side file without a main window and compare it with the
 * canvas. BusyWatchingPrompts records the canvas busy flag at each message.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "editor/layout_view.h"
#include "editor/scene_picture.h"
#include "layout_core/app_data.h"
#include "layout_core/tests/support/fake_document_host.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// Records whether the busy flag was up when each message came.
class BusyWatchingPrompts : public ScriptedPrompts {
 public:
  void Message(QWidget* owner, const QString& text) override {
    ScriptedPrompts::Message(owner, text);
    // When Form1 is null at the time of a message, false is recorded.
    busyAtMessage.push_back(Form1 && Form1->p_canvas().m_bool);
  }
  std::vector<bool> busyAtMessage;
};

bool IsBlack(const QImage& img, int x, int y) {
  return x >= 0 && y >= 0 && x < img.width() && y < img.height() && img.pixel(x, y) == qRgb(0, 0, 0);
}

bool BlackNear(const QImage& img, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (IsBlack(img, x + dx, y + dy)) return true;
  return false;
}

class ScenePictureTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    main().Panel3->resize(800, 600);
  }
  // Builds one chain with c passed to SetGC and PortLabel, and joins its lamps with edges in list
  // order. Node ids start at 1 within the chain, and the chain's index is the number of graphs
  // already in the document.
  void AddChain(std::int32_t c, const std::vector<std::tuple<float, float, float, TAlphaColor>>& lamps) {
    TForm1& f = main();
    auto g = std::make_unique<TGraph>(static_cast<std::int32_t>(f.Document().Graphs.size()), f.Document().QuadTree.get());
    g->SetGC(c);
    g->SetGP(1);
    g->SetGTXT(PortLabel(c, 1));
    std::int32_t id = 1;
    TGraphNode* prev = nullptr;
    for (const auto& [x, y, r, color] : lamps) {
      TGraphNode* n = g->AddNode(std::make_unique<TGraphNode>(x, y, color, r, id++, g->GTXT(), false, 0, 0));
      if (prev) g->AddEdge(std::make_unique<TGraphEdge>(prev, n, 0xFF0000FF, false));
      prev = n;
    }
    f.Document().Graphs.push_back(std::move(g));
  }
  void View(float scale, float ox, float oy) {
    // Copies the canvas, edits the copy and writes it back through set_p_canvas, then redraws so
    // that the new scale and offset apply before an export.
    z_canvas_class c = main().p_canvas();
    c.GlobalScale = scale;
    c.GlobalOffsetX = ox;
    c.GlobalOffsetY = oy;
    c.cir_size = 5;
    main().set_p_canvas(c);
    main().RedrawAll();
  }
  std::filesystem::path Export(const std::string& name) {
    const auto file = folder.root() / name;
    watcher.files.push_back(QString::fromStdString(file.string()));
    main().b_outbmpClick();
    return file;
  }
  std::pair<int, int> Pixel(float X, float Y) const {
    const z_canvas_class c = FForms->Main().p_canvas();
    // Maps a drawing coordinate to a picture pixel: scale it, add the offset, subtract the canvas
    // minimum, then truncate. For example, at scale 1.5 with zero offset, X = 10 gives 15 before
    // the minimum is subtracted.
    return {static_cast<int>(std::trunc(X * c.GlobalScale + c.GlobalOffsetX - c.GlobalMinX)),
            static_cast<int>(std::trunc(Y * c.GlobalScale + c.GlobalOffsetY - c.GlobalMinY))};
  }

  BusyWatchingPrompts watcher;
};

TEST_F(ScenePictureTest, PictureShowsFrameOutlinesAndSinglePixelsAndTheSideFileReadsBack) {
  AddChain(1, {{10, 10, 1.5f, 0xFF112233}, {40, 10, 5, 0xFFFF0000}});
  AddChain(2, {{40, 40, 3, 0xFF00FF00}});
  View(1, 20.5f, 30);
  const z_canvas_class c = main().p_canvas();
  const auto file = Export("wall.v1.bmp");
  ASSERT_EQ(watcher.messages.size(), 1u) << watcher.AllMessages().toStdString();
  EXPECT_EQ(watcher.messages[0], QStringLiteral("Save BMP FIL OK"));
  // The busy flag is up while the success message is shown and down once the export has returned.
  EXPECT_TRUE(watcher.busyAtMessage[0]);
  EXPECT_FALSE(main().p_canvas().m_bool);

  QImage img(QString::fromStdString(file.string()), "BMP");
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), static_cast<int>(std::ceil(static_cast<double>(c.GlobalMaxX) - c.GlobalMinX)));
  EXPECT_EQ(img.height(), static_cast<int>(std::ceil(static_cast<double>(c.GlobalMaxY) - c.GlobalMinY)));
  const int w = img.width();
  const int h = img.height();
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}, {0, h / 2}}) {
    EXPECT_TRUE(IsBlack(img, x, y)) << "frame at " << x << "," << y;
  }
  // A pixel two rows above the bottom frame line is white, so the inside of the frame is not
  // filled with black.
  EXPECT_EQ(img.pixel(w / 2, h - 3), qRgb(255, 255, 255));

  const auto [sx, sy] = Pixel(10, 10);
  // At scale 1 the lamp of radius 1.5 is drawn as a single pixel in its own colour.
  EXPECT_EQ(img.pixel(sx, sy), qRgb(0x11, 0x22, 0x33));
  struct Circle {
    float X, Y;
    int R;
  } const circles[] = {{40, 10, 5}, {40, 40, 3}};
  for (const Circle& k : circles) {
    const auto [x, y] = Pixel(k.X, k.Y);
    EXPECT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << "centre of " << k.X << "," << k.Y;
    for (auto [dx, dy] : {std::pair{k.R, 0}, {-k.R, 0}, {0, k.R}, {0, -k.R}}) {
      EXPECT_TRUE(BlackNear(img, x + dx, y + dy)) << "outline of " << k.X << "," << k.Y;
    }
    // Three pixels past the radius there is no black, so the circle's outline lies at the radius
    // and not beyond it.
    EXPECT_FALSE(BlackNear(img, x + k.R + 3, y)) << "outside of " << k.X << "," << k.Y;
  }

  // The side file name drops the dot before bmp: wall.v1.bmp gives wall.v1bmpconfig.json.
  const auto config = folder.root() / "wall.v1bmpconfig.json";
  ASSERT_TRUE(std::filesystem::exists(config));
  qv::testing::FakeDocumentHost host;  // reads the file back without a main window
  TAppData data(host, nullptr);
  LoadProjectFile(data, config);
  auto graphs = data.TakeGraphs();
  ASSERT_EQ(graphs.size(), 2u);
  EXPECT_EQ(graphs[0]->Nodes().size(), 2u);
  EXPECT_FLOAT_EQ(graphs[1]->Nodes()[0]->X, 40);
  EXPECT_FLOAT_EQ(data.CanvasData().GlobalOffsetX, 20.5f);
  EXPECT_FLOAT_EQ(data.CanvasData().GlobalMinX, c.GlobalMinX);
  EXPECT_FLOAT_EQ(data.CanvasData().GlobalMaxY, c.GlobalMaxY);
}

TEST_F(ScenePictureTest, AnotherZoomGivesAnotherPictureAndSmallLampsTurnIntoCircles) {
  AddChain(1, {{10, 10, 1.5f, 0xFF112233}, {60, 30, 1.5f, 0xFF445566}});
  View(1, 0, 0);
  const QImage small(QString::fromStdString(Export("a.bmp").string()), "BMP");
  const auto [x1, y1] = Pixel(10, 10);
  EXPECT_EQ(small.pixel(x1, y1), qRgb(0x11, 0x22, 0x33));

  // At 1.5 the radius is 2.25 on screen: a circle of 2 pixels.
  View(1.5f, 0, 0);
  const QImage large(QString::fromStdString(Export("b.bmp").string()), "BMP");
  // The picture size follows the canvas bounds, which are expected to grow with the scale.
  EXPECT_GT(large.width(), small.width());
  EXPECT_GT(large.height(), small.height());
  const auto [x2, y2] = Pixel(10, 10);
  EXPECT_EQ(large.pixel(x2, y2), qRgb(255, 255, 255));
  EXPECT_TRUE(BlackNear(large, x2 + 2, y2));
  EXPECT_TRUE(BlackNear(large, x2, y2 - 2));

  qv::testing::FakeDocumentHost host;
  TAppData a(host, nullptr), b(host, nullptr);
  LoadProjectFile(a, folder.root() / "abmpconfig.json");
  LoadProjectFile(b, folder.root() / "bbmpconfig.json");
  // Each side file keeps the scale that its own export used.
  EXPECT_FLOAT_EQ(a.CanvasData().GlobalScale, 1);
  EXPECT_FLOAT_EQ(b.CanvasData().GlobalScale, 1.5f);
  EXPECT_FALSE(main().p_canvas().m_bool);
}

TEST_F(ScenePictureTest, NothingIsWrittenWithoutChainsOrChoiceAndAFailureClearsTheBusyFlag) {
  Export("none.bmp");
  ASSERT_EQ(watcher.messages.size(), 1u);
  EXPECT_EQ(watcher.messages[0], QStringLiteral("No Graphs"));
  // With no chains, the export stops at the No Graphs message and writes no file.
  EXPECT_FALSE(std::filesystem::exists(folder.root() / "none.bmp"));

  AddChain(1, {{10, 10, 3, 0xFF112233}});
  View(1, 0, 0);
  watcher.messages.clear();
  // Unlike Export, nothing is pushed onto watcher.files before this click, and no message is
  // expected.
  main().b_outbmpClick();  // the save dialog cancelled
  EXPECT_TRUE(watcher.messages.empty());

  Export("missing-folder/x.bmp");
  ASSERT_EQ(watcher.messages.size(), 1u);
  EXPECT_NE(watcher.messages[0], QStringLiteral("Save BMP FIL OK"));
  // Even when writing into a missing folder fails, the message comes while the flag is up, the
  // flag is cleared afterwards, and no folder is created.
  EXPECT_TRUE(watcher.busyAtMessage.back());
  EXPECT_FALSE(main().p_canvas().m_bool);
  EXPECT_FALSE(std::filesystem::exists(folder.root() / "missing-folder"));
}

TEST(ScenePicture, SizeAndSideFileName) {
  z_canvas_class c;
  c.GlobalMinX = 10;
  c.GlobalMaxX = 10 + 110.2f;  // a box 100.2 wide with a margin of 5 on each side
  c.GlobalMinY = 0;
  c.GlobalMaxY = 60;
  // The width is ceil(120.2 - 10) = ceil(110.2) = 111, and the height is 60 - 0 = 60.
  EXPECT_EQ(ScenePictureSize(c), std::make_pair(111.0, 60.0));
  // Only the last dot goes: b.c.bmp becomes b.cbmpconfig.json in the same folder.
  EXPECT_EQ(SceneConfigFile("/a/b.c.bmp"), std::filesystem::path("/a/b.cbmpconfig.json"));
  EXPECT_EQ(SceneConfigFile("wall.bmp"), std::filesystem::path("wallbmpconfig.json"));

  z_canvas_class empty;
  // An empty canvas with no graphs makes RenderScenePicture throw instead of returning a picture.
  EXPECT_THROW(RenderScenePicture({}, empty, empty), std::runtime_error);
}

}  // namespace
}  // namespace qv::test
