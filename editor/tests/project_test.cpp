/*
 * Tests saving and reopening a whole project: chains, controllers and their ports, effects with
 * frame bytes, and canvas settings. The fixture imports a two-by-four grid drawing and adds two
 * effects, one with two frames of known bytes and one empty. Save and Open queue their answers in
 * prompts before pressing the toolbar buttons. The tests check that a reopened project matches the
 * saved one down to its bytes. They also check that bad or hand-edited files are refused with a
 * message while the document on screen stays, and that unwired lamps are dropped on save.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <map>

#include "editor/import_dialog.h"
#include "layout_core/app_data_io.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"
#include "test_support/layout/dxf_writer.h"

namespace qv::test {
namespace {

// Binary read so saved bytes, including any byte order mark, compare exactly; a missing file gives
// an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProjectTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    project = folder.root() / "work" / "show.vq";
    std::filesystem::create_directories(project.parent_path());
    // The imported grid yields two chains of four lamps, one per controller, as the reopen test
    // checks.
    const std::string dxf = WriteGridDrawing(folder.root() / "grid.dxf", 2, 4, true);
    prompts.files.push_back(QString::fromStdString(dxf));
    Form4->f4_b1Click();
    Form4->edt1->setText(QString::fromStdString(project.string()));
    Form4->f4_b4Click();
    EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
    // Two effects: two frames of known colours, and an empty one.
    TFrameGraphManager& e = *main().Document().Effects[0];
    for (std::uint8_t k = 0; k < 2; ++k) {
      // Frame k is built with (k, k * 32, 32): 32 bytes, four per lamp for 8 lamps. Each lamp's
      // first byte is 10 * i + k and its fourth is 0xFF. For frame 0, lamp 1 gets 10, 0, 0, 0xFF,
      // which the lamp reads back as 0xFF00000A.
      auto frame = std::make_unique<TFrameGraphclass>(k, k * 32, 32);
      for (int i = 0; i < 8; ++i) {
        frame->FrameBuffer()[i * 4] = static_cast<std::uint8_t>(10 * i + k);
        frame->FrameBuffer()[i * 4 + 3] = 0xFF;
      }
      e.AppendFrame(std::move(frame));
    }
    // An effect with no frames, to check that an empty effect also survives the round trip.
    main().Document().Effects.push_back(std::make_unique<TFrameGraphManager>());
    prompts.messages.clear();
  }

  void Save() {
    prompts.yesNo.push_back(true);
    main().b_saveClick();
  }
  void Open(const std::filesystem::path& file) {
    // Queues the path for the open-file prompt that b_LoadClick asks.
    prompts.files.push_back(QString::fromStdString(file.string()));
    main().b_LoadClick();
  }

  std::filesystem::path project;
};

TEST_F(ProjectTest, SaveAndReopenGiveTheSameDocument) {
  Save();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].toStdString(), "Saved successfully: " + project.string());
  EXPECT_EQ(prompts.questions.at(0).toStdString(), "Prompt|" + project.string() + "Has the file been saved?");
  const std::string first = ReadAll(project);
  ASSERT_FALSE(first.empty());
  // The saved file must not start with a UTF-8 byte order mark.
  EXPECT_NE(first.substr(0, 3), "\xEF\xBB\xBF");
  const z_canvas_class before = main().p_canvas();

  Open(project);
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].toStdString(), "Loading successful.: " + project.string());
  TForm1& f = main();
  ASSERT_EQ(f.Document().Graphs.size(), 2u);
  EXPECT_EQ(f.Document().Graphs[1]->GC(), 2);
  EXPECT_EQ(f.Document().Graphs[1]->Nodes().size(), 4u);
  ASSERT_EQ(f.Document().Controllers.size(), 2u);
  // The controller lists 8 ports; port 1 points at chain 1 itself, and an unused port shows an
  // empty label with 0 lamps.
  EXPECT_EQ(f.Document().Controllers[1]->portlist.size(), 8u);
  EXPECT_EQ(f.Document().Controllers[1]->portlist[0], f.Document().Graphs[1].get());
  EXPECT_EQ(f.TreeView1->topLevelItem(1)->text(0), QStringLiteral("TRX-1[2]"));
  EXPECT_EQ(f.TreeView1->topLevelItem(1)->child(0)->text(0), QStringLiteral("P1: C2-P1 [4]"));
  EXPECT_EQ(f.TreeView1->topLevelItem(1)->child(1)->text(0), QStringLiteral("P2:  [0]"));
  ASSERT_EQ(f.Document().Effects.size(), 2u);
  EXPECT_EQ(f.Document().Effects[0]->Count(), 2);
  // Frame 1, lamp 1: 10 * 1 + 1 = 11.
  EXPECT_EQ(f.Document().Effects[0]->Frame(1).FrameBuffer()[4], 11);
  EXPECT_EQ(f.TreeView2->topLevelItemCount(), 2);
  EXPECT_EQ(f.Button2->text(), QStringLiteral("Effect[1]"));
  EXPECT_EQ(f.TotalFrames, 2);
  EXPECT_EQ(f.StatusText(4), QStringLiteral("TotalFrames:2"));
  // Frame 0 is on the lamps: lamp 1 of chain 0 took bytes 4..7.
  EXPECT_EQ(f.Document().Graphs[0]->Nodes()[1]->fcolor(), 0xFF00000Au);

  const z_canvas_class after = f.p_canvas();
  EXPECT_EQ(after.p_file, before.p_file);
  EXPECT_EQ(after.p_path, before.p_path);
  EXPECT_EQ(after.h, before.h);
  EXPECT_EQ(after.w, before.w);
  EXPECT_EQ(after.cir_size, before.cir_size);
  EXPECT_EQ(after.controller_type, before.controller_type);
  EXPECT_EQ(after.year, before.year);
  // hy_n is checked as 0 after load rather than compared with its value before.
  EXPECT_EQ(after.hy_n, 0);

  // Saving the reopened document writes the very same bytes.
  Save();
  EXPECT_EQ(ReadAll(project), first);
  // Only the project file may sit in its folder, so saving leaves no second file beside it.
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(project.parent_path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);
}

TEST_F(ProjectTest, ReopenedProjectLivesWhereItWasOpened) {
  Save();
  // Opening a copy makes the copy the project. p_path is its path without .vq, and a later save
  // must write only to the copy.
  const auto moved = folder.root() / "elsewhere" / "copy.vq";
  std::filesystem::create_directories(moved.parent_path());
  std::filesystem::copy_file(project, moved);
  const std::string original = ReadAll(project);
  Open(moved);
  const z_canvas_class c = main().p_canvas();
  EXPECT_EQ(c.p_file, moved.string());
  EXPECT_EQ(c.p_path, (folder.root() / "elsewhere" / "copy").string());
  // Adding a frame makes the next save differ from the original bytes.
  main().Document().Effects[1]->AppendFrame(std::make_unique<TFrameGraphclass>(0, 0, 32));
  Save();
  EXPECT_EQ(ReadAll(project), original);
  EXPECT_NE(ReadAll(moved), original);
}

TEST_F(ProjectTest, BadFilesLeaveTheDocumentAsItWas) {
  Save();
  const JsonValue good = ParseJsonText(ReadAll(project));
  auto write = [&](const std::string& name, const std::string& text) {
    const auto p = folder.root() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  };
  // An empty IndexMap triggers the "no effects" refusal; removing the Graphs key takes the chains
  // out of the file.
  JsonValue noEffects = good;
  noEffects["IndexMap"] = JsonValue::array();
  JsonValue noGraphs = good;
  noGraphs.erase("Graphs");
  struct Case {
    std::filesystem::path file;
    std::string message;  // empty: only the prefix is checked
  } cases[] = {
      {folder.root() / "missing.vq", "Failed to load.: 文件 " + (folder.root() / "missing.vq").string() + " 不存在。"},
      {write("garbage.vq", "{not json"),
       "Failed to load.: " + (folder.root() / "garbage.vq").string() + ": 无效的 JSON 数据"},
      {write("array.vq", "[1,2]"), ""},
      {write("noeffects.vq", WriteJson(noEffects)),
       "Failed to load.: " + (folder.root() / "noeffects.vq").string() + ": 项目中没有效果。"},
      {write("nographs.vq", WriteJson(noGraphs)), ""},
  };
  // The count of background points is recorded so each refusal can be shown to leave them
  // untouched.
  const std::size_t bgBefore = main().BgPoint()->size();
  for (const Case& k : cases) {
    prompts.messages.clear();
    Open(k.file);
    ASSERT_EQ(prompts.messages.size(), 1u) << k.file;
    // An empty expected message checks only the prefix, for faults whose wording is not pinned.
    if (k.message.empty()) {
      EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("Failed to load.: "))) << k.file;
    } else {
      EXPECT_EQ(prompts.messages[0].toStdString(), k.message);
    }
    EXPECT_EQ(main().Document().Graphs.size(), 2u) << k.file;
    EXPECT_EQ(main().Document().Controllers.size(), 2u) << k.file;
    EXPECT_EQ(main().Document().Effects.size(), 2u) << k.file;
    EXPECT_EQ(main().BgPoint()->size(), bgBefore) << k.file;
    EXPECT_EQ(main().p_canvas().p_file, project.string()) << k.file;
  }
  prompts.messages.clear();
  prompts.files.push_back(QString());  // the user cancels
  main().b_LoadClick();
  // Cancelling the open dialog shows no message at all.
  EXPECT_TRUE(prompts.messages.empty());
}

// A project broken by hand is refused with the file and the fault named,
// never opened as a success; the document on screen stays.
TEST_F(ProjectTest, HandBrokenProjectsAreRefusedNamingTheFile) {
  main().MenuItem20->trigger();  // English
  Save();
  // Each case spoils one field of a good file. Expected faults are in English because of the menu
  // switch above.
  const JsonValue good = ParseJsonText(ReadAll(project));
  const struct {
    const char* name;
    std::function<void(JsonValue&)> spoil;
    std::string fault;
  } cases[] = {
      {"port to a missing chain", [](JsonValue& j) { j["Contros"][1]["graphid0"] = 42; },
       "Controller 2, port 1: chain 42 is not in the file"},
      {"coordinate as text", [](JsonValue& j) { j["Graphs"][0]["Nodes"][1]["Y"] = "abc"; }, R"("Y" is no number)"},
      {"frame size of 10^9", [](JsonValue& j) { j["IndexMap"][0]["Frames"][1]["Size"] = 1000000000; },
       R"(Effect 1, frame 2: "Size" is 1000000000, its data holds 32 bytes)"},
      {"frame data not Base64", [](JsonValue& j) { j["IndexMap"][0]["Frames"][0]["FrameBuffer"] = "not base64!"; },
       R"(Frame "FrameBuffer" is not Base64)"},
      {"lamp radius beyond a single", [](JsonValue& j) { j["Graphs"][1]["Nodes"][0]["Radius"] = 1e39; },
       R"("Radius" is 1e+39, too large for a single-precision number)"},
  };
  // Among the cases, a Size of 10^9 contradicts the 32 bytes of frame data, and a radius of 1e39
  // exceeds the largest single-precision value, about 3.4e38.
  const auto broken = folder.root() / "broken.vq";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonValue doc = good;
    c.spoil(doc);
    // trunc overwrites the previous case's file rather than appending to it.
    std::ofstream(broken, std::ios::binary | std::ios::trunc) << WriteJson(doc);
    prompts.messages.clear();
    Open(broken);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The message names the file and then the fault, after the shared prefix.
    EXPECT_EQ(prompts.messages[0].toStdString(), "Failed to load.: " + broken.string() + ": " + c.fault);
    EXPECT_EQ(main().Document().Graphs.size(), 2u);
    EXPECT_EQ(main().Document().Effects.at(0)->Count(), 2);
    EXPECT_EQ(main().p_canvas().p_file, project.string());
  }
}

TEST_F(ProjectTest, LoadKeepsTheToolbarsDesignLockNotTheFiles) {
  // The lock is on when saving and off before opening; the toolbar's state must win over the
  // file's.
  main().lock->setChecked(true);
  main().lockClick();
  Save();
  main().lock->setChecked(false);
  main().lockClick();
  Open(project);
  EXPECT_FALSE(main().p_canvas().lock);
  // After a load the lock panel is hidden, the first page is shown, video and play are off, and
  // image output is on.
  EXPECT_TRUE(main().Panel5->isHidden());
  EXPECT_EQ(main().PageControl1->currentIndex(), 0);
  EXPECT_FALSE(main().b_video->isEnabled());
  EXPECT_FALSE(main().play->isEnabled());
  EXPECT_TRUE(main().b_outbmp->isEnabled());
}

TEST_F(ProjectTest, OldZeroZoomLoadsAsOne) {
  Save();
  JsonValue doc = ParseJsonText(ReadAll(project));
  // Zero stands for a zoom written by an older save; loading must turn it into 1.
  doc["Canvas"]["GlobalScale"] = 0;
  std::ofstream(project, std::ios::binary | std::ios::trunc) << WriteJson(doc);
  Open(project);
  EXPECT_EQ(main().p_canvas().GlobalScale, 1.0f);
}

TEST_F(ProjectTest, SaveNeedsAYesChainsAndAWritableFolder) {
  // Answering no to the confirmation writes nothing and shows no message.
  prompts.yesNo.push_back(false);
  main().b_saveClick();
  EXPECT_FALSE(std::filesystem::exists(project));
  EXPECT_TRUE(prompts.messages.empty());

  // A file stands where a folder of the path would be made.
  std::ofstream(folder.root() / "no") << "file";
  // The canvas is copied, given the blocked path, and set back through set_p_canvas.
  z_canvas_class c = main().p_canvas();
  c.p_file = (folder.root() / "no" / "such" / "dir" / "x.vq").string();
  main().set_p_canvas(c);
  Save();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("Save failed: "))) << prompts.messages[0].toStdString();

  prompts.messages.clear();
  // With no chains or controllers left, Save refuses with "No Graphs".
  main().Document().Graphs.clear();
  main().Document().Controllers.clear();
  Save();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("No Graphs"));
}

// The project file holds the chains of port labels. Lamps that no wire from
// a label reaches are not kept, a wired run whose label sits beside its start
// among them: its label stays, as a chain of no lamps. Lamps under a label
// of the wrong form, or naming a port the model lacks, are kept.
TEST_F(ProjectTest, SaveKeepsTheLampsOfLabelsAndDropsThoseNoWireReaches) {
  // Each run places its label text at (-20, labelY) and a wire from (-20, y) to (0, y), then lamps
  // of radius 5 every 20 units joined by lines. C2-P2's label sits at y 28 while its wire starts
  // at y 20, so no wire reaches its 2 lamps. Of the 6 lamps on no port, 3 lie on no wire (C2-P2's
  // 2 and the lone circle) and 3 sit under C1P1 or C1-P99.
  qv::testing::DxfWriter w;
  const struct {
    const char* label;
    double labelY;  // the wire starts at y
    double y;
    int lamps;
  } runs[] = {{"C1-P1", 0, 0, 3}, {"C2-P2", 28, 20, 2}, {"C1P1", 40, 40, 2}, {"C1-P99", 60, 60, 1}};
  for (const auto& r : runs) {
    w.Text(-20, r.labelY, r.label).Line(-20, r.y, 0, r.y);
    for (int i = 0; i < r.lamps; ++i) {
      w.Circle(20.0 * i, r.y, 5, 1);
      if (i + 1 < r.lamps) w.Line(20.0 * i, r.y, 20.0 * (i + 1), r.y);
    }
  }
  w.Circle(80, 80, 5, 1);  // no wire at all
  // English, so the warning text below can be matched.
  main().lg = "en";
  main().SetDocumentModified(false);
  const std::filesystem::path beside = folder.root() / "beside" / "beside.vq";
  prompts.files.push_back(QString::fromStdString(w.WriteTo(folder.root() / "beside.dxf").string()));
  Form4->f4_b1Click();
  Form4->edt1->setText(QString::fromStdString(beside.string()));
  Form4->f4_b4Click();
  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  // The words the README uses for what is dropped and what is kept.
  const std::string warning = prompts.messages[0].toStdString();
  EXPECT_NE(warning.find("6 lamps are on no port"), std::string::npos) << warning;
  EXPECT_NE(warning.find("3 on no wire from a port label"), std::string::npos) << warning;
  EXPECT_NE(warning.find("2 on \"C1P1\"; 1 on \"C1-P99\""), std::string::npos) << warning;
  const auto lampsByLabel = [&] {
    std::map<std::string, std::size_t> lamps;
    for (const auto& g : main().Document().Graphs) lamps[g->GTXT()] += g->Nodes().size();
    return lamps;
  };
  const std::map<std::string, std::size_t> imported = {{"C1-P1", 3}, {"C2-P2", 0}, {"C1P1", 2}, {"C1-P99", 1}};
  EXPECT_EQ(lampsByLabel(), imported);
  // The 3 unwired lamps stay in UnwiredLamps after import; the reopened file no longer holds them.
  EXPECT_EQ(main().Document().UnwiredLamps.size(), 3u);

  prompts.messages.clear();
  Save();
  Open(beside);
  // One message for the save and one for the load.
  ASSERT_EQ(prompts.messages.size(), 2u) << prompts.AllMessages().toStdString();
  EXPECT_EQ(lampsByLabel(), imported);
  EXPECT_TRUE(main().Document().UnwiredLamps.empty());
  QStringList ports;
  for (int c = 0; c < main().TreeView1->topLevelItemCount(); ++c) {
    for (int p = 0; p < main().TreeView1->topLevelItem(c)->childCount(); ++p) {
      ports << main().TreeView1->topLevelItem(c)->child(p)->text(0);
    }
  }
  // The C2-P2 chain survives as port P2 with no lamps.
  EXPECT_TRUE(ports.contains(QStringLiteral("P2: C2-P2 [0]"))) << ports.join(QStringLiteral(", ")).toStdString();
}

// Loading the saved project through openmatrix keeps its chains and controllers but leaves it
// without a file name. A missing file fails with the usual prefix.
TEST_F(ProjectTest, TemplateLoadReplacesTheDocumentQuietly) {
  Save();
  main().openmatrix(project.string());
  EXPECT_TRUE(prompts.messages.size() == 1u) << prompts.AllMessages().toStdString();
  EXPECT_EQ(main().Document().Graphs.size(), 2u);
  EXPECT_EQ(main().Document().Controllers.size(), 2u);
  // A project made from a template is a new one: no name of its own yet.
  EXPECT_EQ(main().p_canvas().p_file, "");
  prompts.messages.clear();
  main().openmatrix((folder.root() / "none.vq").string());
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("Failed to load.: ")));
}

}  // namespace
}  // namespace qv::test
