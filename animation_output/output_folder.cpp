#include "animation_output/output_folder.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Absolute and with symlinks of the existing part resolved, so that two
// spellings of one folder compare equal.
fs::path Real(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p), ec);
  if (ec) r = fs::absolute(p).lexically_normal();
  if (r.has_filename() == false && r != r.root_path()) r = r.parent_path();
  return r;
}

bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *i != *o) return false;
  return true;
}

}  // namespace

std::string CheckOutputFolderName(const std::string& z_path) {
  const std::string name = Trim(z_path);
  using Kind = OutputFolderError::Kind;
  if (name.empty()) throw OutputFolderError(Kind::EmptyName, "The output folder name is empty.");
  if (name == "." || name == "..")
    throw OutputFolderError(Kind::NotAFolderName, "The output folder name \"" + name + "\" is not a folder name.",
                            {name});
  if (name.find_first_of("/\\:") != std::string::npos || name.find('\0') != std::string::npos)
    throw OutputFolderError(Kind::NotOneName,
                            "The output folder name \"" + name + "\" must be a single folder name without separators.",
                            {name});
  return name;
}

fs::path ResolveOutputFolder(const fs::path& chosen, const std::string& z_path, const fs::path& home) {
  const std::string name = CheckOutputFolderName(z_path);
  using Kind = OutputFolderError::Kind;
  if (chosen.empty()) throw OutputFolderError(Kind::NoneChosen, "No output folder was chosen.");

  const fs::path base = Real(chosen);
  const fs::path out = base / name;
  const fs::path real_out = Real(out);
  if (real_out.parent_path() != base || real_out.filename() != name)
    throw OutputFolderError(Kind::Outside,
                            "The output folder " + out.string() + " does not lie inside " + base.string() + ".",
                            {out.string(), base.string()});
  if (real_out == real_out.root_path())
    throw OutputFolderError(Kind::Root, "The output folder must not be a filesystem root.");

  fs::path home_dir = home;
  if (home_dir.empty()) {
    if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') home_dir = h;
  }
  if (!home_dir.empty() && IsSameOrInside(Real(home_dir), real_out))
    throw OutputFolderError(Kind::Home, "The output folder " + real_out.string() + " is the home folder or holds it.",
                            {real_out.string()});
  return out;
}

void RecreateFolder(const fs::path& folder) {
  // remove_all deletes a symlink itself and never descends through one.
  fs::remove_all(folder);
  fs::create_directories(folder);
}

void CreateFolder(const fs::path& folder) { fs::create_directories(folder); }

namespace {

// Gives the owner full rights on every folder under `root` (itself too), so
// that their entries can be removed. Folders that are not ours stay as they are.
void OpenFoldersBelow(const fs::path& root) {
  std::vector<fs::path> pending{root};
  while (!pending.empty()) {
    const fs::path dir = pending.back();
    pending.pop_back();
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) continue;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) pending.push_back(it->path());
  }
}

bool IsDenied(const std::error_code& ec) {
  return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

}  // namespace

void RemoveLeftover(const fs::path& leftover) {
  std::error_code ec;
  fs::remove_all(leftover, ec);
  // Nothing can be there when the parent is no folder; making it says why.
  if (!ec || ec == std::errc::not_a_directory) return;
  if (!IsDenied(ec)) throw fs::filesystem_error("cannot remove", leftover, ec);
  // An earlier output swapped out of a read-only controller folder keeps
  // its rights; it is ours to delete now.
  OpenFoldersBelow(leftover);
  fs::remove_all(leftover);
}

fs::path StagingFolderFor(const fs::path& folder) {
  return folder.parent_path() / ("." + folder.filename().string() + ".part");
}

namespace {

// Exchanges two existing entries in one step; filesystems that cannot do it
// get three renames through a name beside the first.
void ExchangeEntries(const fs::path& a, const fs::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
    throw fs::filesystem_error("cannot exchange", a, b, std::error_code(err, std::generic_category()));
  const fs::path aside = a.parent_path() / (a.filename().string() + ".old");
  fs::remove_all(aside);
  fs::rename(b, aside);
  try {
    fs::rename(a, b);
  } catch (...) {
    std::error_code ignored;
    fs::rename(aside, b, ignored);
    throw;
  }
  fs::rename(aside, a);
}

}  // namespace

bool SwapInFolder(const fs::path& staging, const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) {
    fs::rename(staging, folder);
    return false;
  }
  ExchangeEntries(staging, folder);
  return true;
}

std::vector<std::string> EarlierRunFolders(const fs::path& out_path, std::size_t count) {
  std::vector<std::pair<std::uint64_t, std::string>> found;
  std::error_code ec;
  for (fs::directory_iterator it(out_path, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only names a run writes: digits without a leading zero.
    if (name.empty() || name.size() > 18 || name[0] == '0' ||
        name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::error_code status_ec;
    if (!fs::is_directory(it->symlink_status(status_ec))) continue;
    const std::uint64_t number = std::stoull(name);
    if (number > count) found.emplace_back(number, name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& f : found) names.push_back(std::move(f.second));
  return names;
}

void SwapBackFolder(const fs::path& staging, const fs::path& folder, bool had_previous) {
  if (had_previous)
    ExchangeEntries(staging, folder);
  else
    fs::rename(folder, staging);
}

}  // namespace qv
