#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <vector>

#include "editor/frame_strip.h"
#include "editor/import_dialog.h"
#include "layout_core/frame_store.h"
#include "layout_core/opengl_renderer.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// What the view draws for each lamp, as 0xRRGGBB, in chain order, against
// what the lamps would show: their own colours or a frame's bytes.
class ShownColoursTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    project = folder.root() / "show.vq";
    prompts.files.push_back(QString::fromStdString(WriteGridDrawing(folder.root() / "grid.dxf", 2, 3)));
    Form4->f4_b1Click();
    Form4->edt1->setText(QString::fromStdString(project.string()));
    Form4->f4_b4->click();
    ASSERT_EQ(main().Document().Graphs.size(), 2u) << prompts.AllMessages().toStdString();
    ASSERT_TRUE(main().Renderer);
  }

  void Lock() {
    main().lock->click();
    ASSERT_TRUE(main().lock->isChecked());
  }

  std::vector<unsigned> Shown() const {
    std::vector<unsigned> out;
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(v * 255.0f)); };
    for (const TInstanceData& d : FForms->Main().Renderer->Instances()) {
      out.push_back(byte(d.Color.r) << 16 | byte(d.Color.g) << 8 | byte(d.Color.b));
    }
    return out;
  }
  std::vector<unsigned> Own() {
    std::vector<unsigned> out;
    for (const auto& g : main().Document().Graphs)
      for (const TGraphNode* n : g->Nodes()) out.push_back(n->Color() & 0xFFFFFF);
    return out;
  }
  // A frame whose lamp i shows 0x10 * (i + 1) + seed in red, green and blue.
  static std::unique_ptr<TFrameGraphclass> Frame(std::int32_t number, std::uint8_t seed, std::size_t lamps) {
    auto f = std::make_unique<TFrameGraphclass>(number, 0, static_cast<std::int32_t>(lamps * 4));
    for (std::size_t i = 0; i < lamps; ++i) {
      const auto v = static_cast<std::uint8_t>(0x10 * (i + 1) + seed);
      for (int b = 0; b < 3; ++b) f->FrameBuffer()[i * 4 + b] = v;
      f->FrameBuffer()[i * 4 + 3] = 0xFF;
    }
    return f;
  }
  static std::vector<unsigned> FrameColours(std::uint8_t seed, std::size_t lamps) {
    std::vector<unsigned> out;
    for (std::size_t i = 0; i < lamps; ++i) {
      const unsigned v = 0x10 * (i + 1) + seed;
      out.push_back(v << 16 | v << 8 | v);
    }
    return out;
  }

  std::filesystem::path project;
  static constexpr std::size_t kLamps = 6;
};

// A project opened while the design is locked shows its lamps: their own
// colours, or the first frame of the current effect when it has one.
TEST_F(ShownColoursTest, OpeningAProjectWhileLockedShowsItsLamps) {
  Lock();
  struct Case {
    const char* name;
    int frames;
    std::vector<unsigned> shown;
  } cases[] = {
      {"an effect without frames", 0, Own()},
      {"an effect with frames", 2, FrameColours(1, kLamps)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFrameGraphManager& effect = *main().Document().Effects.at(0);
    effect.ClearAllFrames();
    for (int k = 0; k < c.frames; ++k) effect.AppendFrame(Frame(k, static_cast<std::uint8_t>(k + 1), kLamps));
    main().SaveGraphToFile(project.string());
    main().SetDocumentModified(false);
    prompts.messages.clear();

    prompts.files.push_back(QString::fromStdString(project.string()));
    main().b_Load->click();
    ASSERT_EQ(main().Document().Graphs.size(), 2u) << prompts.AllMessages().toStdString();
    EXPECT_TRUE(main().lock->isChecked());
    EXPECT_EQ(Shown(), c.shown);
  }
}

// Adding an effect selects it: the lamps no longer show the frame of the
// effect left, and selecting that effect again shows its first frame.
TEST_F(ShownColoursTest, TheLampsFollowTheSelectedEffect) {
  Lock();
  for (int k = 0; k < 2; ++k) {
    main().Document().Effects[0]->AppendFrame(Frame(k, static_cast<std::uint8_t>(k + 1), kLamps));
  }
  main().CellDraw();
  main().SelectFrameCell(1);
  ASSERT_EQ(Shown(), FrameColours(2, kLamps));

  main().b_cj_add->click();
  ASSERT_EQ(main().p_canvas().hy_n, 1);
  EXPECT_EQ(Shown(), Own());

  main().TreeView2->setCurrentItem(main().TreeView2->topLevelItem(0));
  ASSERT_EQ(main().p_canvas().hy_n, 0);
  EXPECT_EQ(Shown(), FrameColours(1, kLamps));
}

// Whatever road leads to a locked design, the lamps show the frame the strip
// marks: the colours a click on the marked cell gives. The project comes from
// a file holding two effects of three frames each, opened with the design
// unlocked.
TEST_F(ShownColoursTest, TheLampsShowTheFrameTheStripMarks) {
  TForm1& f = main();
  f.b_cj_add->click();
  for (int e = 0; e < 2; ++e) {
    for (int k = 0; k < 3; ++k) {
      f.Document().Effects.at(e)->AppendFrame(Frame(k, static_cast<std::uint8_t>(1 + 3 * e + k), kLamps));
    }
  }
  prompts.yesNo.push_back(true);
  f.b_save->click();
  ASSERT_TRUE(prompts.messages.back().startsWith("Saved successfully")) << prompts.AllMessages().toStdString();

  const auto lock = [&] { f.lock->click(); };
  const auto click = [&](int col) {
    f.StringGrid1->resize(10 * FrameStrip::kCell, f.StringGrid1->height());
    QTest::mouseClick(f.StringGrid1, Qt::LeftButton, {}, QPoint(col * FrameStrip::kCell + 12, FrameStrip::kCell + 12));
    ASSERT_EQ(f.StringGrid1->Col(), col);
  };
  const auto select = [&](int effect) { f.TreeView2->setCurrentItem(f.TreeView2->topLevelItem(effect)); };
  const auto import = [&] {
    prompts.files.push_back(QString::fromStdString(WriteGridDrawing(folder.root() / "other.dxf", 2, 3)));
    Form4->f4_b1Click();
    Form4->edt1->setText(QString::fromStdString((folder.root() / "other.vq").string()));
    Form4->f4_b4->click();
    ASSERT_EQ(f.Document().Effects.size(), 1u) << prompts.AllMessages().toStdString();
  };
  const struct {
    const char* name;
    bool openLocked;  // else the project is opened unlocked
    std::function<void()> road;
  } roads[] = {
      {"open, lock", false, [&] { lock(); }},
      {"open while locked", true, [] {}},
      {"lock, mark the third frame, unlock, lock", false, [&] { lock(); click(2); lock(); lock(); }},
      {"lock, mark the third frame, select the other effect", false, [&] { lock(); click(2); select(1); }},
      {"lock, select the other effect, mark its second frame, select the first", false,
       [&] { lock(); select(1); click(1); select(0); }},
      {"lock, mark the third frame, unlock, import a drawing, lock", false,
       [&] { lock(); click(2); lock(); import(); lock(); }},
      {"lock, mark the third frame, import a drawing", false, [&] { lock(); click(2); import(); }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.name);
    if (f.lock->isChecked() != r.openLocked) lock();
    prompts.messages.clear();
    // The drawing a road imported is thrown away.
    if (f.Document().Modified) prompts.saveAnswers.push_back(SaveAnswer::Discard);
    prompts.files.push_back(QString::fromStdString(project.string()));
    f.b_Load->click();
    ASSERT_TRUE(!prompts.messages.empty() && prompts.messages.back().startsWith("Loading successful"))
        << prompts.AllMessages().toStdString();
    r.road();
    ASSERT_TRUE(f.lock->isChecked());
    const std::vector<unsigned> shown = Shown();
    const int marked = f.StringGrid1->Col();
    if (f.StringGrid1->ColCount() == 0) {
      EXPECT_EQ(shown, Own());
      continue;
    }
    click(marked == 0 ? 1 : 0);
    click(marked);
    EXPECT_EQ(shown, Shown()) << "the strip marks frame " << marked + 1 << " of Effect[" << f.p_canvas().hy_n + 1
                              << "]";
    EXPECT_NE(Shown(), Own());
  }
}

}  // namespace
}  // namespace qv::test
