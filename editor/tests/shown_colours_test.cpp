#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <vector>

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

}  // namespace
}  // namespace qv::test
