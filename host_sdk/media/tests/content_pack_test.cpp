/*
 * Tests how CContentPackHelper finds pack folders under ContentPacks in the program and
 * application-data folders, both redirected to a temporary folder per test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/content_pack.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;

// The program's folder and the application-data folder, both the test's.
class ContentPackTest : public testing::Test {
 protected:
  ContentPackTest() {
    // Both paths are set with a trailing separator, the same form the expected folders in these
    // tests use.
    SetModulePath(FromPath(program_) + kPathSeparator);
    SetApplicationDataPath(FromPath(user_) + kPathSeparator);
  }
  ~ContentPackTest() override {
    // Reset to empty so later tests do not use this test's folders.
    SetModulePath(CString());
    SetApplicationDataPath(CString());
  }
  static void MakeFolder(const fs::path& path) { fs::create_directories(path); }
  static CString Folder(const fs::path& path) { return FromPath(path) + kPathSeparator; }

  TempFolder temp_;
  const fs::path program_ = temp_ / "program";
  const fs::path user_ = temp_ / "user";
};

TEST_F(ContentPackTest, WithoutPacksThereIsNothing) {
  EXPECT_FALSE(CContentPackHelper::IsContentPackExist());
  EXPECT_TRUE(CContentPackHelper::GetContentPath(L"Background").IsEmpty());
  // A folder of packs holding only a file is still no pack.
  TempFolder::Write(program_ / "ContentPacks" / "readme.txt", "x");
  EXPECT_FALSE(CContentPackHelper::IsContentPackExist());
}

TEST_F(ContentPackTest, TheProgramsPacksComeFirstThenTheUsersInNaturalOrder) {
  // Pack2 is expected before Pack10, which plain text order would reverse.
  MakeFolder(program_ / "ContentPacks" / "Pack10" / "Background");
  MakeFolder(program_ / "ContentPacks" / "Pack2" / "Background");
  MakeFolder(program_ / "ContentPacks" / "Pack3" / "PiPObject");  // no backgrounds
  MakeFolder(user_ / "ContentPacks" / "Autumn" / "Background");
  // Winter's Background is a file, so Winter adds nothing; Pack3 lacks Background, so it is absent
  // from that list.
  TempFolder::Write(user_ / "ContentPacks" / "Winter" / "Background", "a file, not a folder");

  EXPECT_TRUE(CContentPackHelper::IsContentPackExist());
  CStringArray expected;
  expected.Add(Folder(program_ / "ContentPacks" / "Pack2" / "Background"));
  expected.Add(Folder(program_ / "ContentPacks" / "Pack10" / "Background"));
  expected.Add(Folder(user_ / "ContentPacks" / "Autumn" / "Background"));
  EXPECT_EQ(CContentPackHelper::GetContentPath(L"Background"), expected);

  // Pack3 is the only pack with a PiPObject folder.
  const CStringArray pip = CContentPackHelper::GetContentPath(L"PiPObject");
  ASSERT_EQ(pip.GetSize(), 1);
  EXPECT_EQ(pip[0], Folder(program_ / "ContentPacks" / "Pack3" / "PiPObject"));
  // The callers append a sub-folder straight away.
  EXPECT_TRUE(PathIsDirectory(pip[0] + L"."));
}

TEST_F(ContentPackTest, AKindNeverLeadsOutOfThePack) {
  MakeFolder(program_ / "ContentPacks" / "Pack" / "Background");
  // Secret exists, so a kind that escaped the pack would find a folder and the test would fail.
  MakeFolder(program_ / "Secret");
  // Empty and dot kinds, paths climbing out and separators of either kind must all give an empty
  // list.
  for (const wchar_t* kind : {L"", L".", L"..", L"../../Secret", L"Background/..", L"a\\b"}) {
    SCOPED_TRACE(testing::Message() << kind);
    EXPECT_TRUE(CContentPackHelper::GetContentPath(kind).IsEmpty());
  }
}

}  // namespace
