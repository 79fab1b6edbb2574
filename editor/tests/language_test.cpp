/*
 * Tests the editor's language switching. Each fixture test starts the main window with one effect
 * holding three frames, then drives langselec, the two language menu items and the frame dialogs.
 * It checks the captions shown, the configuration written to disk and the prompts recorded by the
 * fixture. A last test without the fixture loads the shipped language files and requires text for
 * every caption section in both language codes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/copy_frames_dialog.h"
#include "editor/delete_frames_dialog.h"
#include "editor/double_frames_dialog.h"
#include "editor/paste_frames_dialog.h"
#include "layout_core/frame_store.h"
#include "layout_core/ini_file_manager.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// Reads the file as raw bytes with no newline translation, so the byte-order check compares the
// exact first bytes; an unopened file gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LanguageTest : public EditorTest {
 protected:
  // Replaces any effects with a single manager holding frames built from indices 0 to 2, then
  // redraws, so the copy, delete and double dialogs have frames to work on when they open.
  void SetUp() override {
    Start();
    main().Document().Effects.clear();
    auto e = std::make_unique<TFrameGraphManager>();
    for (int i = 0; i < 3; ++i) e->AppendFrame(std::make_unique<TFrameGraphclass>(i, 0, 4));
    main().Document().Effects.push_back(std::move(e));
    main().CellDraw();
  }

  // Resolves to the configuration in the fixture's own system folder, the file MenuItem20Click
  // rewrites, never the shipped copy.
  std::filesystem::path Config() const { return folder.system() / "config.ini"; }
};

TEST_F(LanguageTest, MenuSwitchesTheCaptionsAndStoresTheChoice) {
  // With the fixture's starting state this applies the Chinese captions first, so every English
  // caption checked below proves that a switch happened.
  main().langselec("lg");
  EXPECT_EQ(main().b_save->text(), QStringLiteral("保存"));
  EXPECT_EQ(main().b_cj_add->text(), QStringLiteral("增加"));
  EXPECT_EQ(main().TabControl1->tabText(0), QStringLiteral("工具"));

  // A successful switch stores the choice and records exactly one success prompt; a second prompt
  // would mean the language file failed to load.
  main().MenuItem20Click();
  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  EXPECT_EQ(prompts.messages[0], QStringLiteral("Configuration saved successfully"));
  EXPECT_EQ(main().lg, "en");
  EXPECT_TRUE(main().MenuItem20->isChecked());
  EXPECT_FALSE(main().MenuItem19->isChecked());
  EXPECT_EQ(main().b_save->text(), QStringLiteral("Save"));
  EXPECT_EQ(main().play->text(), QStringLiteral("Play"));
  EXPECT_EQ(main().b_cj_del->text(), QStringLiteral("Delete"));
  EXPECT_EQ(main().TabControl1->tabText(0), QStringLiteral("Tools"));
  {
    // Reloads from disk rather than trusting the window, so the check sees what was actually
    // written.
    TIniFileManager ini;
    ASSERT_TRUE(ini.LoadFromFile(Config().string()));
    EXPECT_EQ(ini.ReadString("language", "lang", ""), "en");
    // The rest of the configuration and its encoding survive.
    EXPECT_EQ(ini.ReadString("Ver", "VersionURL", ""), "https://update.quorvel.example/p1/version.json");
    // The UTF-8 byte-order mark must still open the rewritten file.
    EXPECT_EQ(ReadAll(Config()).substr(0, 3), "\xEF\xBB\xBF");
  }

  // Dialogs take the new language at their next show.
  main().copy2Click();
  EXPECT_EQ(Form5->f5_copy->text(), QStringLiteral("Copy"));
  EXPECT_EQ(Form5->f5_star->text(), QStringLiteral("Start"));
  Form5->hide();

  main().MenuItem19Click();
  EXPECT_EQ(main().lg, "cn");
  EXPECT_TRUE(main().MenuItem19->isChecked());
  EXPECT_EQ(main().b_save->text(), QStringLiteral("保存"));
  main().delcirClick();
  EXPECT_EQ(Form8->f8_del->text(), QStringLiteral("删除"));
  main().doubleClick();
  EXPECT_EQ(Form9->f9_raise->text(), QStringLiteral("加倍"));
}

TEST_F(LanguageTest, MissingKeysFallBackToTheBuiltInTexts) {
  // Sections are found whatever their case; a missing key gives the
  // window's own default, and the dialogs' default is "cn".
  folder.Write("system/Languages/en.ini",
               "[B_SAVE]\r\nother=x\r\n[PLAY]\r\nlg=Go\r\n[home]\r\nlg=Home\r\n[f5_copy]\r\nlg=Take\r\n");
  main().lg = "en";
  main().user_id = 1;
  main().langselec("lg");
  // The B_SAVE section exists but has no lg key, so the window's built-in upper-case text is used.
  EXPECT_EQ(main().b_save->text(), QStringLiteral("SAVE"));
  EXPECT_EQ(main().play->text(), QStringLiteral("Go"));
  EXPECT_EQ(main().home->text(), QStringLiteral("Home"));
  // No first section exists at all, giving the same built-in fallback.
  EXPECT_EQ(main().First->text(), QStringLiteral("FIRST"));
  EXPECT_EQ(main().layer->text(), QStringLiteral("LAYER"));
  EXPECT_EQ(main().b_cj_add->text(), QStringLiteral("ADD"));
  EXPECT_EQ(main().double_->text(), QStringLiteral("double"));

  // Profile 3 reads lg2 and shows one blank without it.
  main().user_id = 3;
  main().langselec("lg");
  EXPECT_EQ(main().home->text(), QStringLiteral(" "));
  // Another profile leaves the home caption alone.
  main().home->setText(QStringLiteral("kept"));
  // Profile 7 falls outside the cases the test covers for home, so the caption set just before
  // must stay untouched.
  main().user_id = 7;
  main().langselec("lg");
  EXPECT_EQ(main().home->text(), QStringLiteral("kept"));

  main().copy2Click();
  EXPECT_EQ(Form5->f5_copy->text(), QStringLiteral("Take"));
  // f5_cancel is absent, so the dialog's default "cn" is shown, not an upper-case name.
  EXPECT_EQ(Form5->f5_cancel->text(), QStringLiteral("cn"));
  Form5->hide();

  // The older file of the double dialog is keyed by the language code.
  folder.Write("system/lang.ini", "[F9_RAISE]\r\nen=More\r\n");
  main().doubleClick();
  EXPECT_EQ(Form9->f9_raise->text(), QStringLiteral("More"));
  EXPECT_EQ(Form9->f9_star->text(), QStringLiteral("cn"));
  Form9->hide();
  // Without it every caption reads the default, with no complaint.
  std::filesystem::remove(folder.system() / "lang.ini");
  main().doubleClick();
  EXPECT_EQ(Form9->f9_raise->text(), QStringLiteral("cn"));
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

TEST_F(LanguageTest, MissingLanguageFileKeepsTheCaptions) {
  // Only the English file is removed, so the configuration save still succeeds before the load
  // fails.
  const std::filesystem::path en = folder.system() / "Languages" / "en.ini";
  std::filesystem::remove(en);
  main().langselec("lg");
  main().MenuItem20Click();
  // The order is fixed: the success prompt comes first and the not-found error second, and the old
  // captions remain.
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("Configuration saved successfully"));
  EXPECT_EQ(prompts.messages[1].toStdString(), "Error: File not found: " + en.string());
  EXPECT_EQ(main().b_save->text(), QStringLiteral("保存"));

  // The copy dialog reports it too and keeps its captions.
  main().copy2Click();
  ASSERT_EQ(prompts.messages.size(), 3u);
  EXPECT_EQ(prompts.messages[2].toStdString(), "Error: File not found: " + en.string());
  EXPECT_EQ(Form5->f5_copy->text(), QStringLiteral("Copy"));

  // A code without a file at all.
  main().lg = "bg";
  main().langselec("lg");
  EXPECT_EQ(prompts.messages.back(), QStringLiteral("Error: File not found: "));
}

TEST_F(LanguageTest, ConfigurationThatDoesNotLoadIsNotReplaced) {
  // With the configuration gone the save reports not found and must not create a new file, yet the
  // captions still switch.
  std::filesystem::remove(Config());
  main().MenuItem20Click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].toStdString(), "Error: File not found: " + Config().string());
  EXPECT_FALSE(std::filesystem::exists(Config()));
  // The running program switches all the same.
  EXPECT_EQ(main().b_save->text(), QStringLiteral("Save"));
}

TEST_F(LanguageTest, LanguageButtonOpensTheMenu) {
  // The language button only pops up the menu; the test hides it again so no popup stays open.
  main().b_languageClick();
  EXPECT_TRUE(main().PopupMenu1->isVisible());
  main().PopupMenu1->hide();
}

// Every caption the program reads has a text in both languages.
TEST(LanguageFiles, HoldEveryCaptionInBothLanguages) {
  // These sections are read with the key lg.
  const std::vector<const char*> lgSections = {
      "b_Load", "i_dxf", "b_save", "lock", "lockdown", "copy2", "pate2", "double", "delcir", "b_video",
      "b_screenshot", "Animatio", "b_word", "stop", "play", "first", "last", "b_outbmp", "b_outsd", "b_language",
      "layer", "b_cj_add", "b_cj_del", "f4_grp2", "f4_lbl1", "f4_lbl5", "f4_lbl7", "f4_b1", "f4_b2", "f4_b3",
      "f4_b4", "f4_grp3", "f5_star", "f5_end", "f5_cancel", "f5_copy", "f8_star", "f8_end", "f8_cancel", "f8_del",
      "f11_g1", "f11_l1", "f11_open", "f11_save", "f11_del", "f11_clear", "f11_TabSheet1", "f11_TabSheet2",
      "f11_TabSheet3", "f11_g2", "f11_g3", "f11_g4", "f11_l2", "f11_l3", "f11_l4", "f11_l5", "f11_close",
      "ffplayer_b1", "ffplayer_b2", "ffplayer_b4", "ffplayer_b5", "ffplayer_b6"};
  // These sections are read with the language code itself as the key.
  const std::vector<const char*> codeSections = {
      "F13_StaticText1", "F13_StaticText2", "F13_StaticText3", "F13_StaticText4", "F13_StaticText5",
      "F13_StaticText6", "F13_StaticText7", "F13_StaticText8", "f13_b1", "f13_b2", "f13_b3", "f13_b4"};
  // These sections live in the older lang.ini and are also keyed by the code.
  const std::vector<const char*> oldSections = {"f9_star", "f9_end", "f9_cancel", "f9_raise",
                                                "f6_Button1", "f6_Button2"};
  // Points at the shipped files, not the fixture folder, so this test checks what is actually
  // delivered.
  const std::filesystem::path system = QV_SYSTEM_DIR;
  TIniFileManager old;
  ASSERT_TRUE(old.LoadFromFile((system / "lang.ini").string())) << old.LastError();
  // code is a std::string so it can be joined with ".ini" and used as an INI key.
  for (const std::string code : {"cn", "en"}) {
    SCOPED_TRACE(code);
    TIniFileManager ini;
    ASSERT_TRUE(ini.LoadFromFile((system / "Languages" / (code + ".ini")).string())) << ini.LastError();
    for (const char* s : lgSections) EXPECT_NE(ini.ReadString(s, "lg", ""), "") << s;
    for (const char* s : codeSections) EXPECT_NE(ini.ReadString(s, code, ""), "") << s;
    // home needs all four variants, because langselec reads different keys by profile, lg2 for
    // profile 3 for example.
    for (const char* key : {"lg", "lg1", "lg2", "lg3"}) EXPECT_NE(ini.ReadString("home", key, ""), "") << key;
    for (const char* s : oldSections) EXPECT_NE(old.ReadString(s, code, ""), "") << s;
  }
}

}  // namespace
}  // namespace qv::test
