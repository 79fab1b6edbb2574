/*
 * Tests how the template-folder helpers build paths from the documents, common-documents and
 * application-data overrides, and when they create those folders. It also checks that the fixed
 * folder-name constants are relative, slash-terminated and distinct. The fixture gives each test a
 * fresh temporary folder. TearDown sets all three overrides back to empty strings after every
 * test.
 */
#include "host_sdk/core/template_folders.h"

#include <gtest/gtest.h>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"

namespace {

using qv::test::TempFolder;

class TemplateFoldersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetDocumentsPath(CString());
    SetCommonDocumentsPath(CString());
    SetApplicationDataPath(CString());
  }
  // Joins a relative path onto the temporary folder and converts it with FromPath.
  CString Folder(const char* sub) const { return FromPath(folder_ / sub); }
  TempFolder folder_;
};

TEST_F(TemplateFoldersTest, DocumentsFoldersAreMadeOnlyWhenAsked) {
  SetDocumentsPath(Folder("home/Documents"));
  // With FALSE the path comes back with a trailing slash, but nothing is created on disk.
  EXPECT_EQ(WAGetDocumentsPath(FALSE), Folder("home/Documents") + L"/") << "known even before it exists";
  EXPECT_FALSE(std::filesystem::exists(folder_ / "home"));
  // TRUE creates the whole chain, including the missing home parent.
  EXPECT_EQ(WAGetDocumentsPath(TRUE), Folder("home/Documents") + L"/");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "home/Documents"));

  // Without an override the common folder lives in the application-data folder.
  SetApplicationDataPath(Folder("appdata"));
  EXPECT_EQ(WAGetCommonDocumentsPath(FALSE), Folder("appdata") + L"/Public/Documents/");
  // The download base is the parent of the common documents folder. Asking with TRUE also creates
  // the documents folder below it.
  EXPECT_EQ(WAGetDownloadedTemplateBase(TRUE), Folder("appdata") + L"/Public/");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "appdata/Public/Documents"));

  // A folder that cannot be made is not known.
  TempFolder::Write(folder_ / "file", "x");
  // A path below a regular file cannot be created, so asking with TRUE gives an empty string.
  SetDocumentsPath(Folder("file") + L"/below");
  EXPECT_EQ(WAGetDocumentsPath(TRUE), L"");
}

TEST_F(TemplateFoldersTest, DownloadsGoToTheParentOfTheCommonDocuments) {
  struct Case {
    const char* name;
    const wchar_t* common;
    const wchar_t* base;
  };
  const Case cases[] = {
      {"slash", L"/srv/shared/Public/Documents/", L"/srv/shared/Public/"},
      {"no final separator", L"/srv/shared/Public/Documents", L"/srv/shared/Public/"},
      {"backslashes", L"C:\\Users\\Public\\Documents\\", L"C:\\Users\\Public\\"},
      {"right below the root", L"/Documents/", L""},
  };
  // Only the common override is set. The base drops the last path part whether or not a separator
  // ends it, and it keeps the separator style. It becomes empty when only the root would be left.
  for (const Case& c : cases) {
    SetCommonDocumentsPath(c.common);
    EXPECT_EQ(WAGetDownloadedTemplateBase(FALSE), c.base) << c.name;
  }
}

TEST(TemplateFolderNamesTest, VersionGroupsAreFixedTexts) {
  // The rooms store these as folder keys in the user's folder files: a changed
  // text would empty the user's folders of the version groups.
  struct Case {
    const wchar_t* suffix;
    const wchar_t* group;
  };
  const Case cases[] = {{L" v10", L"QNV Templates v10"}, {L" v9", L"QNV Templates v9"}, {L" v8", L"QNV Templates v8"}};
  for (const Case& c : cases) EXPECT_EQ(AppendVerNumberToGroupName(c.suffix), c.group) << CStringA(c.suffix).GetString();
}

TEST(TemplateFolderNamesTest, NamesAreRelativeFoldersOfTheirOwn) {
  const wchar_t* const names[] = {
      DEFAULT_PRESET_PINP_TEMPLATE_FOLDER, DEFAULT_PRESET_PARTICLE_TEMPLATE_FOLDER, DEFAULT_PRESET_TITLE_TEMPLATE_FOLDER,
      DEFAULT_CUSTOM_PINP_TEMPLATE,        DEFAULT_CUSTOM_PARTICLE_TEMPLATE,        DEFAULT_CUSTOM_STROKE_TEMPLATE,
      DEFAULT_CUSTOM_TITLE_TEMPLATE,       QNV9_CUSTOM_PINP_TEMPLATE,               QNV9_CUSTOM_PARTICLE_TEMPLATE,
      DEFAULT_DOWNLOADED_PINP1_TEMPLATE,   DEFAULT_DOWNLOADED_PINP2_TEMPLATE,       DEFAULT_DOWNLOADED_PINP3_TEMPLATE,
      DEFAULT_DOWNLOADED_PINP4_TEMPLATE,   DEFAULT_DOWNLOADED_PINP5_TEMPLATE,       DEFAULT_DOWNLOADED_TITLE_TEMPLATE,
  };
  // Each name must have no leading slash, must end with a slash so it joins as a folder, must
  // contain no .. step, and must differ from every earlier name in the list.
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const CString name(names[i]);
    EXPECT_NE(name[0], L'/') << CStringA(name).GetString();
    EXPECT_EQ(name[name.GetLength() - 1], L'/') << CStringA(name).GetString();
    EXPECT_EQ(name.Find(L".."), -1) << CStringA(name).GetString();
    // Two template kinds sharing a folder would read each other's templates.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(name, CString(names[j]));
  }
}

}  // namespace
