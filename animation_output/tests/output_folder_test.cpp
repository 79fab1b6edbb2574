/*
 * Checks the output-folder rules: CheckOutputFolderName trims a name and accepts it or throws
 * OutputFolderError, and ResolveOutputFolder joins a chosen parent with that name. It refuses a
 * cancelled choice, a name that climbs out, the home folder or a folder above it, and a directory
 * link. RecreateFolder leaves an empty folder behind. Each test builds its own tree inside a
 * TempFolder, which is removed afterwards.
 */
#include "animation_output/output_folder.h"

#include <gtest/gtest.h>

#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(OutputFolder, NameMustBeOnePlainComponent) {
  struct Case {
    const char* name;
    const char* result;  // null: rejected
  } cases[] = {{"cn", "cn"},   {"  cn ", "cn"}, {"", nullptr},         {"   ", nullptr},
               {".", nullptr}, {"..", nullptr}, {"a/b", nullptr},      {"a\\b", nullptr},
               {"/", nullptr}, {"c:", nullptr}, {"out put", "out put"}};
  // Blanks around the name are trimmed, so "  cn " yields "cn", while an inner blank as in "out
  // put" is kept; separators, dot names and a drive-like "c:" all throw.
  for (const auto& c : cases) {
    if (c.result != nullptr)
      EXPECT_EQ(CheckOutputFolderName(c.name), c.result) << "'" << c.name << "'";
    else
      EXPECT_THROW(CheckOutputFolderName(c.name), OutputFolderError) << "'" << c.name << "'";
  }
}

TEST(OutputFolder, ResolvedFolderStaysInsideTheChosenOne) {
  test::TempFolder tmp;
  const fs::path chosen = tmp.path() / "chosen";
  fs::create_directories(chosen);
  const fs::path home = tmp.path() / "home" / "user";
  fs::create_directories(home);

  EXPECT_EQ(ResolveOutputFolder(chosen, "cn", home), chosen / "cn");
  EXPECT_EQ(ResolveOutputFolder(chosen, " cn ", home), chosen / "cn");
  EXPECT_THROW(ResolveOutputFolder({}, "cn", home), OutputFolderError);  // the choice was cancelled
  EXPECT_THROW(ResolveOutputFolder(chosen, "..", home), OutputFolderError);

  // The home folder and the folders that hold it are never the output folder.
  EXPECT_THROW(ResolveOutputFolder(tmp.path() / "home", "user", home), OutputFolderError);
  EXPECT_THROW(ResolveOutputFolder(tmp.path(), "home", home), OutputFolderError);
  // A folder inside home is accepted: only home itself and the folders above it are refused.
  EXPECT_NO_THROW(ResolveOutputFolder(home, "cn", home));

  // A link named like the output folder would send the writing elsewhere.
  fs::create_directory_symlink(tmp.path() / "home", chosen / "linked");
  EXPECT_THROW(ResolveOutputFolder(chosen, "linked", home), OutputFolderError);
}

TEST(OutputFolder, RecreateDeletesContentsButNotLinkTargets) {
  test::TempFolder tmp;
  const fs::path target = tmp.path() / "target";
  fs::create_directories(target);
  test::WriteAll(target / "keep.txt", "keep");
  const fs::path folder = tmp.path() / "out";
  fs::create_directories(folder / "sub");
  test::WriteAll(folder / "sub" / "old.bin", "old");
  // The link inside the folder leads to target, so emptying the folder must remove the link alone;
  // target/keep.txt has to survive.
  fs::create_directory_symlink(target, folder / "sub" / "link");

  RecreateFolder(folder);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(fs::exists(target / "keep.txt"));

  RecreateFolder(tmp.path() / "new" / "deep");  // missing parents are made
  EXPECT_TRUE(fs::is_directory(tmp.path() / "new" / "deep"));
}

}  // namespace
}  // namespace qv
