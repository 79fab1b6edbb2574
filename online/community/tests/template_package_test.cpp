// The unpacker of community template packages, on real package files.

#include "online/community/template_package.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "test_support/files/temp_folder.h"
#include "online/community/tests/support/package_writer.h"

namespace community_test {
namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;
using K = PackageEntry::Kind;

// Every path below root, relative, with links listed but not followed.
std::set<std::string> Tree(const fs::path& root) {
  // Directory names end in "/" so the expected sets can tell folders from files; without an error
  // code the iterator throws if root is missing, so callers pass only folders that exist.
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    names.insert(fs::relative(e.path(), root).generic_string() + (e.is_directory() ? "/" : ""));
  return names;
}

TEST(TemplatePackageTest, UnpacksFilesAndFoldersInZipAndTar) {
  for (int format : {ARCHIVE_FORMAT_ZIP, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED}) {
    TempFolder temp;
    // The package keeps the .zip name in the tar run as well, so the test passes only if the
    // format is read from the bytes and not from the name.
    const fs::path package = temp.path() / "pack.zip";
    ASSERT_EQ(WritePackage(package,
                           {{"Title 1/", K::kFolder},
                            {"Title 1/template.xml", K::kFile, "<template/>"},
                            {"Title 1\\img\\a.png", K::kFile, "png-a"},
                            {"./readme.txt", K::kFile, "hello"},
                            {"empty.txt", K::kFile, ""}},
                           format),
              "");
    const fs::path dest = temp.path() / "out";
    EXPECT_EQ(UnpackTemplatePackage(package, dest), "") << format;
    // Backslashes count as separators and a leading "./" is dropped: "Title 1\img\a.png" must come
    // out as Title 1/img/a.png with its img folder made, and the empty file must still appear.
    EXPECT_EQ(Tree(dest), (std::set<std::string>{"Title 1/", "Title 1/template.xml", "Title 1/img/",
                                                 "Title 1/img/a.png", "readme.txt", "empty.txt"}))
        << format;
    EXPECT_EQ(ReadAll(dest / "Title 1" / "img" / "a.png"), "png-a");
    EXPECT_FALSE(fs::exists(temp.path() / "out.part"));
  }
}

// Zip unless a case needs a link, device or fifo entry; those cases are written as restricted pax
// tar.
struct RefusedCase {
  const char* name;
  std::vector<PackageEntry> entries;
  int format = ARCHIVE_FORMAT_ZIP;
};

TEST(TemplatePackageTest, RefusesPackagesWhoseEntriesTryToEscapeAndLeavesNothing) {
  const RefusedCase cases[] = {
      {"ParentFolder", {{"ok.txt", K::kFile, "ok"}, {"../evil.txt", K::kFile, "evil"}}},
      {"ParentInside", {{"a/../../evil.txt", K::kFile, "evil"}}},
      {"BackslashParent", {{"a\\..\\..\\evil.txt", K::kFile, "evil"}}},
      {"Absolute", {{"/tmp/evil.txt", K::kFile, "evil"}}},
      {"Drive", {{"C:/evil.txt", K::kFile, "evil"}}},
      {"Symlink",
       {{"link", K::kSymlink, ".."}, {"link/evil.txt", K::kFile, "evil"}},
       ARCHIVE_FORMAT_TAR_PAX_RESTRICTED},
      {"Hardlink",
       {{"ok.txt", K::kFile, "ok"}, {"hard", K::kHardlink, "ok.txt"}},
       ARCHIVE_FORMAT_TAR_PAX_RESTRICTED},
      {"Device", {{"dev", K::kDevice}}, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED},
      {"Fifo", {{"pipe", K::kFifo}}, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED},
      {"OnlySeparators", {{"//", K::kFile, "x"}}, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED},
      {"Duplicate", {{"a.txt", K::kFile, "one"}, {"a.txt", K::kFile, "two"}}},
  };
  for (const RefusedCase& c : cases) {
    TempFolder temp;
    // The destination sits inside downloads below temp, so an escaping entry such as "../evil.txt"
    // written from downloads/out would end up at downloads/evil.txt, still below temp, where the
    // Tree check sees it.
    const fs::path inner = temp.path() / "downloads";
    fs::create_directories(inner);
    const fs::path package = inner / "pack.zip";
    ASSERT_EQ(WritePackage(package, c.entries, c.format), "") << c.name;
    const fs::path dest = inner / "out";
    EXPECT_NE(UnpackTemplatePackage(package, dest), "") << c.name;
    EXPECT_FALSE(fs::exists(dest)) << c.name;
    EXPECT_FALSE(fs::exists(inner / "out.part")) << c.name;
    // A refusal must leave only the package: no destination, no out.part, and no file written by
    // an earlier acceptable entry such as ok.txt.
    EXPECT_EQ(Tree(temp.path()), (std::set<std::string>{"downloads/", "downloads/pack.zip"})) << c.name;
  }
}

TEST(TemplatePackageTest, SizeCapsCountTheBytesNotTheHeaders) {
  struct Case {
    const char* name;
    std::vector<PackageEntry> entries;
    TemplatePackageLimits limits;
  };
  const std::string big(5000, 'x');
  // The caps read as per-file bytes, total bytes and entry count, as the case names show: 5000
  // bytes exceed a 4096 file cap; two 5000-byte files stay under 8192 each but reach 10000 against
  // a total of 8000; three entries pass a cap of 2.
  const Case cases[] = {
      {"FileOverCap", {{"big.bin", K::kFile, big}}, {4096, 1 << 20, 100}},
      {"TotalOverCap", {{"a.bin", K::kFile, big}, {"b.bin", K::kFile, big}}, {8192, 8000, 100}},
      {"TooManyEntries",
       {{"a", K::kFile, "1"}, {"b", K::kFile, "2"}, {"c", K::kFile, "3"}},
       {4096, 1 << 20, 2}},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const fs::path package = temp.path() / "pack.tar";
    ASSERT_EQ(WritePackage(package, c.entries, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED), "") << c.name;
    // The third argument is the cancel flag, null here, so each case is refused by its caps alone.
    EXPECT_NE(UnpackTemplatePackage(package, temp.path() / "out", nullptr, c.limits), "") << c.name;
    EXPECT_FALSE(fs::exists(temp.path() / "out")) << c.name;
  }
}

// With the caps as shipped: what templates hold unpacks, whatever its
// compression; a package that unpacks to far more than a template holds, or
// to hundreds of times its own size, is refused and leaves nothing.
TEST(TemplatePackageTest, DefaultCapsTakeATemplateAndRefuseABomb) {
  // About 3 MB of one repeated line, which zip shrinks to a small fraction of that size.
  std::string text;
  while (text.size() < (3u << 20)) text += "<TEMPLATE ALIAS=\"Glow\" CATEGORY=\"Captions\"/>\n";
  // Pictures go in a plain tar: compressing what does not compress only costs time.
  constexpr int kZip = ARCHIVE_FORMAT_ZIP;
  constexpr int kTar = ARCHIVE_FORMAT_TAR_PAX_RESTRICTED;
  // 33 MB of incompressible bytes is above the 32 MB file cap that the panel's message names,
  // while 6 MB of pictures and 3 MB of text fit.
  const struct {
    const char* name;
    std::vector<PackageEntry> entries;
    int format;
    bool unpacks;
  } cases[] = {
      {"pictures of a few MB",
       {{"T/TitleTemplate.xml", K::kFile, "<T/>"}, {"T/Back.png", K::kFile, Incompressible(6u << 20)}}, kTar, true},
      {"text that compresses a hundredfold", {{"T/Script.xml", K::kFile, text}}, kZip, true},
      {"ten MB of zeros in a few KB",
       {{"T/TitleTemplate.xml", K::kFile, "<T/>"}, {"T/Back.bmp", K::kFile, std::string(10u << 20, '\0')}}, kZip,
       false},
      {"a file over the cap", {{"T/Clip.avi", K::kFile, Incompressible(33u << 20)}}, kTar, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const fs::path package = temp.path() / "pack.zip";
    ASSERT_EQ(WritePackage(package, c.entries, c.format), "");
    // No limits are passed, so the default caps apply.
    const std::string error = UnpackTemplatePackage(package, temp.path() / "out");
    if (c.unpacks) {
      EXPECT_EQ(error, "");
      continue;
    }
    // A refusal must give its reason in this wording, and only the package may remain in temp.
    EXPECT_NE(error.find("more than a template holds"), std::string::npos) << error;
    EXPECT_EQ(Tree(temp.path()), std::set<std::string>{"pack.zip"});
  }
}

TEST(TemplatePackageTest, DamagedOrCancelledOrTakenDestinationGivesAnError) {
  TempFolder temp;
  const fs::path package = temp.path() / "pack.zip";
  ASSERT_EQ(WritePackage(package, {{"a.txt", K::kFile, std::string(100000, 'a')}}), "");

  std::string bytes = ReadAll(package);
  const fs::path cut = temp.path() / "cut.zip";
  {
    // Only the first half of the package is kept, giving a file that starts as a valid zip but
    // breaks off.
    FILE* f = std::fopen(cut.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size() / 2, f);
    std::fclose(f);
  }
  EXPECT_NE(UnpackTemplatePackage(cut, temp.path() / "cut"), "");
  EXPECT_FALSE(fs::exists(temp.path() / "cut"));

  EXPECT_NE(UnpackTemplatePackage(temp.path() / "missing.zip", temp.path() / "missing"), "");

  // The flag is already set before the call, so the result must be exactly "cancelled" and nothing
  // may be created.
  const std::atomic<bool> cancel{true};
  EXPECT_EQ(UnpackTemplatePackage(package, temp.path() / "cancelled", &cancel), "cancelled");
  EXPECT_FALSE(fs::exists(temp.path() / "cancelled"));

  // An existing destination folder is refused rather than filled, and it stays empty.
  fs::create_directories(temp.path() / "taken");
  EXPECT_NE(UnpackTemplatePackage(package, temp.path() / "taken"), "");
  EXPECT_TRUE(fs::is_empty(temp.path() / "taken"));
}

TEST(TemplatePackageTest, ShortOrUnknownDataGivesAnErrorText) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CpioMagicOnly", "070701"},
      {"Empty", ""},
      {"ZipMagicOnly", std::string("PK\x03\x04", 4)},
      {"GzipMagicOnly", std::string("\x1f\x8b\x08\x00", 4)},
      {"Text", "<template/>"},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    const fs::path package = temp.path() / "pack.zip";
    // Each case is a file too short or too plain to be any package, some holding only a format's
    // leading marker; each must yield an error and no out folder.
    WriteAll(package, c.bytes);
    const std::string error = UnpackTemplatePackage(package, temp.path() / "out");
    EXPECT_NE(error, "") << c.name;
    EXPECT_FALSE(fs::exists(temp.path() / "out")) << c.name;
  }
}

// Packages in the compressions that libarchive would hand to a program on PATH.
TEST(TemplatePackageTest, NeverStartsAProgramForAPackage) {
  TempFolder temp;
  const fs::path bin = temp.path() / "bin";
  fs::create_directories(bin);
  const fs::path ran = temp.path() / "ran";
  for (const char* program : {"lzop", "lrzip", "grzip", "lz4", "zstd", "gzip", "bzip2", "xz", "uudecode"}) {
    // Each script written here appends the path it was called by to ran and swallows its input, so
    // any launch leaves ran behind and names the program.
    WriteAll(bin / program, "#!/bin/sh\necho \"$0\" >> '" + ran.string() + "'\ncat >/dev/null\n");
    // owner_all makes the scripts executable, so a PATH lookup would find and start them.
    fs::permissions(bin / program, fs::perms::owner_all);
  }
  const std::string lzopHeader = std::string("\x89LZO\0\r\n\x1a\n", 9) + std::string("\x10\x30\x20\x80\x09\x40\x01\x05", 8) +
                                 std::string(40, '\0');
  const std::string lrzipHeader = std::string("LRZI\0\x06", 6) + std::string(40, '\0');
  const std::string grzipHeader = std::string("GRZipII\0\x02\x04:)", 12) + std::string(40, '\0');
  // PATH is saved, with an unset PATH kept as empty, and restored after the loop so later tests
  // see the old search path; the script folder goes first so it wins the lookup.
  const char* const oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
  for (const std::string& bytes : {lzopHeader, lrzipHeader, grzipHeader}) {
    const fs::path package = temp.path() / "pack.tar";
    WriteAll(package, bytes);
    EXPECT_NE(UnpackTemplatePackage(package, temp.path() / "out"), "");
    // out is cleared between headers so that a leftover from one run cannot affect the next.
    fs::remove_all(temp.path() / "out");
  }
  ::setenv("PATH", savedPath.c_str(), 1);
  // ReadAll gives an empty string for a missing file, so the failure message lists the programs
  // that ran, if any.
  EXPECT_FALSE(fs::exists(ran)) << ReadAll(ran);
}

TEST(TemplatePackageTest, CompressedTarPackagesUnpack) {
  for (int filter : {ARCHIVE_FILTER_GZIP, ARCHIVE_FILTER_BZIP2, ARCHIVE_FILTER_XZ}) {
    TempFolder temp;
    // The .tar name stays the same whatever the filter, so the filter too must be found from the
    // bytes.
    const fs::path package = temp.path() / "pack.tar";
    ASSERT_EQ(WritePackage(package, {{"Title/template.xml", K::kFile, "<template/>"}},
                           ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, filter),
              "")
        << filter;
    EXPECT_EQ(UnpackTemplatePackage(package, temp.path() / "out"), "") << filter;
    EXPECT_EQ(ReadAll(temp.path() / "out" / "Title" / "template.xml"), "<template/>") << filter;
  }
}

}  // namespace
}  // namespace community_test
