/*
 * Builds package files for the tests through libarchive, and reads and writes whole files as
 * bytes. A list of PackageEntry values goes to WritePackage. It passes each name to libarchive
 * unchanged, sets the type, permissions and size for each kind, and writes content only for files.
 * It returns libarchive's error text if the file cannot be opened, and an empty string otherwise.
 * Incompressible supplies content that a compressor cannot shrink. WriteAll and ReadAll move raw
 * bytes and report no errors.
 */
#pragma once
// Writes test packages with libarchive: entries are stored under exactly the
// names given, so a test can make packages whose names try to escape.

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace community_test {

struct PackageEntry {
  enum Kind { kFile, kFolder, kSymlink, kHardlink, kDevice, kFifo };
  std::string name;
  Kind kind = kFile;
  std::string data;     // file content, or the link target
  long long size = -1;  // the size the header claims; -1: the data's
};

// Bytes that do not compress, as pictures are.
inline std::string Incompressible(std::size_t size) {
  // Each byte is the low 8 bits of the next state of a 32-bit shift-and-xor generator, so there is
  // no repetition a compressor could use; the fixed start gives the same bytes on every call.
  std::string s(size, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// format: ARCHIVE_FORMAT_ZIP or ARCHIVE_FORMAT_TAR_PAX_RESTRICTED; filter: an ARCHIVE_FILTER_ code.
inline std::string WritePackage(const std::filesystem::path& path, const std::vector<PackageEntry>& entries,
                                int format = ARCHIVE_FORMAT_ZIP, int filter = ARCHIVE_FILTER_NONE) {
  archive* a = archive_write_new();
  archive_write_set_format(a, format);
  archive_write_add_filter(a, filter);
  // On an open failure the error text is copied into a string before the handle is freed, since
  // libarchive's error string belongs to the handle.
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
    std::string error = archive_error_string(a);
    archive_write_free(a);
    return error;
  }
  for (const PackageEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, 0644);
    switch (e.kind) {
      case PackageEntry::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        // A claimed size of -1 takes the data's length: data "png" gives a header size of 3.
        archive_entry_set_size(entry, e.size >= 0 ? e.size : static_cast<long long>(e.data.size()));
        break;
      case PackageEntry::kFolder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case PackageEntry::kSymlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.data.c_str());
        break;
      case PackageEntry::kHardlink:
        // A hard link is written as a regular-file header that names its target, with size 0 so no
        // data follows it.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.data.c_str());
        archive_entry_set_size(entry, 0);
        break;
      case PackageEntry::kDevice:
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_rdev(entry, 0x0103);
        break;
      case PackageEntry::kFifo:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
    }
    archive_write_header(a, entry);
    if (e.kind == PackageEntry::kFile && !e.data.empty()) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  return {};
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) text.append(block, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace community_test
