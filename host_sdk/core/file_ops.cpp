/*
 * Host file calls mapped onto POSIX. Folder deletion refuses the root, mount points, home folders
 * and their parents, judged on both the lexical path and the path with parent links resolved, then
 * checks device and inode again on what it opened and removes the tree through directory
 * descriptors without following links. Shortcuts resolve through symbolic links and .desktop Link
 * entries. File references keep a per-path count with one read lock on the first; lock queries ask
 * with open-file-description locks. Loaded libraries are counted per handle, and GetProcAddress
 * answers only for counted handles.
 */
#include "host_sdk/core/file_ops.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"

namespace fs = std::filesystem;

namespace {

// --- protected folders -------------------------------------------------------

// The absolute, lexically normal form without a trailing separator; empty for
// an empty or relative path.
fs::path LexicalFolder(const CString& folder) {
  if (folder.IsEmpty()) return {};
  fs::path p = ToPath(folder);
  if (!p.is_absolute()) return {};
  p = p.lexically_normal();
  while (p != p.root_path() && !p.has_filename()) p = p.parent_path();
  return p;
}

// The folder's place with the links of its parents resolved, the last
// component kept as it is (it may itself be a link, which is not followed).
fs::path PhysicalFolder(const fs::path& lexical) {
  if (lexical == lexical.root_path()) return lexical;
  std::error_code ec;
  // Only the parent is resolved; if resolution fails the lexical path is used as it stands.
  const fs::path parent = fs::weakly_canonical(lexical.parent_path(), ec);
  return ec ? lexical : parent / lexical.filename();
}

// Whether outer is inner or one of inner's parent folders.
bool Holds(const fs::path& outer, const fs::path& inner) {
  auto o = outer.begin();
  auto i = inner.begin();
  // Compares component by component: "/home" holds "/home/u", while "/home/u" does not hold
  // "/home" because inner ends first.
  for (; o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *o != *i) return false;
  }
  return true;
}

std::vector<fs::path> HomeFolders() {
  std::vector<fs::path> homes;
  auto add = [&homes](const char* home) {
    if (!home || !*home) return;
    const fs::path lexical = LexicalFolder(CString(Utf8ToWide(home)));
    if (lexical.empty()) return;
    homes.push_back(lexical);
    std::error_code ec;
    const fs::path canonical = fs::canonical(lexical, ec);
    if (!ec) homes.push_back(canonical);
  };
  add(std::getenv("HOME"));
  // The account's own home as well, should HOME point elsewhere.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    add(found->pw_dir);
  return homes;
}

// Whether the folder is a home folder or one of its parents, by identity.
bool HoldsAHome(const struct stat& folder) {
  for (const fs::path& home : HomeFolders()) {
    // Walks from each home up to the root, comparing device and inode, so another path to a home
    // or to any of its parents (a link or a bind mount) is still caught.
    for (fs::path p = home;; p = p.parent_path()) {
      struct stat st {};
      if (::stat(p.c_str(), &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino)
        return true;
      if (p == p.root_path() || p.empty()) break;
    }
  }
  return false;
}

// A folder on another device than its parent, or its own parent, is where a
// file system starts.
bool IsMountPoint(const fs::path& folder) {
  struct stat self {};
  struct stat parent {};
  if (::lstat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
  if (::stat(folder.parent_path().c_str(), &parent) != 0) return false;
  // A folder whose parent has the same inode is the root of its file system.
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// --- removal without following links ------------------------------------------

constexpr int kMaxDeleteDepth = 256;

bool RemoveEntry(int parentFd, const std::string& name, dev_t device, int depth) {
  struct stat st {};
  // An entry already gone counts as removed; any other stat failure fails the removal.
  if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  // Anything not a directory, links included, is unlinked itself and never followed.
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT;
  // Another file system mounted inside stays, and so does a tree deeper than any real one.
  if (st.st_dev != device || depth >= kMaxDeleteDepth) return false;
  const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  // The entry may have been swapped for another between the look and the open.
  if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    ::close(fd);
    return false;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  // The names are read in full before anything is removed, so the listing is not read while
  // entries of it are unlinked.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  bool ok = true;
  // The call comes before && ok so every entry is tried even after one fails.
  for (const std::string& n : names) ok = RemoveEntry(::dirfd(dir), n, device, depth + 1) && ok;
  ::closedir(dir);
  // If any child stayed, the folder is not empty and is left; the result is false.
  return ok && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

// --- shortcuts ----------------------------------------------------------------

constexpr int kMaxShortcutHops = 40;
constexpr std::uintmax_t kMaxDesktopFileBytes = 64 * 1024;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecoded(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // A '%' needs two characters after it: "a%4" at the end returns nullopt.
    if (i + 2 >= s.size()) return std::nullopt;
    const int hi = HexValue(s[i + 1]);
    const int lo = HexValue(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Two hex digits make one byte: digits 4 and 1 give 4 * 16 + 1 = 65.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// The escapes a .desktop value may hold (\s \n \t \r \\).
std::string DesktopUnescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end is kept as is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    // Any other escaped character stands for itself, so a doubled backslash yields one.
    out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The local file a ".desktop" link entry points at.
std::optional<fs::path> DesktopLinkTarget(const fs::path& file) {
  if (file.extension() != ".desktop") return std::nullopt;
  const std::optional<std::string> bytes = host_sdk::ReadFileBytes(file, kMaxDesktopFileBytes);
  if (!bytes) return std::nullopt;
  bool inEntry = false;
  std::string type;
  std::string url;
  std::size_t start = 0;
  // With <= the last line is read even without a final newline; a trailing newline leaves an empty
  // segment that is skipped.
  while (start <= bytes->size()) {
    std::size_t end = bytes->find('\n', start);
    if (end == std::string::npos) end = bytes->size();
    const std::string line = Trimmed(bytes->substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Keys count only inside the [Desktop Entry] group; any later group header ends it.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    const auto eq = line.find('=');
    if (!inEntry || eq == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, eq));
    const std::string value = DesktopUnescaped(Trimmed(line.substr(eq + 1)));
    // A repeated key keeps its last value.
    if (key == "Type")
      type = value;
    else if (key == "URL")
      url = value;
  }
  if (type != "Link" || url.empty()) return std::nullopt;
  std::string local;
  if (url.rfind("file://", 0) == 0) {
    std::string rest = url.substr(7);
    // Removing nine characters keeps the slash: "localhost/x" becomes "/x".
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    const std::optional<std::string> decoded = PercentDecoded(rest);
    if (!decoded) return std::nullopt;
    local = *decoded;
  } else if (url[0] == '/') {
    local = url;
  }
  // A URL of another scheme or a relative path points at no local file.
  if (local.empty() || local[0] != '/') return std::nullopt;
  return fs::path(local).lexically_normal();
}

// --- file references ----------------------------------------------------------

struct FileReference {
  int count = 0;
  // Stays -1 when the first open failed; the count is kept anyway.
  int fd = -1;
};

std::mutex g_lockMutex;
// Keyed by ReferenceKey; holds the count and the descriptor that carries the read lock.
std::map<std::string, FileReference> g_references;

std::string ReferenceKey(const CString& path) {
  if (path.IsEmpty()) return {};
  std::error_code ec;
  fs::path p = ToPath(path);
  if (p.is_relative()) p = fs::absolute(p, ec);
  const fs::path canonical = fs::weakly_canonical(p, ec);
  // When canonical resolution fails the lexical form is the key, so two spellings of one file then
  // share a count only if they normalize alike.
  return (ec ? p.lexically_normal() : canonical).native();
}

// Asks about the whole file as if to write it: any read or write record lock
// of another holder (or of another open file here) answers.
bool HasRecordLock(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  // A failed query is reported as no lock.
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

// --- shared libraries ---------------------------------------------------------

std::mutex g_libraryMutex;
// Handle to the number of LoadLibraryW calls not yet matched by FreeLibrary.
std::map<void*, int> g_libraries;

}  // namespace

// --- deleting folders ------------------------------------------------------------

namespace host_sdk {

bool IsProtectedFolder(const CString& folder) {
  const fs::path lexical = LexicalFolder(folder);
  // An empty or relative path is treated as protected, so it is never deleted.
  if (lexical.empty()) return true;
  const fs::path physical = PhysicalFolder(lexical);
  // Both forms are checked, so a path whose parents are links into a home or the root is refused
  // either way.
  for (const fs::path& p : {lexical, physical}) {
    if (p == p.root_path()) return true;
    for (const fs::path& home : HomeFolders())
      if (Holds(p, home)) return true;
  }
  return IsMountPoint(physical);
}

}  // namespace host_sdk

BOOL WADeleteDirectory(const CString& folder) {
  if (host_sdk::IsProtectedFolder(folder)) {
    ddumpf(L"WADeleteDirectory: refused %s", folder);
    return FALSE;
  }
  // Recomputed here to name the entry within its parent folder; the parent is opened once and
  // everything after goes through that descriptor.
  const fs::path target = PhysicalFolder(LexicalFolder(folder));
  const int parentFd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return FALSE;
  const std::string name = target.filename().native();
  struct stat st {};
  struct stat parent {};
  BOOL result = FALSE;
  // The entry is examined without following it: a link in place of the folder is removed alone.
  if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(parentFd, &parent) == 0) {
    if (S_ISLNK(st.st_mode)) {
      result = ::unlinkat(parentFd, name.c_str(), 0) == 0 ? TRUE : FALSE;
    } else if (S_ISDIR(st.st_mode)) {
      // Checked again on what was opened: the paths may have changed since,
      // or name the same folder another way (a bind mount).
      if (st.st_dev != parent.st_dev || HoldsAHome(st)) {
        ddumpf(L"WADeleteDirectory: refused %s", folder);
      } else {
        // Passing the folder's own device keeps the recursion from entering other file systems
        // mounted below it.
        result = RemoveEntry(parentFd, name, st.st_dev, 0) ? TRUE : FALSE;
      }
    }
  }
  ::close(parentFd);
  return result;
}

// --- shortcuts ---------------------------------------------------------------------

CString ExpandShortcut(const CString& path) {
  if (path.IsEmpty()) return path;
  fs::path current = ToPath(path);
  bool followed = false;
  // More than 40 hops is taken as a loop and the path comes back unchanged.
  for (int hop = 0; hop < kMaxShortcutHops; ++hop) {
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(current, ec);
    if (!ec && fs::is_symlink(link)) {
      const fs::path target = fs::read_symlink(current, ec);
      if (ec) return path;
      // A relative link target is resolved against the folder of the link.
      current = (target.is_absolute() ? target : current.parent_path() / target).lexically_normal();
      followed = true;
      continue;
    }
    if (!ec && fs::is_regular_file(link)) {
      if (std::optional<fs::path> target = DesktopLinkTarget(current)) {
        current = *target;
        followed = true;
        continue;
      }
    }
    // When nothing was followed the caller's own spelling is returned untouched.
    return followed ? FromPath(current) : path;
  }
  // A loop: nothing to open at the end of it.
  return path;
}

// --- free space -------------------------------------------------------------------

BOOL GetDiskFreeSpaceExW(LPCWSTR path, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes) {
  if (!path || !*path) return FALSE;
  struct statvfs info {};
  if (::statvfs(ToPath(CString(path)).c_str(), &info) != 0) return FALSE;
  // The fragment size is preferred; with 1000 available blocks of 4096 bytes the caller gets
  // 4,096,000.
  const ULONGLONG unit = info.f_frsize ? info.f_frsize : info.f_bsize;
  if (freeToCaller) freeToCaller->QuadPart = static_cast<ULONGLONG>(info.f_bavail) * unit;
  if (totalBytes) totalBytes->QuadPart = static_cast<ULONGLONG>(info.f_blocks) * unit;
  if (totalFreeBytes) totalFreeBytes->QuadPart = static_cast<ULONGLONG>(info.f_bfree) * unit;
  return TRUE;
}

// --- file references --------------------------------------------------------------

void FileLocker_AddRef(const CString& path) {
  const std::string key = ReferenceKey(path);
  if (key.empty()) return;
  std::lock_guard lock(g_lockMutex);
  FileReference& ref = g_references[key];
  // Only the first reference opens the file and takes the lock; later ones only count.
  if (ref.count++ > 0) return;
  ref.fd = ::open(key.c_str(), O_RDONLY | O_CLOEXEC);
  // If the open fails the reference still counts, with no descriptor to close on release.
  if (ref.fd < 0) return;
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  // Someone else's write lock leaves the file open without ours; the count still holds.
  ::fcntl(ref.fd, F_OFD_SETLK, &shared);
}

BOOL FileLocker_Release(const CString& path) {
  const std::string key = ReferenceKey(path);
  std::lock_guard lock(g_lockMutex);
  auto it = g_references.find(key);
  // A path never added, or already released to zero, returns FALSE.
  if (it == g_references.end()) return FALSE;
  if (--it->second.count == 0) {
    if (it->second.fd >= 0) ::close(it->second.fd);
    g_references.erase(it);
  }
  return TRUE;
}

int FileLocker_GetRefCount(const CString& path) {
  const std::string key = ReferenceKey(path);
  std::lock_guard lock(g_lockMutex);
  const auto it = g_references.find(key);
  return it == g_references.end() ? 0 : it->second.count;
}

BOOL IsFileLocked(const CString& path) {
  const std::string key = ReferenceKey(path);
  if (key.empty()) return FALSE;
  {
    std::lock_guard lock(g_lockMutex);
    // Any counted reference here reports the file locked, whether or not our lock was granted.
    if (g_references.count(key)) return TRUE;
  }
  // O_NONBLOCK keeps the open from waiting on a special file such as a FIFO.
  const int fd = ::open(key.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FALSE;
  const bool locked = HasRecordLock(fd);
  ::close(fd);
  return locked ? TRUE : FALSE;
}

BOOL IsFileHeldByOthers(const CString& path, int ownReferences) {
  const std::string key = ReferenceKey(path);
  if (key.empty()) return FALSE;
  std::lock_guard lock(g_lockMutex);
  const auto it = g_references.find(key);
  if (it != g_references.end()) {
    // Example: ownReferences 1 and a count of 2 means someone else here also holds the file.
    if (it->second.count > ownReferences) return TRUE;
    // Asked through our own open file, our own read lock is not a conflict.
    if (it->second.fd >= 0) return HasRecordLock(it->second.fd) ? TRUE : FALSE;
  }
  const int fd = ::open(key.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FALSE;
  const bool locked = HasRecordLock(fd);
  ::close(fd);
  return locked ? TRUE : FALSE;
}

BOOL IsPermissionDenied(const CString& path) {
  if (path.IsEmpty()) return FALSE;
  fs::path file = ToPath(path).lexically_normal();
  while (file != file.root_path() && !file.has_filename()) file = file.parent_path();
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return FALSE;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // Removing or renaming an entry needs write and search rights on its folder, checked with the
  // effective ids.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return TRUE;
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) return TRUE;
  const uid_t me = ::geteuid();
  // In a sticky folder only the owner of the file or the folder, or root, may remove it: a
  // non-root user who owns neither is denied.
  if ((dir.st_mode & S_ISVTX) && me != 0 && dir.st_uid != me && st.st_uid != me) return TRUE;
  return FALSE;
}

// --- shared libraries ---------------------------------------------------------------

HMODULE LoadLibraryW(LPCWSTR path) {
  if (!path || !*path) return nullptr;
  const fs::path file = ToPath(CString(path));
  // Only absolute paths load, so no library search path decides which file is opened.
  if (!file.is_absolute()) {
    ddumpf(L"LoadLibraryW: refused the relative name %s", path);
    return nullptr;
  }
  // RTLD_NOW resolves every symbol at load, so a missing one fails here; RTLD_LOCAL keeps its
  // symbols out of later lookups.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    ddumpf(L"LoadLibraryW: %s", why ? CString(Utf8ToWide(why)) : CString(path));
    return nullptr;
  }
  std::lock_guard lock(g_libraryMutex);
  // dlopen returns the same handle for a library already open, and this count follows its own
  // count.
  ++g_libraries[handle];
  return reinterpret_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) return nullptr;
  void* handle = reinterpret_cast<void*>(module);
  {
    std::lock_guard lock(g_libraryMutex);
    // Only handles returned by LoadLibraryW and not yet fully freed are looked up.
    if (!g_libraries.count(handle)) return nullptr;
  }
  return reinterpret_cast<FARPROC>(::dlsym(handle, name));
}

BOOL FreeLibrary(HMODULE module) {
  void* handle = reinterpret_cast<void*>(module);
  std::lock_guard lock(g_libraryMutex);
  auto it = g_libraries.find(handle);
  if (it == g_libraries.end()) return FALSE;
  // Each FreeLibrary matches one dlopen, so dlclose runs on every call and the entry goes away
  // with the last.
  if (--it->second == 0) g_libraries.erase(it);
  return ::dlclose(handle) == 0 ? TRUE : FALSE;
}

// --- dropped files ----------------------------------------------------------------

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  // ModifyStyleEx takes the bits to remove, then the bits to add: accepting adds
  // WS_EX_ACCEPTFILES, refusing removes it. A handle with no window does nothing.
  if (CWnd* wnd = CWnd::FromHandle(hwnd))
    wnd->ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0);
}
