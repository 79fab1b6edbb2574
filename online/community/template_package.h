#pragma once
// The unpacker of a downloaded community template package (a zip, or a tar
// plain or compressed with gzip, bzip2 or xz; all decoded in-process). The package is outside input: only plain files
// and folders with relative names inside the destination are accepted, and
// the whole package is refused at the first name or entry that is not.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

// A template package holds a few MB: list and script files, thumbnails and
// the pictures the template draws. The caps leave room for ten times that and
// refuse a package that only a bomb would be.
struct TemplatePackageLimits {
  std::uint64_t maxFileBytes = 32ull << 20;
  std::uint64_t maxTotalBytes = 64ull << 20;
  std::uint64_t maxEntries = 20000;
  // All files together may be at most maxRatio times the package's own size
  // (text compresses about tenfold, pictures hardly at all), or ratioFloorBytes
  // when that is more, so that a small package of text is never refused.
  std::uint64_t maxRatio = 20;
  std::uint64_t ratioFloorBytes = 4ull << 20;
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
