#pragma once
// The unpacker of a downloaded community template package (a zip, or a tar
// plain or compressed with gzip, bzip2 or xz; all decoded in-process). The package is outside input: only plain files
// and folders with relative names inside the destination are accepted, and
// the whole package is refused at the first name or entry that is not.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

struct TemplatePackageLimits {
  std::uint64_t maxFileBytes = 256ull << 20;
  std::uint64_t maxTotalBytes = 1ull << 30;
  std::uint64_t maxEntries = 20000;
};

// Unpacks the archive into dest, a folder that must not exist yet: the files
// go to a sibling work folder first, which becomes dest once all of them are
// there. Returns an empty text on success, else what was wrong (nothing is
// left behind then). cancel, when given, is read between blocks.
std::string UnpackTemplatePackage(const std::filesystem::path& archive, const std::filesystem::path& dest,
                                  const std::atomic<bool>* cancel = nullptr,
                                  const TemplatePackageLimits& limits = {});

// The relative path an entry name stands for, or empty when the name is not
// acceptable (absolute, a drive, "..", or nothing but separators).
std::filesystem::path SafeEntryPath(const std::string& name);
