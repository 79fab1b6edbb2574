/*
 * Exercises the editor's effect list, frame strip and playback through the main form, using two
 * chains of three lamps and effects whose frame bytes the test can predict. MakeEffects fills the
 * document's effect list and the tree without firing signals, then makes effect 0 current and
 * refreshes the strip, so each test starts from a known current effect. Lamps reads colours back
 * in chain order, the same order KnownFrame writes bytes in, so ExpectFrameShown can check a frame
 * lamp by lamp. EffectFoldersTest adds a project whose mov folder holds one folder per effect, and
 * HeldFolderTest runs its delete prompts in two languages.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "editor/frame_strip.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Two chains of three lamps give six lamps, so a full frame takes 6 × 4 = 24 bytes.
constexpr int kChains = 2;
constexpr int kLamps = 3;
// Every lamp starts with this colour, and the tests expect stopping playback to bring it back.
constexpr TAlphaColor kOwnColour = 0xFF112233u;

// Lamp k (in chain order) of frame f: blue k, green f, red 0x40, white 0x80.
TAlphaColor Expected(int f, int k) { return 0x80400000u | static_cast<TAlphaColor>(f) << 8 | static_cast<TAlphaColor>(k); }

// Writes four bytes per lamp, with lamp index k = i / 4; read as a little-endian 32-bit value they
// give Expected(f, k), e.g. f = 2, k = 1 gives 0x80400201. A lampBytes that is not a multiple of
// four leaves the last lamp with fewer than four bytes.
std::unique_ptr<TFrameGraphclass> KnownFrame(int f, int lampBytes) {
  auto frame = std::make_unique<TFrameGraphclass>(f, 0, lampBytes);
  for (int i = 0; i < lampBytes; ++i) {
    const int k = i / 4;
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(f), 0x40, 0x80};
    frame->FrameBuffer()[i] = bytes[i % 4];
  }
  return frame;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  // Reads the whole file as text; a missing file gives an empty string, so the comparison fails
  // rather than the test stopping.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Helpers read and drive the form returned by main(); prompts, inherited from EditorTest, records
// the messages and questions the form raises.
class EffectsTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    TForm1& f = main();
    // Lamp i of chain c ends up at index c × 3 + i in Lamps, the same index KnownFrame gives its
    // bytes.
    for (int c = 0; c < kChains; ++c) {
      auto chain = std::make_unique<TGraph>(c, f.Document().QuadTree.get());
      for (int i = 0; i < kLamps; ++i) {
        chain->AddNode(std::make_unique<TGraphNode>(10.f * i, 20.f * c, kOwnColour, 3.f, i + 1, "C1-P1", false, i + 1,
                                                    c + 1));
      }
      f.Document().Graphs.push_back(std::move(chain));
    }
    // The strip is widened to forty cells so the columns ClickCell aims at lie inside the widget.
    f.StringGrid1->resize(40 * FrameStrip::kCell, f.StringGrid1->height());
  }

  // Effects with the given frame counts; effect 0 current and refreshed.
  void MakeEffects(std::initializer_list<int> counts) {
    TForm1& f = main();
    f.Document().Effects.clear();
    for (int n : counts) {
      auto e = std::make_unique<TFrameGraphManager>();
      // Frame k of every effect is KnownFrame(k, 24), so effects with equal counts hold equal
      // frames; tests that need to tell effects apart change bytes themselves.
      for (int k = 0; k < n; ++k) e->AppendFrame(KnownFrame(k, kChains * kLamps * 4));
      f.Document().Effects.push_back(std::move(e));
    }
    {
      // The blocker stops the tree from emitting signals while it is cleared and refilled, so only
      // SetCurrent and CellDraw below decide the current effect.
      const QSignalBlocker quiet(f.TreeView2);
      f.TreeView2->clear();
      for (std::size_t k = 1; k <= f.Document().Effects.size(); ++k) {
        new QTreeWidgetItem(f.TreeView2, QStringList(QStringLiteral("Effect[%1]").arg(k)));
      }
    }
    SetCurrent(0);
    // ASSERT_TRUE inside a helper returns only from the helper; the failure is recorded but the
    // calling test carries on.
    ASSERT_TRUE(f.CellDraw());
  }

  // Colours in Lamps order, compared as a whole against a snapshot taken earlier or against a
  // vector of kOwnColour.
  std::vector<TAlphaColor> Shown() {
    std::vector<TAlphaColor> colours;
    for (TGraphNode* n : Lamps()) colours.push_back(n->fcolor());
    return colours;
  }

  // Changes only the canvas's current-effect index by editing a copy and storing it back with
  // set_p_canvas; the tree selection and the strip stay as they were.
  void SetCurrent(std::int32_t k) {
    z_canvas_class c = main().p_canvas();
    c.hy_n = k;
    main().set_p_canvas(c);
  }

  // Chain 0's lamps come first, then chain 1's, which is the lamp order Expected and KnownFrame
  // number by.
  std::vector<TGraphNode*> Lamps() {
    std::vector<TGraphNode*> all;
    for (const auto& g : main().Document().Graphs)
      for (TGraphNode* n : g->Nodes()) all.push_back(n);
    return all;
  }

  void ExpectFrameShown(int f) {
    const auto lamps = Lamps();
    for (int k = 0; k < static_cast<int>(lamps.size()); ++k) {
      EXPECT_EQ(lamps[k]->fcolor(), Expected(f, k)) << "frame " << f << ", lamp " << k;
    }
  }

  // x = col × kCell + 12 falls inside column col, e.g. column 2 at 2 × kCell + 12.
  void ClickCell(int col) {
    QTest::mouseClick(main().StringGrid1, Qt::LeftButton, {},
                      QPoint(col * FrameStrip::kCell + 12, FrameStrip::kCell + 12));
  }

  QStringList TreeTexts() {
    QStringList texts;
    for (int i = 0; i < main().TreeView2->topLevelItemCount(); ++i) texts << main().TreeView2->topLevelItem(i)->text(0);
    return texts;
  }
};

TEST_F(EffectsTest, AddingAnEffectListsAllAndSelectsTheNewOne) {
  MakeEffects({4, 0, 2});
  // Effect 2 is made current with TotalFrames 2, so the test can see the add switch to the new
  // empty effect and reset the count to 0.
  SetCurrent(2);
  main().TotalFrames = 2;
  main().b_cj_add->click();
  EXPECT_EQ(TreeTexts(), (QStringList{"Effect[1]", "Effect[2]", "Effect[3]", "Effect[4]"}));
  ASSERT_EQ(main().Document().Effects.size(), 4u);
  EXPECT_EQ(main().Document().Effects[3]->Count(), 0);
  EXPECT_EQ(main().TreeView2->currentItem(), main().TreeView2->topLevelItem(3));
  EXPECT_EQ(main().p_canvas().hy_n, 3);
  EXPECT_EQ(main().TotalFrames, 0);
  EXPECT_EQ(main().Button2->text(), QStringLiteral("Effect[4]"));
}

// The header above the effect list names the effect the user works on.
TEST_F(EffectsTest, EffectHeaderFollowsTheSelection) {
  MakeEffects({4, 0, 7});
  const struct {
    int row;  // -1: delete the selected effect
    const char* header;
    std::int32_t current;
  } steps[] = {{2, "Effect[3]", 2}, {1, "Effect[2]", 1}, {0, "Effect[1]", 0}, {2, "Effect[3]", 2}, {-1, "Effect[2]", 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.header);
    if (s.row >= 0) {
      main().TreeView2->setCurrentItem(main().TreeView2->topLevelItem(s.row));
    } else {
      main().b_cj_del->click();
    }
    EXPECT_EQ(main().Button2->text(), QString::fromLatin1(s.header));
    EXPECT_EQ(main().p_canvas().hy_n, s.current);
    EXPECT_EQ(main().TreeView2->currentItem(), main().TreeView2->topLevelItem(s.current));
  }
}

// After a delete the lamps show the frame the strip marks in the effect that
// is current now, or their own colours when it has no frames.
TEST_F(EffectsTest, DeletingAnEffectShowsTheFrameTheStripMarks) {
  const struct {
    const char* name;
    std::initializer_list<int> counts;
    int shown;  // the frame of the effect now current; -1: no frames
  } cases[] = {{"to an effect with frames", {3, 2}, 1}, {"to an effect without frames", {3, 0, 2}, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeEffects(c.counts);
    // The last effect, whose frames differ from the others', is marked at
    // its second frame and goes.
    const int last = static_cast<int>(c.counts.size()) - 1;
    // Byte 1 is lamp 0's green byte; setting it to 0x77 in frames 0 and 1 makes the last effect's
    // frames differ from the current one's, so a deleted effect's frame left on the lamps would
    // fail ExpectFrameShown. Both cases give the last effect exactly two frames, which this loop
    // relies on.
    for (int k = 0; k < 2; ++k) main().Document().Effects[last]->Frame(k).FrameBuffer()[1] = 0x77;
    main().TreeView2->setCurrentItem(main().TreeView2->topLevelItem(last));
    ClickCell(1);
    ASSERT_EQ(main().StringGrid1->Col(), 1);
    main().b_cj_del->click();
    // The current index drops to the effect before the deleted one.
    EXPECT_EQ(main().p_canvas().hy_n, last - 1);
    if (c.shown < 0) {
      EXPECT_EQ(Shown(), std::vector<TAlphaColor>(kChains * kLamps, kOwnColour));
    } else {
      EXPECT_EQ(main().StringGrid1->Col(), c.shown);
      ExpectFrameShown(c.shown);
    }
    EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  }
}

TEST_F(EffectsTest, SelectingAnEffectShowsItsFrameCount) {
  MakeEffects({4, 0, 7});
  main().TreeView2->setCurrentItem(main().TreeView2->topLevelItem(2));
  EXPECT_EQ(main().p_canvas().hy_n, 2);
  EXPECT_EQ(main().TotalFrames, 7);
  // Play starts at the frame shown, the first, which the strip marks.
  EXPECT_EQ(main().TotalFrames_d, 0);
  EXPECT_EQ(main().StringGrid1->Col(), 0);
  EXPECT_EQ(main().StringGrid1->ColCount(), 7);
  EXPECT_EQ(main().StringGrid2->ColCount(), 7);
  // The scroll bar spans column indices: seven frames give a maximum of 6, and an effect without
  // frames gives 0.
  EXPECT_EQ(main().ScrollBar1->maximum(), 6);
  EXPECT_EQ(main().StatusText(4), QStringLiteral("TotalFrames:7"));

  main().TreeView2->setCurrentItem(main().TreeView2->topLevelItem(1));
  EXPECT_EQ(main().TotalFrames, 0);
  EXPECT_EQ(main().ScrollBar1->maximum(), 0);
  EXPECT_EQ(main().StatusText(4), QStringLiteral("TotalFrames:0"));
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

// The project's folders: <root>/work/show is the project folder of show.vq,
// its mov folder holds one folder per effect with a file naming it.
class EffectFoldersTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    project = folder.root() / "work" / "show";
    mov = project / "mov";
    // Each effect folder starts with a name.txt holding its number, so after renames the content
    // shows which effect's folder sits under which name.
    for (int n = 1; n <= 3; ++n) {
      fs::create_directories(mov / ("Effect" + std::to_string(n)));
      std::ofstream(mov / ("Effect" + std::to_string(n)) / "name.txt") << n;
    }
    // The effects get one, two and three frames, so a frame count identifies which effect remains
    // at an index.
    MakeEffects({1, 2, 3});
    z_canvas_class c = main().p_canvas();
    // p_file and p_path point into the temporary root, so the delete acts on this mov folder and
    // no other.
    c.p_file = (folder.root() / "work" / "show.vq").string();
    c.p_path = project.string();
    main().set_p_canvas(c);
  }

  // Selecting the effect first makes it current, so the delete button acts on it.
  void Delete(int node) {
    main().TreeView2->setCurrentItem(main().TreeView2->topLevelItem(node));
    main().b_cj_del->click();
  }

  // Effect n's folder as the program leaves it when its effect goes: empty.
  void Empty(int n) { fs::remove(mov / ("Effect" + std::to_string(n)) / "name.txt"); }

  fs::path project;
  fs::path mov;
};

TEST_F(EffectFoldersTest, DeletingAnEffectRemovesItsEmptyFolderAndRenamesTheLaterOnes) {
  Empty(2);
  // Effect2's folder is empty, so it is removed without a question, and Effect3's folder takes the
  // name Effect2, as its name.txt holding "3" shows.
  Delete(1);  // Effect[2], which becomes current on selection
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_EQ(TreeTexts(), (QStringList{"Effect[1]", "Effect[2]"}));
  ASSERT_EQ(main().Document().Effects.size(), 2u);
  // Three frames identify the old third effect, now second.
  EXPECT_EQ(main().Document().Effects[1]->Count(), 3);
  EXPECT_EQ(ReadFile(mov / "Effect1" / "name.txt"), "1");
  EXPECT_EQ(ReadFile(mov / "Effect2" / "name.txt"), "3");
  EXPECT_FALSE(fs::exists(mov / "Effect3"));
  EXPECT_TRUE(prompts.questions.empty());
  // The current effect stepped back to Effect[1]; the strip shows it.
  EXPECT_EQ(main().p_canvas().hy_n, 0);
  EXPECT_EQ(main().TotalFrames, 1);
  EXPECT_EQ(main().StatusText(4), QStringLiteral("TotalFrames:1"));
}

TEST_F(EffectFoldersTest, DeletingTheLastEffectWithoutFolderKeepsTheIndexInsideTheList) {
  // The deleted effect has no folder, yet the delete must succeed and the current index must drop
  // from 2 to 1 to stay inside a two-effect list.
  fs::remove_all(mov / "Effect3");
  Delete(2);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  ASSERT_EQ(main().Document().Effects.size(), 2u);
  EXPECT_EQ(main().p_canvas().hy_n, 1);
  EXPECT_EQ(main().TotalFrames, 2);
  EXPECT_EQ(main().StringGrid1->ColCount(), 2);
  EXPECT_EQ(main().StatusText(4), QStringLiteral("TotalFrames:2"));
  EXPECT_TRUE(fs::exists(mov / "Effect2"));
  // Playing right after reads the clamped effect, not past the list.
  main().Button3Click();
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  main().stopClick();
}

TEST_F(EffectFoldersTest, DeletingEveryEffectLeavesAnEmptyStrip) {
  for (int n = 1; n <= 3; ++n) Empty(n);
  // Index 0 every time, because the list shrinks after each delete.
  for (int i = 0; i < 3; ++i) Delete(0);
  EXPECT_TRUE(main().Document().Effects.empty());
  EXPECT_EQ(main().p_canvas().hy_n, 0);
  EXPECT_EQ(main().TotalFrames, 0);
  EXPECT_EQ(main().StringGrid1->ColCount(), 0);
  // All three folders were emptied, so all three go and mov is left empty.
  EXPECT_TRUE(fs::is_empty(mov));
  // A tick and a play request with no effects left; the test expects neither to start the timer.
  main().Timer1Timer();
  main().Button3Click();
  EXPECT_FALSE(main().Timer1->isActive());
}

TEST_F(EffectFoldersTest, FoldersThatLeadOutOfTheMovFolderAreLeftAlone) {
  const fs::path outside = folder.root() / "precious";
  fs::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "keep";
  fs::remove_all(mov / "Effect2");
  // Effect2 becomes a symbolic link to a folder outside mov; the delete must report it and leave
  // the target's files alone.
  fs::create_directory_symlink(outside, mov / "Effect2");
  Delete(1);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("删除失败："))) << prompts.messages[0].toStdString();
  EXPECT_TRUE(prompts.messages[0].endsWith(QStringLiteral("不在项目的 mov 文件夹内"))) << "in the language set";
  EXPECT_EQ(ReadFile(outside / "keep.txt"), "keep");
  // The effect itself is gone all the same; Effect3 cannot take the name.
  EXPECT_EQ(main().Document().Effects.size(), 2u);
  // The link still holds the name Effect2, so Effect3 keeps its own name and content.
  EXPECT_EQ(ReadFile(mov / "Effect3" / "name.txt"), "3");

  // A later folder that points outside is not renamed either.
  prompts.messages.clear();
  // fs::remove on a symbolic link removes the link itself, so outside still holds keep.txt.
  fs::remove(mov / "Effect2");
  fs::remove_all(mov / "Effect3");
  fs::create_directory_symlink(outside, mov / "Effect3");
  MakeEffects({1, 2, 3});
  Empty(1);
  // Effect1 is empty and goes, and the name Effect2 is free, but Effect3, a link leading outside,
  // is not renamed into it.
  Delete(0);
  EXPECT_TRUE(fs::is_symlink(mov / "Effect3"));
  EXPECT_FALSE(fs::exists(mov / "Effect2"));
  EXPECT_FALSE(fs::exists(mov / "Effect1"));
  EXPECT_EQ(ReadFile(outside / "keep.txt"), "keep");
}

// The program writes no file into an effect's folder: what is there is the
// user's. Deleting the effect never deletes it; with the user's yes the
// folder is set aside under a name no effect takes, so the later effects
// still get their own folders.
struct HeldFolderCase {
  const char* name;
  const char* lg;
  // holds and aside are QString::arg templates; Question fills them the way the prompt is expected
  // to read.
  const char* holds;  // %1 the folder, %2 its files
  const char* aside;  // %1 where they go
};

class HeldFolderTest : public EffectFoldersTest, public ::testing::WithParamInterface<HeldFolderCase> {
 protected:
  void SetUp() override {
    EffectFoldersTest::SetUp();
    // lg picks the prompt language; each case's expected texts are in the language its code
    // selects.
    main().lg = GetParam().lg;
    // Effect2 keeps its name.txt and gains a binary file, a text file and a subfolder with a file,
    // so it is not empty and deleting its effect asks a question.
    const fs::path held = mov / "Effect2";
    std::ofstream(held / "picture.png", std::ios::binary) << "\x89PNG";
    std::ofstream(held / "notes.txt") << "notes";
    fs::create_directories(held / "sub");
    std::ofstream(held / "sub" / "inner.txt") << "inner";
  }

  // Builds the expected question: a title, a bar, the holds text with the folder path and its
  // top-level entries relative to mov in name order, then a newline and the aside text with the
  // target. The subfolder is listed by name only, not by its contents.
  QString Question(const fs::path& aside) const {
    return QStringLiteral("%1|").arg(QString::fromUtf8(GetParam().lg == std::string("en") ? "Prompt" : "提示")) +
           QString::fromUtf8(GetParam().holds)
               .arg(QString::fromStdString((mov / "Effect2").string()),
                    QStringLiteral("Effect2/name.txt, Effect2/notes.txt, Effect2/picture.png, Effect2/sub")) +
           QStringLiteral("\n") + QString::fromUtf8(GetParam().aside).arg(QString::fromStdString(aside.string()));
  }

  // Every file the user put into Effect2, found under `folder`.
  void ExpectTheUsersFilesIn(const fs::path& folder) {
    EXPECT_EQ(ReadFile(folder / "name.txt"), "2");
    EXPECT_EQ(ReadFile(folder / "notes.txt"), "notes");
    EXPECT_EQ(ReadFile(folder / "picture.png"), "\x89PNG");
    EXPECT_EQ(ReadFile(folder / "sub" / "inner.txt"), "inner");
  }
};

TEST_P(HeldFolderTest, NoKeepsTheEffectAndItsFolder) {
  // The document is marked unmodified first, so the test can check that answering No leaves it
  // unmodified.
  main().SetDocumentModified(false);
  // No reply is queued in prompts.yesNo, and the expectations below are those of a No.
  Delete(1);
  EXPECT_EQ(prompts.questions.size(), 1u);
  // The question offers "Effect2 (deleted effect)" as the place to set files aside, though with No
  // nothing is moved there.
  if (!prompts.questions.empty()) EXPECT_EQ(prompts.questions[0], Question(mov / "Effect2 (deleted effect)"));
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_EQ(TreeTexts(), (QStringList{"Effect[1]", "Effect[2]", "Effect[3]"}));
  ASSERT_EQ(main().Document().Effects.size(), 3u);
  EXPECT_EQ(main().Document().Effects[1]->Count(), 2);
  EXPECT_FALSE(main().Document().Modified);
  ExpectTheUsersFilesIn(mov / "Effect2");
  EXPECT_EQ(ReadFile(mov / "Effect3" / "name.txt"), "3");
  EXPECT_FALSE(fs::exists(mov / "Effect2 (deleted effect)"));
}

TEST_P(HeldFolderTest, YesSetsTheFilesAsideAndTheLaterFoldersFollowTheirEffects) {
  // A name taken by an earlier delete is not reused.
  fs::create_directories(mov / "Effect2 (deleted effect)");
  std::ofstream(mov / "Effect2 (deleted effect)" / "older.txt") << "older";
  const fs::path aside = mov / "Effect2 (deleted effect 2)";
  // One Yes is queued for the single question this delete asks.
  prompts.yesNo = {true};
  Delete(1);
  EXPECT_EQ(prompts.questions.size(), 1u);
  if (!prompts.questions.empty()) EXPECT_EQ(prompts.questions[0], Question(aside));
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_EQ(TreeTexts(), (QStringList{"Effect[1]", "Effect[2]"}));
  ASSERT_EQ(main().Document().Effects.size(), 2u);
  EXPECT_EQ(main().Document().Effects[1]->Count(), 3);
  ExpectTheUsersFilesIn(aside);
  EXPECT_EQ(ReadFile(mov / "Effect2 (deleted effect)" / "older.txt"), "older");
  EXPECT_EQ(ReadFile(mov / "Effect1" / "name.txt"), "1");
  // After the move, the old Effect3 folder takes the freed name Effect2, so each remaining effect
  // has its folder at its new number.
  EXPECT_EQ(ReadFile(mov / "Effect2" / "name.txt"), "3");
  EXPECT_FALSE(fs::exists(mov / "Effect3"));
  EXPECT_EQ(main().p_canvas().hy_n, 0);

  // The set-aside folder is no effect's: a later delete leaves it alone.
  Empty(2);
  Delete(1);
  EXPECT_EQ(main().Document().Effects.size(), 1u);
  ExpectTheUsersFilesIn(aside);
  EXPECT_FALSE(fs::exists(mov / "Effect2"));
  EXPECT_EQ(prompts.questions.size(), 1u);
}

// The name generator turns each case's name into the test suffix, giving an English run and a
// Chinese run.
INSTANTIATE_TEST_SUITE_P(
    BothLanguages, HeldFolderTest,
    ::testing::Values(HeldFolderCase{"English", "en", "The folder %1 of Effect[2] holds files: %2.",
                                     "Yes deletes the effect and moves its folder, with every file in it, to %1. No "
                                     "keeps the effect."},
                      HeldFolderCase{"Chinese", "cn", "Effect[2] 的文件夹 %1 中有文件：%2。",
                                     "选“是”删除该效果，并把它的文件夹连同其中所有文件移到 %1；选“否”保留该效果。"}),
    [](const ::testing::TestParamInfo<HeldFolderCase>& info) { return std::string(info.param.name); });

TEST_F(EffectFoldersTest, WithoutAProjectFolderNoFolderIsTouched) {
  z_canvas_class c = main().p_canvas();
  // The test expects a path of blanks to count as no project folder.
  c.p_path = "  ";
  main().set_p_canvas(c);
  const fs::path cwd = fs::current_path();
  fs::current_path(project);  // a relative "mov" would be found here
  Delete(0);
  // The working directory is restored right after the delete, so later tests in the process run
  // from where they started.
  fs::current_path(cwd);
  // Both folders remain, so the delete acted on no mov folder, not even the relative one found
  // from project.
  EXPECT_TRUE(fs::exists(mov / "Effect1"));
  EXPECT_TRUE(fs::exists(mov / "Effect3"));
  EXPECT_EQ(main().Document().Effects.size(), 2u);
}

TEST_F(EffectsTest, SelectingAFrameCellPutsItsBytesOnTheLamps) {
  MakeEffects({3});
  // Column 2 is frame 2; the click also moves TotalFrames_d, the frame play starts from, to 2.
  ClickCell(2);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  ExpectFrameShown(2);
  EXPECT_EQ(main().StringGrid1->Col(), 2);
  EXPECT_EQ(main().TotalFrames_d, 2);

  // The scroll bar selects the column at its position.
  main().ScrollBar1->setValue(1);
  ExpectFrameShown(1);
  EXPECT_EQ(main().StringGrid1->Col(), 1);

  // A frame too short for every lamp colours the lamps it covers in full.
  auto shortFrame = KnownFrame(9, 4 * 4 + 3);
  main().Document().Effects[0]->AppendFrame(std::move(shortFrame));
  // The appended frame becomes column 3 only after CellDraw refreshes the strip.
  main().CellDraw();
  ClickCell(3);
  const auto lamps = Lamps();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(lamps[k]->fcolor(), Expected(9, k)) << k;
  for (int k = 4; k < 6; ++k) EXPECT_EQ(lamps[k]->fcolor(), Expected(1, k)) << k;
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

TEST_F(EffectsTest, PlaybackStepsThroughTheFramesAndWrapsAround) {
  MakeEffects({3});
  // Play shows the frame at TotalFrames_d and moves it on by one, wrapping. After CellDraw the
  // cursor is on the last frame, 2, so frame 2 shows and the cursor wraps to 0.
  main().Button3Click();
  EXPECT_TRUE(main().Timer1->isActive());
  EXPECT_EQ(main().Timer1->interval(), 30);
  EXPECT_TRUE(main().p_canvas().stop_play_bool);
  ExpectFrameShown(2);  // the cursor starts at the last frame after a refresh
  EXPECT_EQ(main().TotalFrames_d, 0);
  // Each tick shows the cursor's frame and advances it modulo 3, so after showing f the cursor is
  // (f + 1) % 3.
  const int order[] = {0, 1, 2, 0, 1};
  for (int f : order) {
    main().Timer1Timer();
    ExpectFrameShown(f);
    EXPECT_EQ(main().StringGrid1->Col(), f);
    EXPECT_EQ(main().TotalFrames_d, (f + 1) % 3);
  }

  // Button4Click stops the timer but leaves the last frame shown, 1, on the lamps.
  main().Button4Click();  // pause: the lamps keep the frame
  EXPECT_FALSE(main().Timer1->isActive());
  ExpectFrameShown(1);

  // stopClick clears stop_play_bool and puts every lamp back to kOwnColour.
  main().stopClick();
  EXPECT_FALSE(main().p_canvas().stop_play_bool);
  for (TGraphNode* n : Lamps()) EXPECT_EQ(n->fcolor(), kOwnColour);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

TEST_F(EffectsTest, OneFrameEffectPlaysItsFrameEvenAfterAStop) {
  MakeEffects({1});
  // The second round checks that stopClick leaves nothing behind that keeps a later play from
  // starting.
  for (int round = 0; round < 2; ++round) {
    main().Button3Click();
    ExpectFrameShown(0);
    EXPECT_EQ(main().TotalFrames_d, 0);
    // With one frame, (0 + 1) % 1 is 0, so every tick shows frame 0 again.
    main().Timer1Timer();
    ExpectFrameShown(0);
    EXPECT_EQ(main().TotalFrames_d, 0);
    main().stopClick();
    for (TGraphNode* n : Lamps()) EXPECT_EQ(n->fcolor(), kOwnColour);
  }
}

TEST_F(EffectsTest, PlayingAnEffectWithoutFramesOnlySaysSo) {
  MakeEffects({0});
  // Without frames, play must leave the lamps, the timer and stop_play_bool unchanged and raise
  // one message; the tick that follows must show nothing either.
  const auto before = Shown();
  main().Button3Click();
  main().Timer1Timer();
  EXPECT_FALSE(main().Timer1->isActive());
  EXPECT_FALSE(main().p_canvas().stop_play_bool);
  EXPECT_EQ(Shown(), before);
  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("所选效果还没有帧"))) << prompts.AllMessages().toStdString();
}

TEST_F(EffectsTest, TickAfterTheFramesShrankStartsOver) {
  MakeEffects({5});
  // FirstClick puts the cursor at 0; play shows frame 0 and the two ticks show 1 and 2, which
  // leaves the cursor at 3.
  main().FirstClick();
  main().Button3Click();
  main().Timer1Timer();
  main().Timer1Timer();
  ExpectFrameShown(2);
  ASSERT_EQ(main().TotalFrames_d, 3);
  // Five frames minus this range leaves fewer than four, so cursor 3 is past the end at the next
  // tick; the tick starts over at frame 0 and the timer keeps running.
  main().Document().Effects[0]->DeleteRange(1, 4);  // no refresh, as a producer might leave it
  main().Timer1Timer();
  ExpectFrameShown(0);
  EXPECT_TRUE(main().Timer1->isActive());
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

TEST_F(EffectsTest, FirstAndLastButtonsShowTheEnds) {
  MakeEffects({4});
  // lastClick and Button6Click show the last frame, and FirstClick and Button5Click the first;
  // Button6Click also sets the cursor to 3, and Button5Click moves the strip column to 0.
  main().lastClick();
  ExpectFrameShown(3);
  main().FirstClick();
  ExpectFrameShown(0);
  main().Button6Click();
  ExpectFrameShown(3);
  EXPECT_EQ(main().TotalFrames_d, 3);
  main().Button5Click();
  ExpectFrameShown(0);
  EXPECT_EQ(main().StringGrid1->Col(), 0);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

TEST_F(EffectsTest, LoadingAFrameOutsideTheEffectIsReported) {
  MakeEffects({2});
  const auto before = Shown();
  // Index 2 equals the frame count, one past the last valid index 1; the message names the index
  // and the lamps keep their colours.
  main().LoadFrameColors(2, main().Document().Graphs);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("LoadFrameColors List index out of bounds (2)"));
  EXPECT_EQ(Shown(), before);
}

TEST_F(EffectsTest, CellDrawNumbersEveryColumnAfterFramesWereAdded) {
  MakeEffects({0});
  // The strip is disabled while the current effect has no frames.
  EXPECT_FALSE(main().StringGrid1->isEnabled());
  // k % 200 keeps the green byte within 0 to 199; each frame is 24 bytes, one full frame for the
  // six lamps.
  for (int k = 0; k < 1500; ++k) main().Document().Effects[0]->AppendFrame(KnownFrame(k % 200, 24));
  ASSERT_TRUE(main().CellDraw());
  EXPECT_EQ(main().StringGrid1->ColCount(), 1500);
  // Row 0 numbers the columns from 1, so column 1499 reads 1500; row 1 stays blank.
  EXPECT_EQ(main().StringGrid1->Cell(0, 0), QStringLiteral("1"));
  EXPECT_EQ(main().StringGrid1->Cell(1499, 0), QStringLiteral("1500"));
  EXPECT_EQ(main().StringGrid1->Cell(1499, 1), QString());
  EXPECT_TRUE(main().StringGrid1->isEnabled());
  EXPECT_EQ(main().TotalFrames, 1500);
  // After a refresh the cursor sits on the last frame, index 1499, and the scroll bar's maximum
  // matches it.
  EXPECT_EQ(main().TotalFrames_d, 1499);
  EXPECT_EQ(main().ScrollBar1->maximum(), 1499);
  EXPECT_EQ(main().StatusText(4), QStringLiteral("TotalFrames:1500"));

  // Selecting a far column scrolls the strip to it.
  main().ScrollBar1->setValue(1200);
  EXPECT_EQ(main().StringGrid1->Col(), 1200);
  // LeftCol ≤ 1200 < LeftCol + VisibleColCount means column 1200 is in the visible range.
  EXPECT_LE(main().StringGrid1->LeftCol(), 1200);
  EXPECT_GT(main().StringGrid1->LeftCol() + main().StringGrid1->VisibleColCount(), 1200);

  // Without a current effect the refresh fails quietly.
  main().Document().Effects.clear();
  // With the list cleared, hy_n 0 names no effect; CellDraw returns false and raises no message.
  EXPECT_FALSE(main().CellDraw());
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

TEST_F(EffectsTest, RowSelectionMovesBetweenTheStrips) {
  MakeEffects({3});
  // The first double click turns row selection on for StringGrid2 and off for StringGrid1, and
  // moves the strip to column 1, showing frame 1. The second turns it off again for StringGrid2
  // and sets that grid's row to 0.
  main().SpeedButton31DblClick();
  EXPECT_TRUE(main().StringGrid2->RowSelect());
  EXPECT_FALSE(main().StringGrid1->RowSelect());
  EXPECT_EQ(main().StringGrid1->Col(), 1);
  ExpectFrameShown(1);
  main().SpeedButton31DblClick();
  EXPECT_FALSE(main().StringGrid2->RowSelect());
  EXPECT_EQ(main().StringGrid2->Row(), 0);
}

}  // namespace
}  // namespace qv::test
