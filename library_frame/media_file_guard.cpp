#include "library_frame/media_file_guard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "host_sdk/core/files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// Paths compare as the host's file system does: without regard to case and
// with either separator.
CString Normalised(CString path) {
  path.Replace(L'\\', L'/');
  path.MakeLower();
  return path;
}

std::optional<FileId> IdOf(const fs::path& path, bool followLast) {
  struct stat st {};
  if ((followLast ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// The links a path goes through by its last name, and the file at their end:
// deleting any of them takes the file from whoever reads it by that path.
std::vector<FileId> ReadThrough(const CString& path) {
  std::vector<FileId> ids;
  fs::path current = ToPath(path);
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    const std::optional<FileId> id = IdOf(current, false);
    if (!id) break;
    ids.push_back(*id);
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) break;
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  if (const std::optional<FileId> end = IdOf(ToPath(path), true)) ids.push_back(*end);
  return ids;
}

bool InsideFolder(const fs::path& file, const fs::path& folder) {
  const fs::path relative = file.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The pictures and other files shipped beside the program are not the user's to delete.
bool IsProgramFile(const CString& path) {
  const CString module = WAGetModulePath();
  if (module.IsEmpty()) return false;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(ToPath(path), ec);
  if (ec) return false;
  const fs::path folder = fs::weakly_canonical(ToPath(module), ec);
  if (ec || folder == folder.root_path()) return false;
  return InsideFolder(file, folder);
}

}  // namespace

bool IsSameMediaFile(const CString& first, const CString& second) {
  if (Normalised(first) == Normalised(second)) return true;
  const std::optional<FileId> a = IdOf(ToPath(first), true);
  const std::optional<FileId> b = IdOf(ToPath(second), true);
  return a && b && *a == *b;
}

BOOL MayDeleteMediaFile(const CString& path, const std::vector<CString>& pathsStillUsed) {
  if (path.IsEmpty()) return FALSE;
  const int dot = path.ReverseFind(L'.');
  const CString extension = dot < 0 ? CString() : path.Mid(dot + 1);
  if (extension.CompareNoCase(L"VOB") == 0 || extension.CompareNoCase(L"VRO") == 0) return FALSE;
  if (IsProgramFile(path)) return FALSE;
  const CString own = Normalised(path);
  // What deleting the path removes: its last name itself, a link included.
  const std::optional<FileId> removed = IdOf(ToPath(path), false);
  const bool used = std::any_of(pathsStillUsed.begin(), pathsStillUsed.end(), [&](const CString& other) {
    if (Normalised(other) == own) return true;
    if (!removed) return false;
    const std::vector<FileId> needed = ReadThrough(other);
    return std::find(needed.begin(), needed.end(), *removed) != needed.end();
  });
  return used ? FALSE : TRUE;
}
