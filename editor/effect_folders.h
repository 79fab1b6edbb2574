#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace qv {

// The folders the program names in a project folder ("mov" and its
// per-effect folders "mov/Effect<n>"), split by what an import may remove.
// The program writes no file into them, so a folder goes only when it is
// empty, "mov" when nothing but such folders is in it; one holding anything
// else (the drawing, a user's notes) stays, with what it holds.
struct ProgramFolders {
  std::vector<std::filesystem::path> removable;  // in the order they can go
  std::vector<std::filesystem::path> kept;
};
ProgramFolders ProgramFoldersIn(const std::filesystem::path& project_folder);

// Removes `folder` only when it is a folder that holds nothing: never with
// its contents, never a file or a link. False, with `ec` clear, when it is
// not such a folder (or took an entry meanwhile); `ec` set when removing it
// failed.
bool RemoveEmptyFolder(const std::filesystem::path& folder, std::error_code& ec);

// What `folder` holds, by name; a file in its place is named itself.
std::vector<std::filesystem::path> EntriesOf(const std::filesystem::path& folder);

// Entries as a question names them: relative to `base`, comma separated,
// the first few and then "...".
std::string NamedEntries(const std::vector<std::filesystem::path>& entries, const std::filesystem::path& base);

// The per-effect folders of the opened project's own "mov" folder. A folder
// is only touched when it resolves to a direct child of that folder, so a
// link or a doctored project path cannot lead a change elsewhere.
class EffectFolders {
 public:
  explicit EffectFolders(const std::string& p_path);

  // Effect n (1-based): its folder when it exists.
  std::optional<std::filesystem::path> Existing(std::int64_t n) const;
  std::filesystem::path Path(std::int64_t n) const;
  // True when the folder resolves to itself inside the mov folder.
  bool Inside(const std::filesystem::path& folder) const;
  // A free name beside the effect folders for the files of deleted effect
  // n; the program never gives it to an effect, so they stay where they are.
  std::filesystem::path Aside(std::int64_t n) const;

 private:
  std::filesystem::path FMov;
};

}  // namespace qv
