/*
 * Tests the host's folder and file helpers. These are the application data and module folders,
 * folder creation with backslash separators, directory listing with media filters, file kind by
 * extension, file creation time, and atomic write with bounded read. Each fixture test works in
 * its own temporary folder. TearDown clears the configured host folders so that one test's setting
 * does not leak into the next.
 */
#include "host_sdk/core/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "test_support/files/temp_folder.h"

namespace {

using qv::test::TempFolder;

class FilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetApplicationDataPath(CString());
    SetModulePath(CString());
  }
  CString Folder() const { return FromPath(folder_.path()); }
  TempFolder folder_;
};

TEST_F(FilesTest, HostFoldersEndWithASeparator) {
  SetApplicationDataPath(Folder());
  const CString app = WAGetApplicationDataPath();
  // The host folder comes back with a trailing separator added.
  EXPECT_EQ(app, Folder() + L"/");
  wchar_t buffer[MAX_PATH];
  ASSERT_TRUE(WAGetApplicationDataPath(buffer, MAX_PATH));
  EXPECT_EQ(CString(buffer), app);
  wchar_t tiny[4];
  // A buffer of 4 is too short: the call fails and leaves an empty string in it.
  EXPECT_FALSE(WAGetApplicationDataPath(tiny, 4));
  EXPECT_EQ(tiny[0], 0);

  SetModulePath(Folder() + L"/");
  EXPECT_EQ(WAGetModulePath(), Folder() + L"/");
  // An empty module path falls back to a default that is non-empty and still ends in a slash.
  SetModulePath(CString());
  const CString module = WAGetModulePath();
  ASSERT_FALSE(module.IsEmpty());
  EXPECT_EQ(module[module.GetLength() - 1], L'/');
}

TEST_F(FilesTest, BackslashesSeparateFolders) {
  SetApplicationDataPath(Folder());
  // Backslashes are taken as separators, and both levels are created.
  const CString sub = WAGetApplicationDataPath() + L"LibraryFolderData\\Deep\\";
  ASSERT_TRUE(CreateDir(sub));
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "LibraryFolderData" / "Deep"));
  EXPECT_TRUE(PathIsDirectory(sub));
  EXPECT_TRUE(CreateDir(sub));  // already there
  EXPECT_FALSE(CreateDir(CString()));
  TempFolder::Write(folder_ / "file.txt", "x");
  // A path running through an existing file cannot be created.
  EXPECT_FALSE(CreateDir(Folder() + L"\\file.txt\\below"));
  EXPECT_TRUE(PathFileExists(Folder() + L"\\file.txt"));
  EXPECT_FALSE(PathIsDirectory(Folder() + L"\\file.txt"));
}

TEST_F(FilesTest, ExpandDirectoryFiltersSortsAndRecurses) {
  for (const char* f : {"b.MP4", "a.jpg", "C.wav", "notes.txt", "sub/z.mp3", "sub/deeper/y.png", "sub/skip.doc"})
    TempFolder::Write(folder_ / f, "x");
  // A link from sub back to the root would make an unguarded recursive walk endless.
  std::filesystem::create_directory_symlink(folder_.path(), folder_ / "sub" / "loop");

  CStringArray flat;
  // Only the three media files match, sorted by name without regard to case: a, b, C.
  EXPECT_EQ(ExpandDirectory(Folder(), LoadAllMediaFileFilter(), FALSE, flat), 3);
  ASSERT_EQ(flat.GetSize(), 3);
  EXPECT_EQ(flat[0], Folder() + L"/a.jpg");
  EXPECT_EQ(flat[1], Folder() + L"/b.MP4");
  EXPECT_EQ(flat[2], Folder() + L"/C.wav");

  CStringArray deep;
  // Recursing adds sub/z.mp3 before sub/deeper/y.png, so a folder's own files come before those of
  // its subfolders, and the loop link adds nothing.
  EXPECT_EQ(ExpandDirectory(Folder(), LoadAllMediaFileFilter(), TRUE, deep), 5);
  EXPECT_EQ(deep[3], Folder() + L"/sub/z.mp3");
  EXPECT_EQ(deep[4], Folder() + L"/sub/deeper/y.png");

  CStringArray all;
  // *.* matches every file at the top, notes.txt included, but not the folder sub.
  EXPECT_EQ(ExpandDirectory(Folder(), L"*.*", FALSE, all), 4);
  CStringArray none;
  EXPECT_EQ(ExpandDirectory(Folder() + L"/missing", L"", TRUE, none), 0);
}

struct KindCase {
  const wchar_t* path;
  bool audio, image, mp3, video;
};

TEST(FileKindTest, ByExtension) {
  // The extension is taken from the last path component only, and backslashes count as separators,
  // so neither /m.mp3/noext nor C:\m.mp3\x is an mp3. Case is ignored.
  const KindCase cases[] = {
      {L"/m/Song.MP3", true, false, true, false},   {L"/m/a.wav", true, false, false, false},
      {L"/m/p.JPEG", false, true, false, false},    {L"/m/raw.NEF", false, true, false, false},
      {L"/m/clip.m2ts", false, false, false, true}, {L"/m/rec.dvr-ms", false, false, false, true},
      {L"/m.mp3/noext", false, false, false, false}, {L"C:\\m.mp3\\x", false, false, false, false},
      {L"", false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAudioFile(c.path) != FALSE, c.audio) << CStringA(CString(c.path)).GetString();
    EXPECT_EQ(IsImageFile(c.path) != FALSE, c.image) << CStringA(CString(c.path)).GetString();
    EXPECT_EQ(IsMP3File(c.path) != FALSE, c.mp3) << CStringA(CString(c.path)).GetString();
    EXPECT_EQ(IsVideoFile(c.path) != FALSE, c.video) << CStringA(CString(c.path)).GetString();
  }
  EXPECT_FALSE(IsAudioFile(nullptr));
  // The NEF format is left out of the image filter unless TRUE is passed, though IsImageFile
  // accepts it.
  EXPECT_EQ(LoadImageFileFilter(FALSE).Find(L"*.nef"), -1);
  EXPECT_NE(LoadImageFileFilter(TRUE).Find(L"*.nef"), -1);
  EXPECT_TRUE(MatchFileFilter(L"Clip.MoV", LoadVideoFileFilter()));
  // Patterns are separated by semicolons with optional spaces, and ? stands for exactly one
  // character, so a12.txt fails a?.txt.
  EXPECT_TRUE(MatchFileFilter(L"a1.txt", L"*.doc; a?.txt"));
  EXPECT_FALSE(MatchFileFilter(L"a12.txt", L"a?.txt"));
}

TEST_F(FilesTest, CreateTimeIsBirthOrModificationTime) {
  const auto before = std::chrono::system_clock::now();
  TempFolder::Write(folder_ / "f.bin", "x");
  const auto after = std::chrono::system_clock::now();
  // Move the modification time far away so the two sources differ.
  std::filesystem::last_write_time(folder_ / "f.bin", std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365));
  FILETIME ft{};
  ASSERT_TRUE(GetFileCreateTime(Folder() + L"/f.bin", &ft));
  struct stat st {};
  ASSERT_EQ(::stat((folder_ / "f.bin").c_str(), &st), 0);
  const std::int64_t seconds = FileTimeToUnixSeconds(ft);
  // The bounds are widened by a second each way because the file time is truncated to whole
  // seconds.
  const std::int64_t lo = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count() - 1;
  const std::int64_t hi = std::chrono::duration_cast<std::chrono::seconds>(after.time_since_epoch()).count() + 1;
  // Either a time within the write window (birth) or exactly the moved modification time is
  // accepted.
  const bool birth = seconds >= lo && seconds <= hi;
  const bool modification = seconds == st.st_mtim.tv_sec;
  EXPECT_TRUE(birth || modification) << seconds;
  EXPECT_FALSE(GetFileCreateTime(Folder() + L"/missing", &ft));
  EXPECT_FALSE(GetFileCreateTime(Folder() + L"/f.bin", nullptr));
}

TEST_F(FilesTest, AtomicWriteReplacesAndReadHonoursTheLimit) {
  std::error_code ec;
  ASSERT_TRUE(host_sdk::WriteFileAtomically(folder_ / "a.bin", "first", ec));
  ASSERT_TRUE(host_sdk::WriteFileAtomically(folder_ / "a.bin", "second", ec));
  EXPECT_EQ(host_sdk::ReadFileBytes(folder_ / "a.bin", 100).value_or(""), "second");
  // A limit of 3, below the 6-byte content, gives no value rather than a truncated read.
  EXPECT_FALSE(host_sdk::ReadFileBytes(folder_ / "a.bin", 3));
  EXPECT_FALSE(host_sdk::ReadFileBytes(folder_ / "nothing", 100));
  EXPECT_FALSE(host_sdk::ReadFileBytes(folder_.path(), 100));  // a folder
  EXPECT_FALSE(host_sdk::WriteFileAtomically(folder_ / "missing" / "a.bin", "x", ec));
  EXPECT_TRUE(ec);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_.path())) ++entries;
  // Only a.bin is left, so neither the replacement nor the failed write left a temporary file
  // behind.
  EXPECT_EQ(entries, 1u);
}

}  // namespace
