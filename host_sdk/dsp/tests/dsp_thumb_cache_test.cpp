/*
 * Tests the DSP thumbnail cache helpers. GetDSPThumbCacheFileName turns an id into a file name.
 * GetDSPThumbCacheFilePath places that name in a folder per kind under the application data path
 * and reports whether the file exists. SaveDSPThumbCacheFile writes a PNG that reads back byte for
 * byte and leaves no other file. The path test points the application data path at a temporary
 * folder and resets it to empty at the end.
 */
#include "host_sdk/dsp/dsp_thumb_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/image_utils.h"

namespace {

TEST(DspThumbCache, FileNamesAreAWhitelistedFormOfTheIdsLastPart) {
  // Only the part after the last backslash or slash is used. Characters outside the allowed set,
  // including bytes past 127, become _. Dots are kept, and an empty last part gives an empty name
  // with no ".png".
  const struct {
    const char* name;
    const char* id;
    const wchar_t* file;
  } cases[] = {
      {"plain", "QV_VE_Negative", L"QV_VE_Negative.png"},
      {"backslashes: last part only", "Pack\\Sub\\QV_Glow", L"QV_Glow.png"},
      {"slashes cannot climb out", "../../etc/passwd", L"passwd.png"},
      {"other characters become _", "A:B*C?<d>|e f\"g", L"A_B_C__d__e_f_g.png"},
      {"eight-bit characters become _", "Caf\xE9", L"Caf_.png"},
      {"dots stay inside the name", "..", L"...png"},
      {"nothing after the last separator", "Pack\\", L""},
      {"empty", "", L""},
      {"null", nullptr, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDSPThumbCacheFileName(c.id), CString(c.file)) << c.name;
}

TEST(DspThumbCache, PathsLieInTheKindsFolderAndReportExistence) {
  qv::test::TempFolder folder;
  // A trailing slash is added to the folder path.
  SetApplicationDataPath(CString(folder.path().wstring().c_str()) + L"/");
  CString effects;
  CString transitions;
  // The third argument picks the kind. Both paths are filled in but report false, since no file
  // exists yet.
  EXPECT_FALSE(GetDSPThumbCacheFilePath(effects, "A\\X", 0));
  EXPECT_FALSE(GetDSPThumbCacheFilePath(transitions, "X", 1));
  const std::filesystem::path effectFile(effects.GetString());
  const std::filesystem::path transitionFile(transitions.GetString());
  EXPECT_EQ(effectFile.filename(), "X.png");
  // The kind-0 and kind-1 files lie in the folders GetDSPThumbCacheFolder gives for a second
  // argument of 0 and 1.
  EXPECT_EQ(effectFile.parent_path(), std::filesystem::path(GetDSPThumbCacheFolder(1, 0).GetString()));
  EXPECT_EQ(transitionFile.parent_path(), std::filesystem::path(GetDSPThumbCacheFolder(1, 1).GetString()));
  EXPECT_NE(effectFile.parent_path(), transitionFile.parent_path());
  // The data folder is two levels above each kind's folder.
  EXPECT_EQ(effectFile.parent_path().parent_path().parent_path(), folder.path());

  // Once the file exists, a lookup reports true.
  qv::test::TempFolder::Write(effectFile, "x");
  // Two ids with the same last part share one file.
  CString again;
  // Two ids with the same last part share one file.
  EXPECT_TRUE(GetDSPThumbCacheFilePath(again, "Other\\X", 0));
  EXPECT_EQ(again, effects);
  CString none = L"old";
  // An id with no file name empties the output string, even though it held text before.
  EXPECT_FALSE(GetDSPThumbCacheFilePath(none, "Pack\\", 0));
  EXPECT_TRUE(none.IsEmpty());
  // Resets the data path to empty after the test.
  SetApplicationDataPath(CString());
}

}  // namespace

namespace {

// A 6 x 4 picture is saved and read back exactly.
TEST(DspThumbCache, CacheFilesAreWholePngsOrNothing) {
  qv::test::TempFolder folder;
  std::vector<BYTE> picture(std::size_t(6) * 4 * 4);
  // Byte 3 of each pixel (alpha) is 255, and the colour bytes are i * 7 cut to a byte, so they
  // vary.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = BYTE(i % 4 == 3 ? 255 : i * 7);
  const std::filesystem::path file = folder / "X.png";
  ASSERT_TRUE(SaveDSPThumbCacheFile(picture.data(), 6, 4, CString(file.wstring().c_str())));
  HBITMAP read = LTLoadDIBFromFile(CString(file.wstring().c_str()));
  ASSERT_NE(read, nullptr);
  std::vector<BYTE> back(picture.size());
  ASSERT_TRUE(GetDIBitsInRGBA(read, back.data()));
  DeleteObject(read);
  EXPECT_EQ(back, picture);
  // Only the file itself is left: no temporary beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  // Null pixels, zero width and a missing parent folder must each fail and leave no file.
  const struct {
    const char* name;
    const BYTE* pixels;
    int width, height;
    std::filesystem::path path;
  } refused[] = {
      {"no pixels", nullptr, 6, 4, folder / "a.png"},
      {"empty size", picture.data(), 0, 4, folder / "b.png"},
      {"missing folder", picture.data(), 6, 4, folder / "none" / "c.png"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(SaveDSPThumbCacheFile(c.pixels, c.width, c.height, CString(c.path.wstring().c_str()))) << c.name;
    EXPECT_FALSE(std::filesystem::exists(c.path)) << c.name;
  }
  // Still only X.png.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
