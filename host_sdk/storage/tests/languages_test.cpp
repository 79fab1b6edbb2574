/*
 * Tests the language lookup, where the language setting in CDefaultSetting picks a folder under
 * system/mui of the module path. A language is used only when its folder holds a resources.xml
 * file, with ENU as the fallback and no language at all when ENU is missing too. The fixture
 * points the module path at a temporary folder and installs its own defaults, and TearDown clears
 * both so later tests see neither.
 */
#include "host_sdk/storage/languages.h"

#include <gtest/gtest.h>

#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/storage/settings.h"

namespace {

using qv::test::TempFolder;

class LanguagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetModulePath(FromPath(folder_.path()));
    SetDefaultSetting(&defaults_);
  }
  void TearDown() override {
    SetModulePath(CString());
    SetDefaultSetting(nullptr);
  }
  void Install(const char* code) {
    // A language counts as installed once system/mui/<code>/resources.xml exists as a file, as the
    // test on folders without it checks.
    TempFolder::Write(folder_ / "system/mui" / code / "resources.xml", "<MUI_RESOURCES/>");
  }
  CString ResourceFile(const char* code) const {
    return FromPath(folder_.path()) + L"/system/mui/" + CString(code) + L"/resources.xml";
  }

  TempFolder folder_;
  CDefaultSetting defaults_;
};

TEST_F(LanguagesTest, CurrentLanguageIsTheHostsWhenInstalledElseEnglish) {
  struct Case {
    const char* name;
    std::vector<const char*> installed;
    const wchar_t* setting;
    const char* expected;  // empty: no language
  };
  const Case cases[] = {
      {"host's language", {"ENU", "DEU"}, L"DEU", "DEU"},
      {"letter case of the setting", {"ENU", "DEU"}, L"deu", "DEU"},
      {"not installed", {"ENU"}, L"FRA", "ENU"},
      {"code that climbs out of the folder", {"ENU"}, L"../evil", "ENU"},
      {"empty setting", {"ENU"}, L"", "ENU"},
      {"nothing installed", {}, L"ENU", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Places a resources.xml at system/evil, so the setting ../evil would find a file if it could
    // climb out of system/mui; that case still expects ENU.
    TempFolder::Write(folder_ / "system/evil/resources.xml", "<MUI_RESOURCES/>");
    for (const char* code : c.installed) Install(code);
    defaults_.language = c.setting;

    const CString expected(c.expected);
    wchar_t code[260];
    if (expected.IsEmpty()) {
      EXPECT_EQ(GetMUICurRCPath(), L"");
      // With no language found, the code call returns -1 and leaves the buffer holding an empty
      // string.
      EXPECT_EQ(GetMUICurLangCode(code, 260), -1);
      EXPECT_EQ(code[0], 0);
      EXPECT_EQ(GetMUITitleTemplateName(), L"TitleTemplate.xml");
      EXPECT_EQ(GetMUIPiPObjTemplateName(), L"objectTemplate.xml");
    } else {
      EXPECT_EQ(GetMUICurRCPath(), ResourceFile(c.expected));
      EXPECT_EQ(GetMUICurLangCode(code, 260), expected.GetLength());
      EXPECT_EQ(CString(code), expected);
      EXPECT_EQ(GetMUITitleTemplateName(), L"TitleTemplate_" + expected + L".xml");
      EXPECT_EQ(GetMUIPiPObjTemplateName(), L"objectTemplate_" + expected + L".xml");
    }
    // Removes every installed language so each case starts from an empty system folder.
    std::filesystem::remove_all(folder_ / "system");
  }
}

TEST_F(LanguagesTest, AFolderWithoutItsResourceFileIsNotInstalled) {
  Install("ENU");
  std::filesystem::create_directories(folder_ / "system/mui/DEU/resources.xml");  // a folder, not the file
  std::filesystem::create_directories(folder_ / "system/mui/ITA");
  for (const wchar_t* setting : {L"DEU", L"ITA"}) {
    defaults_.language = setting;
    EXPECT_EQ(GetMUICurRCPath(), ResourceFile("ENU")) << CStringA(setting).GetString();
  }
}

TEST_F(LanguagesTest, LanguageCodeMustFitWithItsTerminator) {
  Install("ENU");
  wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
  // A size of 3 has no room for ENU plus its terminator, so the call fails with -1 and still
  // writes an empty string. A size of 4 fits and returns the length 3.
  EXPECT_EQ(GetMUICurLangCode(buffer, 3), -1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(GetMUICurLangCode(buffer, 4), 3);
  EXPECT_EQ(CString(buffer), L"ENU");
  EXPECT_EQ(GetMUICurLangCode(nullptr, 260), -1);
  EXPECT_EQ(GetMUICurLangCode(buffer, 0), -1);
}

TEST_F(LanguagesTest, TheRuntimeFolderShipsEnglish) {
  // Uses the real runtime folder from QV_SYSTEM_DIR instead of the temporary one, so this passes
  // only where English is installed there.
  SetModulePath(CString(QV_SYSTEM_DIR) + L"/..");
  const CString path = GetMUICurRCPath();
  ASSERT_FALSE(path.IsEmpty());
  EXPECT_NE(path.Find(L"system/mui/ENU/resources.xml"), -1) << CStringA(path).GetString();
}

}  // namespace
