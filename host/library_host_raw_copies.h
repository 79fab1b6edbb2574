#pragma once
// What became of the raw pictures the user agreed to convert: the copy each
// was converted to, or that it could not be converted. A picture is known by
// its path, size and modification time, not by its name: two cards both hold
// an IMG_0001.NEF, and a picture that changed is another picture. Kept in the
// host's data folder, so a start folder's pictures are asked about once.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace library_host {

class RawCopies {
 public:
  // What is known of one raw picture as it is now on the disk.
  struct Outcome {
    bool converted = false;
    std::filesystem::path copy;  // when converted
  };

  // The record in that file; an unreadable or missing file is an empty record.
  explicit RawCopies(std::filesystem::path file);

  // Nothing when the picture, as it is now, was never converted nor failed.
  std::optional<Outcome> Find(const std::filesystem::path& raw) const;
  // Records what became of the picture as it is now and writes the record
  // (to a temporary name, renamed over the old file); false, with why, when
  // it cannot be written or the picture cannot be read.
  bool Converted(const std::filesystem::path& raw, const std::filesystem::path& copy, std::string* error);
  bool NotConverted(const std::filesystem::path& raw, std::string* error);

  const std::filesystem::path& File() const { return file_; }

 private:
  struct Entry {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // nanoseconds of the file clock
    Outcome outcome;
  };
  bool Record(const std::filesystem::path& raw, Outcome outcome, std::string* error);
  static bool Stamp(const std::filesystem::path& raw, std::uintmax_t& size, std::int64_t& modified);

  std::filesystem::path file_;
  std::map<std::filesystem::path, Entry> entries_;  // by the raw picture's path
};

// The record's file in the host's data folder.
std::filesystem::path RawCopiesPath(const std::filesystem::path& dataDir);

}  // namespace library_host
