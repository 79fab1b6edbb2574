#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>

#include "editor/frame_strip.h"
#include "editor/import_dialog.h"
#include "editor/layout_view.h"
#include "layout_core/frame_store.h"
#include "test_support/layout/dxf_writer.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// The real window on a real display: the view draws through OpenGL and the
// tests read its pixels back.
class ViewDisplayTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    main().resize(1200, 800);
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    if (!main().Panel3->GLReady()) {
      GTEST_SKIP() << "no OpenGL 3.3 core context: " << main().Panel3->GLError().toStdString();
    }
  }
  void Import(const std::string& dxf) {
    prompts.files.push_back(QString::fromStdString(dxf));
    Form4->f4_b1Click();
    Form4->edt1->setText(QString::fromStdString((folder.root() / "p.vq").string()));
    Form4->f4_b4Click();
    ASSERT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  }
  QImage Grab() { return main().Panel3->grabFramebuffer(); }
  static QRgb At(const QImage& img, double x, double y) {
    return img.pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF;
  }
  // A one-pixel line may land on either neighbour of a fractional position.
  static bool Near(const QImage& img, double x, double y, QRgb color) {
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (At(img, x + dx, y + dy) == color) return true;
      }
    }
    return false;
  }
};

TEST_F(ViewDisplayTest, LampsWiresOutlineAndBackgroundPoints) {
  // Two rows: five lamps and three, so the lamp grid has two empty cells.
  qv::testing::DxfWriter w;
  w.Text(-20, 0, "C1-P1").Line(-20, 0, 0, 0);
  for (int i = 0; i < 5; ++i) {
    w.Circle(20.0 * i, 0, 5, 1);
    if (i < 4) w.Line(20.0 * i, 0, 20.0 * (i + 1), 0);
  }
  w.Text(-20, -20, "C1-P2").Line(-20, -20, 0, -20);
  for (int i = 0; i < 3; ++i) {
    w.Circle(20.0 * i, -20, 5, 3);
    if (i < 2) w.Line(20.0 * i, -20, 20.0 * (i + 1), -20);
  }
  Import(w.WriteTo(folder.root() / "two.dxf").string());
  ASSERT_EQ(main().Document().Graphs.size(), 2u);
  const TGraphNode& red = *main().Document().Graphs[0]->Nodes()[2];
  const TGraphNode& green = *main().Document().Graphs[1]->Nodes()[0];

  QImage img = Grab();
  // Lamps beside the wire that runs through their centres, and the wire
  // between two lamps.
  EXPECT_EQ(At(img, red.X, red.Y + 3), 0xFF0000u);
  EXPECT_EQ(At(img, green.X, green.Y + 3), 0x00FF00u);
  EXPECT_EQ(At(img, red.X, red.Y), 0x0000FFu);
  EXPECT_EQ(At(img, red.X + 10, red.Y), 0x0000FFu);
  // The grey outline around the layout.
  const z_canvas_class c = main().p_canvas();
  // The grey of 0.3 is 76 (or 77, as the driver rounds).
  EXPECT_TRUE(Near(img, (c.GlobalMinX + c.GlobalMaxX) / 2, c.GlobalMinY, 0x4C4C4Cu) ||
              Near(img, (c.GlobalMinX + c.GlobalMaxX) / 2, c.GlobalMinY, 0x4D4D4Du));
  EXPECT_TRUE(Near(img, c.GlobalMaxX, (c.GlobalMinY + c.GlobalMaxY) / 2, 0x4C4C4Cu) ||
              Near(img, c.GlobalMaxX, (c.GlobalMinY + c.GlobalMaxY) / 2, 0x4D4D4Du));
  // Empty grid cells: the background point shows only with the option on.
  const double emptyX = main().Document().Graphs[0]->Nodes()[4]->X;
  const double emptyY = green.Y;
  EXPECT_EQ(At(img, emptyX, emptyY), 0x000000u);
  main().Backgroundpoint1->setChecked(true);
  img = Grab();
  EXPECT_EQ(At(img, emptyX, emptyY), 0x999999u);
  // A square of 2 x cir_size = 10 pixels, drawn over the lamps.
  EXPECT_EQ(At(img, emptyX + 4, emptyY + 4), 0x999999u);
  EXPECT_EQ(At(img, emptyX + 7, emptyY), 0x000000u);
  EXPECT_EQ(At(img, red.X, red.Y + 3), 0x999999u);
  main().Backgroundpoint1->setChecked(false);

  // A selected lamp is drawn in the selection colour.
  main().TreeView1->setCurrentItem(main().TreeView1->topLevelItem(0)->child(1));
  main().TreeView1Click();
  img = Grab();
  EXPECT_EQ(At(img, green.X, green.Y + 3), 0xFF0AFFu);
  EXPECT_EQ(At(img, red.X, red.Y + 3), 0xFF0000u);
}

// Every lamp the import counts as on no port is on screen, as an orange
// ring: one that no wire reaches and those of a wrong-form label; lamps on
// a port keep their colour. After a zoom, and in the locked view too.
TEST_F(ViewDisplayTest, LampsOnNoPortAreDrawnAsOrangeRings) {
  qv::testing::DxfWriter w;
  const struct {
    const char* label;
    double y;
  } rows[] = {{"C1-P1", 0}, {"C1P1", 20}};
  for (const auto& row : rows) {
    w.Text(-20, row.y, row.label).Line(-20, row.y, 0, row.y);
    for (int i = 0; i < 3; ++i) {
      w.Circle(20.0 * i, row.y, 5, 1);
      if (i < 2) w.Line(20.0 * i, row.y, 20.0 * (i + 1), row.y);
    }
  }
  w.Circle(60, 20, 5, 1);  // no wire reaches it
  prompts.files.push_back(QString::fromStdString(w.WriteTo(folder.root() / "astray.dxf").string()));
  Form4->f4_b1Click();
  Form4->edt1->setText(QString::fromStdString((folder.root() / "p.vq").string()));
  Form4->f4_b4Click();
  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  const LayoutDocument& doc = main().Document();
  ASSERT_EQ(doc.Graphs.size(), 2u);
  ASSERT_EQ(doc.UnwiredLamps.size(), 1u);
  ASSERT_EQ(doc.Report.LampsOnNoPort.Count, 4);
  // The wrong-form label sorts first: controller 0, port 0.
  const TGraph& astray = *doc.Graphs[0];
  const TGraph& onPort = *doc.Graphs[1];
  ASSERT_EQ(astray.GTXT(), "C1P1");

  // Orange is (255, 127 or 128, 0) as the driver rounds one half.
  const auto orange = [](QRgb c) { return c == 0xFF7F00u || c == 0xFF8000u; };
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const z_canvas_class c = main().p_canvas();
    const auto screen = [&](double x, double y) {
      return QPointF(x * c.GlobalScale + c.GlobalOffsetX, y * c.GlobalScale + c.GlobalOffsetY);
    };
    const QImage img = Grab();
    const TUnwiredLamp& lone = doc.UnwiredLamps[0];
    const double r = lone.Radius * c.GlobalScale;
    const QPointF at = screen(lone.X, lone.Y);
    EXPECT_TRUE(orange(At(img, at.x() + r * 0.75, at.y()))) << std::hex << At(img, at.x() + r * 0.75, at.y());
    EXPECT_TRUE(orange(At(img, at.x(), at.y() - r * 0.75)));
    EXPECT_EQ(At(img, at.x() + r * 0.2, at.y() + r * 0.2), 0x000000u);
    for (const TGraphNode* n : astray.Nodes()) {
      const QPointF p = screen(n->X, n->Y);
      EXPECT_TRUE(orange(At(img, p.x(), p.y() + n->Radius() * c.GlobalScale * 0.75)))
          << std::hex << At(img, p.x(), p.y() + n->Radius() * c.GlobalScale * 0.75);
    }
    for (const TGraphNode* n : onPort.Nodes()) {
      const QPointF p = screen(n->X, n->Y);
      EXPECT_EQ(At(img, p.x(), p.y() + n->Radius() * c.GlobalScale * 0.75), 0xFF0000u);
    }
  };
  check("fitted");
  main().DoZoomAtMouse(TPointF{300, 200}, 1.1f);
  check("zoomed");
  main().lock->click();
  ASSERT_EQ(main().p_canvas().lock, true);
  check("locked");
}

TEST_F(ViewDisplayTest, ZoomMovesTheLampsAboutTheMouse) {
  Import(WriteGridDrawing(folder.root() / "grid.dxf", 3, 6));
  const TGraphNode& lamp = *main().Document().Graphs[0]->Nodes()[0];
  const QPointF mouse(lamp.X + 20, lamp.Y);
  main().DoZoomAtMouse(TPointF{static_cast<float>(mouse.x()), static_cast<float>(mouse.y())}, 1.1f);
  main().DoZoomAtMouse(TPointF{static_cast<float>(mouse.x()), static_cast<float>(mouse.y())}, 1.1f);
  const z_canvas_class c = main().p_canvas();
  const double x = (lamp.X - c.GlobalScaleCenterX) * c.GlobalScale + c.GlobalScaleCenterX + c.GlobalOffsetX;
  const QImage img = Grab();
  EXPECT_EQ(At(img, x, lamp.Y + 2), 0xFF0000u);
  // 20 pixels left of the mouse before, 20 x 1.21 after.
  EXPECT_NEAR(x, mouse.x() - 20 * 1.21, 0.01);
}

// After an effect is deleted the view shows the frame the strip marks, the
// very pixels a click on that cell gives, not the deleted effect's colours.
TEST_F(ViewDisplayTest, DeletingAnEffectShowsTheFrameTheStripMarks) {
  Import(WriteGridDrawing(folder.root() / "grid.dxf", 3, 6));
  main().lock->click();
  ASSERT_TRUE(main().p_canvas().lock);
  std::size_t lamps = 0;
  for (const auto& g : main().Document().Graphs) lamps += g->Nodes().size();
  // Effect[1]: three black frames; Effect[2]: two green ones.
  const auto fill = [&](int frames, std::uint8_t green) {
    auto& e = *main().Document().Effects.back();
    for (int k = 0; k < frames; ++k) {
      auto frame = std::make_unique<TFrameGraphclass>(k, 0, static_cast<std::int32_t>(lamps * 4));
      for (std::size_t i = 0; i < lamps; ++i) frame->FrameBuffer()[i * 4 + 1] = green;
      e.AppendFrame(std::move(frame));
    }
    ASSERT_TRUE(main().CellDraw());
  };
  fill(3, 0);
  main().b_cj_add->click();
  fill(2, 0xFF);
  const auto click = [&](int col) {
    QTest::mouseClick(main().StringGrid1, Qt::LeftButton, {},
                      QPoint(col * FrameStrip::kCell + 12, FrameStrip::kCell + 12));
  };
  click(1);
  const TGraphNode& lamp = *main().Document().Graphs[0]->Nodes()[2];
  ASSERT_EQ(At(Grab(), lamp.X, lamp.Y + 2), 0x00FF00u);

  main().b_cj_del->click();
  ASSERT_EQ(main().p_canvas().hy_n, 0);
  ASSERT_EQ(main().StringGrid1->Col(), 1);
  const QImage deleted = Grab();
  click(0);
  click(1);
  const QImage clicked = Grab();
  ASSERT_EQ(deleted.size(), clicked.size());
  int differ = 0;
  for (int y = 0; y < clicked.height(); ++y) {
    for (int x = 0; x < clicked.width(); ++x) differ += deleted.pixel(x, y) != clicked.pixel(x, y);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(At(deleted, lamp.X, lamp.Y + 2), 0x000000u);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

// A project opened with the design unlocked and then locked shows the frame
// the strip marks, the very pixels a click on that cell gives, not the
// lamps' own colours.
TEST_F(ViewDisplayTest, LockingAnOpenedProjectShowsTheFrameTheStripMarks) {
  Import(WriteGridDrawing(folder.root() / "grid.dxf", 3, 6));
  std::size_t lamps = 0;
  for (const auto& g : main().Document().Graphs) lamps += g->Nodes().size();
  // Frame 1 green, frames 2 and 3 blue.
  auto& effect = *main().Document().Effects.at(0);
  for (int k = 0; k < 3; ++k) {
    auto frame = std::make_unique<TFrameGraphclass>(k, 0, static_cast<std::int32_t>(lamps * 4));
    for (std::size_t i = 0; i < lamps; ++i) frame->FrameBuffer()[i * 4 + (k == 0 ? 1 : 2)] = 0xFF;
    effect.AppendFrame(std::move(frame));
  }
  prompts.yesNo.push_back(true);
  main().b_save->click();
  prompts.messages.clear();
  prompts.files.push_back(QString::fromStdString((folder.root() / "p.vq").string()));
  main().b_Load->click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  ASSERT_TRUE(prompts.messages[0].startsWith("Loading successful")) << prompts.AllMessages().toStdString();
  ASSERT_FALSE(main().lock->isChecked());
  main().lock->click();
  ASSERT_TRUE(main().p_canvas().lock);
  ASSERT_EQ(main().StringGrid1->Col(), 0);

  const QImage locked = Grab();
  const auto click = [&](int col) {
    QTest::mouseClick(main().StringGrid1, Qt::LeftButton, {},
                      QPoint(col * FrameStrip::kCell + 12, FrameStrip::kCell + 12));
  };
  click(1);
  click(0);
  const QImage clicked = Grab();
  ASSERT_EQ(locked.size(), clicked.size());
  int differ = 0;
  for (int y = 0; y < clicked.height(); ++y) {
    for (int x = 0; x < clicked.width(); ++x) differ += locked.pixel(x, y) != clicked.pixel(x, y);
  }
  EXPECT_EQ(differ, 0);
  const TGraphNode& lamp = *main().Document().Graphs[0]->Nodes()[2];
  EXPECT_EQ(At(locked, lamp.X, lamp.Y + 2), 0x00FF00u);
}

// Imports a few hundred lamps and takes a picture of the whole window; set
// QV_SCREENSHOT to a file name to keep it.
TEST_F(ViewDisplayTest, MainWindowScreenshot) {
  Import(WriteGridDrawing(folder.root() / "show.dxf", 12, 25, true));
  ASSERT_EQ(main().Document().Graphs.size(), 12u);
  main().DoZoomAtMouse(TPointF{400, 300}, 1.1f);
  const QPixmap shot = main().grab();
  const QImage img = shot.toImage();
  const TGraphNode& node = *main().Document().Graphs[5]->Nodes()[7];
  const z_canvas_class c = main().p_canvas();
  // Two pixels below the wire through the lamp's centre.
  const QPoint lamp = main().Panel3->mapTo(&main(), QPoint(static_cast<int>(node.X * c.GlobalScale + c.GlobalOffsetX),
                                                           static_cast<int>(node.Y * c.GlobalScale + c.GlobalOffsetY) + 2));
  EXPECT_EQ(img.pixel(lamp) & 0xFFFFFF, 0xFF0000u);
  if (const char* file = std::getenv("QV_SCREENSHOT")) {
    ASSERT_TRUE(shot.save(QString::fromLocal8Bit(file)));
  }
}

}  // namespace
}  // namespace qv::test
