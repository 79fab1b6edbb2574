/*
 * Tests how the main window, TForm1, reads its start-up settings from the program folder. Each
 * test builds a private ProgramFolder, writes or removes files under its system folder, and
 * installs ScriptedPrompts before constructing the form, so any message raised during construction
 * is recorded instead of shown. The parameterised suite sends one profile number and language per
 * case through an INI text that holds all four branding section sets. The plain tests cover a
 * missing configuration, separate program and current folders, missing glyph and cursor files, a
 * missing system folder, the empty starting document, the section table per profile and the order
 * in which the forms are created.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <QToolButton>

#include "editor/main_window.h"
#include "editor/core/startup_config.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

std::string Profiles() {
  std::string s;
  const char* glyph[] = {"ICO", "ICO1", "ICO2", "ICO3"};
  const char* ver[] = {"Ver", "Ver1", "Ver2", "Ver3"};
  const char* path[] = {"zpath1", "zpath2", "zpath3", "zpath4"};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    s += "[" + std::string(glyph[i]) + "]\nico=home" + n + ".bmp\n";
    s += "[" + std::string(ver[i]) + "]\nVersionURL=https://u" + n + ".example/v.json\n";
    s += "[" + std::string(path[i]) + "]\npath=out" + n + "\n";
  }
  return s;
}

// One parameter row: the INI text, followed by each value TForm1 should end up with. The name
// becomes the test's suffix.
struct ConfigCase {
  const char* name;
  std::string ini;
  std::int32_t user_id;
  std::string lg;
  QString caption;
  std::string versionUrl;
  std::string zPath;
  const char* glyph;  // file name the home button shows
  // Expected checked states of MenuItem19 and MenuItem20, in that order.
  bool cnMark;
  bool enMark;
};

class StartupConfigTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(StartupConfigTest, ReadsProfileLanguageAndCaption) {
  const ConfigCase& c = GetParam();
  // The prompts object must exist before the form is built, so that messages from the constructor
  // land in its list.
  ProgramFolder folder;
  folder.Write("system/config.ini", c.ini);
  ScriptedPrompts prompts;
  TForm1 form(folder.Folders());
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_EQ(form.user_id, c.user_id);
  EXPECT_EQ(form.lg, c.lg);
  EXPECT_EQ(form.windowTitle(), c.caption);
  EXPECT_EQ(form.VersionURL, c.versionUrl);
  EXPECT_EQ(form.z_path, c.zPath);
  // Only the ending is compared, because HomeGlyphPath is a full path under the current folder's
  // system/cur.
  EXPECT_TRUE(form.HomeGlyphPath.endsWith(QString::fromLatin1(c.glyph))) << form.HomeGlyphPath.toStdString();
  EXPECT_EQ(form.MenuItem19->isChecked(), c.cnMark);
  EXPECT_EQ(form.MenuItem20->isChecked(), c.enMark);
}

// Read against the cases: with no [User] section the id falls to 1, and with no Tit key the
// caption reads "cn". Ids 0 and 5 have no section set, so the URL and path stay empty and the
// glyph stays VQTN.bmp. lang=bg still picks the id's sections but checks neither menu item.
INSTANTIATE_TEST_SUITE_P(
    Profiles, StartupConfigTest,
    ::testing::Values(
        ConfigCase{"Profile1", "[User]\nuses=1\n[language]\nlang=cn\n[Title]\nTit=Lights\n" + Profiles(), 1, "cn",
                   "Lights", "https://u1.example/v.json", "out1", "home1.bmp", true, false},
        ConfigCase{"Profile3English", "[User]\nuses=3\n[language]\nlang=en\n[Title]\nTit=T\n" + Profiles(), 3, "en",
                   "T", "https://u3.example/v.json", "out3", "home3.bmp", false, true},
        ConfigCase{"NoTitleNoUser", "[language]\nlang=cn\n" + Profiles(), 1, "cn", "cn", "https://u1.example/v.json",
                   "out1", "home1.bmp", true, false},
        ConfigCase{"Profile5ReadsNoSection", "[User]\nuses=5\n" + Profiles(), 5, "cn", "cn", "", "", "VQTN.bmp",
                   true, false},
        ConfigCase{"Profile0ReadsNoSection", "[User]\nuses=0\n" + Profiles(), 0, "cn", "cn", "", "", "VQTN.bmp",
                   true, false},
        ConfigCase{"UnknownLanguageMarksNothing", "[User]\nuses=2\n[language]\nlang=bg\n" + Profiles(), 2, "bg",
                   "cn", "https://u2.example/v.json", "out2", "home2.bmp", false, false},
        // Missing keys read "cn"; no glyph file of that name, so the built-in one stays.
        ConfigCase{"ProfileKeysMissing", "[User]\nuses=4\n", 4, "cn", "cn", "cn", "cn", "VQTN.bmp", true, false}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

// Unlike a config that merely lacks [User], a missing file leaves user_id at 0. Exactly one error
// names the full path.
TEST(StartupTest, MissingConfigurationShowsOneErrorAndUsesNothing) {
  ProgramFolder folder;
  std::filesystem::remove(folder.system() / "config.ini");
  ScriptedPrompts prompts;
  TForm1 form(folder.Folders());
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].toStdString(),
            "Error: File not found: " + (folder.system() / "config.ini").string());
  EXPECT_EQ(form.user_id, 0);
  EXPECT_EQ(form.lg, "cn");
  EXPECT_TRUE(form.windowTitle().isEmpty());
  EXPECT_TRUE(form.VersionURL.empty());
  EXPECT_TRUE(form.z_path.empty());
}

// The program and current folders differ here. Filename shows that config.ini comes from the
// program folder, while the glyph and cursor paths are built under the current folder. Removing
// the program folder's cur shows the glyph is not looked up there. uses=2 selects [ICO1].
TEST(StartupTest, ConfigComesFromProgramFolderGlyphsAndCursorFromCurrentFolder) {
  ProgramFolder program;
  ProgramFolder current;
  program.Write("system/config.ini", "[User]\nuses=2\n[ICO1]\nico=home2.bmp\n");
  std::filesystem::remove_all(program.system() / "cur");
  ScriptedPrompts prompts;
  TForm1 form(AppFolders{program.root(), current.root()});
  EXPECT_EQ(form.user_id, 2);
  EXPECT_EQ(form.HomeGlyphPath.toStdString(), (current.system() / "cur" / "home2.bmp").string());
  EXPECT_EQ(form.PanelCursorPath.toStdString(), (current.system() / "cur" / "12.cur").string());
  EXPECT_EQ(form.Filename, (program.system() / "config.ini").string());
}

// With the built-in VQTN.bmp and 12.cur gone and the configured glyph absent, both paths stay
// empty, no message is shown and the renderer is still made.
TEST(StartupTest, MissingGlyphsAndCursorKeepWhatWasThereAndStartUpGoesOn) {
  ProgramFolder folder;
  std::filesystem::remove(folder.system() / "cur" / "VQTN.bmp");
  std::filesystem::remove(folder.system() / "cur" / "12.cur");
  folder.Write("system/config.ini", "[User]\nuses=1\n[ICO]\nico=nothere.bmp\n");
  ScriptedPrompts prompts;
  TForm1 form(folder.Folders());
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_TRUE(form.HomeGlyphPath.isEmpty());
  EXPECT_TRUE(form.PanelCursorPath.isEmpty());
  EXPECT_NE(form.Renderer, nullptr);
}

// Only the first message is pinned; the assertion allows further messages to follow.
TEST(StartupTest, MissingSystemFolderIsReportedAndStartUpGoesOn) {
  ProgramFolder folder;
  std::filesystem::remove_all(folder.system());
  ScriptedPrompts prompts;
  TForm1 form(folder.Folders());
  ASSERT_GE(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].toStdString(), "DLL 目录不存在: " + folder.system().string());
}

// A fresh form has no graphs, controllers or effects, an identity canvas transform, both timers
// stopped, and status panel 5 reading WS2811.
TEST(StartupTest, DocumentStartsEmpty) {
  ProgramFolder folder;
  ScriptedPrompts prompts;
  TForm1 form(folder.Folders());
  EXPECT_TRUE(form.Document().Graphs.empty());
  EXPECT_TRUE(form.Document().Controllers.empty());
  EXPECT_TRUE(form.Document().Effects.empty());
  EXPECT_EQ(form.TotalFrames, 0);
  const z_canvas_class c = form.p_canvas();
  EXPECT_EQ(c.GlobalScale, 1.0f);
  EXPECT_EQ(c.GlobalOffsetX, 0.0f);
  EXPECT_EQ(c.GlobalOffsetY, 0.0f);
  EXPECT_FALSE(form.FScaleTimer->isActive());
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_FALSE(form.delcir->isEnabled());
  EXPECT_TRUE(form.b_outbmp->isEnabled());
  EXPECT_EQ(form.StatusText(5), QStringLiteral("WS2811"));
}

// Id k reads row k-1. The first row's glyph, update and home-key sections have no suffix, while
// the path section always carries k; for example, id 3 gives ICO2, Ver2, zpath3 and lg2. Ids
// outside 1 to 4 give nullptr.
TEST(StartupTest, BrandingSectionsByProfile) {
  const char* expected[][4] = {
      {"ICO", "Ver", "zpath1", "lg"}, {"ICO1", "Ver1", "zpath2", "lg1"},
      {"ICO2", "Ver2", "zpath3", "lg2"}, {"ICO3", "Ver3", "zpath4", "lg3"}};
  for (int id = 1; id <= 4; ++id) {
    const BrandingSections* s = BrandingSectionsFor(id);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->glyph, expected[id - 1][0]);
    EXPECT_STREQ(s->update, expected[id - 1][1]);
    EXPECT_STREQ(s->path, expected[id - 1][2]);
    EXPECT_STREQ(s->homeKey, expected[id - 1][3]);
  }
  EXPECT_EQ(BrandingSectionsFor(0), nullptr);
  EXPECT_EQ(BrandingSectionsFor(5), nullptr);
}

// Start builds the whole FormSet. The global Form1 must point at the same object the fixture
// reaches through main().
TEST_F(EditorTest, FormsAreCreatedInProgramOrderWithTheMainWindowFirst) {
  Start();
  const std::vector<std::string> order(FForms->CreationOrder().begin(), FForms->CreationOrder().end());
  EXPECT_EQ(order, (std::vector<std::string>{"TForm1", "TForm4", "Tffplayer_control", "TForm10", "TUpdateForm",
                                             "TForm5", "TForm6", "TForm8", "TForm9", "TForm2", "TForm3", "TForm11",
                                             "TForm13"}));
  EXPECT_EQ(Form1, &main());
  EXPECT_NE(Form4, nullptr);
  EXPECT_NE(Form13, nullptr);
}

}  // namespace
}  // namespace qv::test
