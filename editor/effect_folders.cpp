/*
 * Sorts a project's "mov" folder into effect folders an import may remove and those it must keep,
 * removes a folder only while it is empty, lists and names folder entries for questions, and maps
 * effect numbers to folders under one resolved "mov" path. ProgramFoldersIn puts the removable
 * children before "mov" itself, so removing them in order with RemoveEmptyFolder can empty "mov"
 * before it is tried. EffectFolders resolves "mov" once in its constructor, and an empty FMov
 * makes Existing answer nothing.
 */
#include "editor/effect_folders.h"

#include <algorithm>

namespace qv {
namespace {

namespace fs = std::filesystem;

// How many entries a question names.
constexpr std::size_t kEntriesNamed = 8;

// "Effect" and an effect's number from 1, written as the program writes it.
bool IsEffectFolderName(const std::string& name) {
  // "Effect12" gives "12" and passes, while "Effect", "Effect012", "Effect1a" and a number of ten
  // or more digits fail.
  const std::string n = name.rfind("Effect", 0) == 0 ? name.substr(6) : std::string();
  return !n.empty() && n.size() < 10 && n[0] != '0' && n.find_first_not_of("0123456789") == std::string::npos;
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // Strips spaces and tabs at both ends only; a string of nothing but them gives an empty string.
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

ProgramFolders ProgramFoldersIn(const fs::path& project_folder) {
  ProgramFolders found;
  std::error_code ec;
  const fs::path mov = project_folder / "mov";
  // symlink_status keeps a link named "mov" from being followed; a missing or non-folder "mov"
  // yields two empty lists.
  if (!fs::is_directory(fs::symlink_status(mov, ec))) return found;
  // "mov" is emptied only when every entry in it is an empty effect folder.
  bool movEmptied = true;
  for (fs::directory_iterator it(mov, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Named as the program names them; a link is never its own.
    if (!IsEffectFolderName(name) || !fs::is_directory(it->symlink_status(ec))) {
      movEmptied = false;
      continue;
    }
    // An effect folder whose emptiness cannot be read sets ec, so it is not counted as removable.
    if (fs::is_empty(it->path(), ec) && !ec) {
      found.removable.push_back(it->path());
    } else {
      found.kept.push_back(it->path());
      movEmptied = false;
    }
  }
  // Any listing or checking error returns empty lists rather than a partial split.
  if (ec) return {};
  // Length first, then text, so "Effect9" sorts before "Effect10"; this works because every name
  // shares the prefix and has no leading zero.
  const auto byNumber = [](const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string(), y = b.filename().string();
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  };
  std::sort(found.removable.begin(), found.removable.end(), byNumber);
  std::sort(found.kept.begin(), found.kept.end(), byNumber);
  (movEmptied ? found.removable : found.kept).push_back(mov);
  return found;
}

bool RemoveEmptyFolder(const fs::path& folder, std::error_code& ec) {
  ec.clear();
  // A missing path, a file or a link is left alone and reports false with ec clear.
  if (!fs::is_directory(fs::symlink_status(folder, ec))) {
    ec.clear();
    return false;
  }
  // Removes an empty folder only: one that holds something stays.
  fs::remove(folder, ec);
  // The folder may have gained an entry since the check; either code counts as "not empty" and
  // gives false without an error.
  if (ec == std::errc::directory_not_empty || ec == std::errc::file_exists) {
    ec.clear();
    return false;
  }
  return !ec;
}

std::vector<fs::path> EntriesOf(const fs::path& folder) {
  std::error_code ec;
  // Anything that is not a real folder, a file or a link included, comes back as its own single
  // entry.
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return {folder};
  std::vector<fs::path> entries;
  // A listing error ends the loop early, keeping what was read; sorting gives a stable order.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string NamedEntries(const std::vector<fs::path>& entries, const fs::path& base) {
  std::string text;
  // Runs up to index kEntriesNamed inclusive: 9 or more entries show the first 8 names and then
  // "...", while exactly 8 show all 8.
  for (std::size_t i = 0; i < entries.size() && i <= kEntriesNamed; ++i) {
    if (i > 0) text += ", ";
    text += i == kEntriesNamed ? std::string("...") : entries[i].lexically_relative(base).generic_string();
  }
  return text;
}

EffectFolders::EffectFolders(const std::string& p_path) {
  const std::string root = Trimmed(p_path);
  if (root.empty()) return;
  std::error_code ec;
  const fs::path mov = fs::path(root) / "mov";
  if (!fs::is_directory(mov, ec)) return;
  // canonical resolves links and relative parts so Inside compares against the real location; on
  // failure FMov is left empty.
  FMov = fs::canonical(mov, ec);
  if (ec) FMov.clear();
}

std::optional<fs::path> EffectFolders::Existing(std::int64_t n) const {
  if (FMov.empty()) return std::nullopt;
  const fs::path folder = Path(n);
  std::error_code ec;
  // symlink_status counts a dangling link as existing.
  if (!fs::exists(fs::symlink_status(folder, ec))) return std::nullopt;
  return folder;
}

fs::path EffectFolders::Path(std::int64_t n) const { return FMov / ("Effect" + std::to_string(n)); }

bool EffectFolders::Inside(const fs::path& folder) const {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(folder, ec);
  // The path must resolve directly under FMov and keep its own name, so a link pointing elsewhere
  // or to another entry fails.
  return !ec && real.parent_path() == FMov && real.filename() == folder.filename();
}

fs::path EffectFolders::Aside(std::int64_t n) const {
  const std::string stem = "Effect" + std::to_string(n) + " (deleted effect";
  // For n = 3 this tries "Effect3 (deleted effect)", then "Effect3 (deleted effect 2)", and so on
  // until a name is free; the loop has no upper bound.
  for (int copy = 1;; ++copy) {
    const fs::path candidate = FMov / (stem + (copy == 1 ? std::string() : " " + std::to_string(copy)) + ")");
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

}  // namespace qv
