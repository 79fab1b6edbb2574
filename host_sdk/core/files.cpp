/*
 * Converts the host's wide paths, which may use '\' as well as '/', to UTF-8 file system paths and
 * back, and builds the folder, listing, filter and file-time helpers on that conversion. The
 * application-data and module folders can be overridden for the whole process under one mutex; an
 * empty override falls back to a default worked out again on each call. ExpandDirectory walks
 * folders through Expand, which tests each file name with MatchFileFilter and so with
 * WildcardMatch. The media filters and the Is*File tests read the same extension tables, so adding
 * an extension changes both.
 */
#include "host_sdk/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Guards only the two overrides; the defaults are computed outside it.
std::mutex g_folderMutex;
CString g_appDataOverride;
CString g_moduleOverride;

// An empty text stays empty, which is what lets an empty override restore the default; otherwise a
// '/' is added unless the text already ends in either separator.
CString WithSeparator(CString folder) {
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'/' && folder[folder.GetLength() - 1] != L'\\')
    folder += kPathSeparator;
  return folder;
}

// A set, non-empty XDG_DATA_HOME wins, then HOME + ".local/share"; with neither usable the result
// is empty, and the buffer form of WAGetApplicationDataPath then returns FALSE.
CString DefaultAppDataPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return CString();
    base = fs::path(home) / ".local" / "share";
  }
  return WithSeparator(FromPath(base / "library-host"));
}

// Where /proc/self/exe cannot be read, the result is empty rather than a guess.
CString DefaultModulePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return CString();
  return WithSeparator(FromPath(exe.parent_path()));
}

// Entries are lowercase and carry no dot, because ExtensionOf lowercases the extension and strips
// the dot before comparing.
const wchar_t* const kVideoExtensions[] = {L"mp4", L"m4v", L"mov", L"avi", L"wmv", L"asf", L"mpg", L"mpeg",
                                           L"mpe", L"m2v", L"m2ts", L"mts", L"m2t", L"ts", L"tp", L"trp",
                                           L"mkv", L"flv", L"webm", L"3gp", L"3g2", L"vob", L"vro", L"dvr-ms",
                                           L"wtv", L"mod", L"tod", L"dat"};
const wchar_t* const kAudioExtensions[] = {L"mp3", L"wav", L"wma", L"m4a", L"aac", L"ogg", L"oga", L"flac", L"ac3", L"aif", L"aiff"};
const wchar_t* const kImageExtensions[] = {L"jpg", L"jpeg", L"jpe", L"png", L"bmp", L"gif", L"tif", L"tiff", L"webp", L"mpo", L"jps"};
const wchar_t* const kRawExtensions[] = {L"cr2", L"cr3", L"crw", L"nef", L"nrw", L"arw", L"srf", L"sr2", L"dng",
                                         L"orf", L"rw2", L"pef", L"raf", L"srw", L"raw", L"3fr", L"kdc", L"mrw", L"x3f"};

// Adds to whatever filter already holds, so calls chain: the video table followed by the audio
// table gives "...;*.dat;*.mp3;...".
template <std::size_t N>
void AppendPatterns(CString& filter, const wchar_t* const (&exts)[N]) {
  for (const wchar_t* e : exts) {
    if (!filter.IsEmpty()) filter += L';';
    filter += L"*.";
    filter += e;
  }
}

// Takes the text after the last dot, and only when that dot comes after the last separator of
// either kind: "clip.MP4" gives "mp4", while "C:\a.b\file" gives an empty text because the dot
// lies in a folder name.
CString ExtensionOf(const wchar_t* path) {
  if (!path) return CString();
  CString p(path);
  int dot = p.ReverseFind(L'.');
  int slash = std::max(p.ReverseFind(L'/'), p.ReverseFind(L'\\'));
  if (dot < 0 || dot < slash) return CString();
  CString ext = p.Mid(dot + 1);
  ext.MakeLower();
  return ext;
}

template <std::size_t N>
bool HasExtension(const wchar_t* path, const wchar_t* const (&exts)[N]) {
  // A name with no extension is never of any kind.
  const CString ext = ExtensionOf(path);
  if (ext.IsEmpty()) return false;
  for (const wchar_t* e : exts)
    if (ext == e) return true;
  return false;
}

// Case-insensitive wildcard match (* any run, ? one character).
bool WildcardMatch(std::wstring_view name, std::wstring_view pattern) {
  // Greedy with backtracking to the last '*' only: on a mismatch the star takes one more character
  // and matching resumes after it. For "abc" against "a*c", 'a' matches, the star is noted at n=1,
  // 'c' fails on 'b', then n moves to 2 and 'c' matches. Stars left at the end match the empty
  // rest.
  std::size_t n = 0, p = 0, starP = std::wstring_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || FoldCaseLower(pattern[p]) == FoldCaseLower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::wstring_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// Ties that differ only in case are broken by exact comparison, so "A.mp4" and "a.mp4" always sort
// in the same order and std::sort gets a strict ordering.
bool LessNoCase(const fs::path& a, const fs::path& b) {
  const CString na = FromPath(a.filename());
  const CString nb = FromPath(b.filename());
  int c = na.CompareNoCase(nb);
  return c != 0 ? c < 0 : na < nb;
}

// An error opening or advancing the listing ends that folder quietly, keeping the entries gathered
// so far; the count returned includes the files of every sub-folder visited.
int Expand(const fs::path& folder, const CString& filter, bool recursive, CStringArray& out) {
  std::error_code ec;
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code sec;
    // symlink_status does not follow links, so a link to a folder is not a directory here and is
    // never entered.
    const fs::file_status link = it->symlink_status(sec);
    if (sec) continue;
    if (fs::is_directory(link)) {
      folders.push_back(it->path());
    } else if (fs::is_regular_file(it->status(sec)) && !sec) {
      if (MatchFileFilter(FromPath(it->path().filename()), filter)) files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end(), LessNoCase);
  for (const auto& f : files) out.Add(FromPath(f));
  int count = static_cast<int>(files.size());
  if (recursive) {
    std::sort(folders.begin(), folders.end(), LessNoCase);
    for (const auto& d : folders) count += Expand(d, filter, recursive, out);
  }
  return count;
}

}  // namespace

fs::path ToPath(const CString& path) {
  CString p(path);
  // Backslashes become '/' before conversion, so "a\b" and "a/b" name the same file.
  p.Replace(L'\\', L'/');
  return fs::path(WideToUtf8(p.View()));
}

CString FromPath(const fs::path& path) { return CString(Utf8ToWide(path.native())); }

void SetApplicationDataPath(const CString& folder) {
  std::lock_guard lock(g_folderMutex);
  g_appDataOverride = WithSeparator(folder);
}

void SetModulePath(const CString& folder) {
  std::lock_guard lock(g_folderMutex);
  g_moduleOverride = WithSeparator(folder);
}

CString WAGetApplicationDataPath() {
  {
    std::lock_guard lock(g_folderMutex);
    if (!g_appDataOverride.IsEmpty()) return g_appDataOverride;
  }
  return DefaultAppDataPath();
}

// The copy includes the terminator, so capacity must exceed the length: a 10-character path needs
// at least 11. On failure the buffer holds an empty string.
BOOL WAGetApplicationDataPath(wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return FALSE;
  const CString path = WAGetApplicationDataPath();
  if (path.IsEmpty() || path.GetLength() >= capacity) {
    buffer[0] = 0;
    return FALSE;
  }
  std::copy(path.GetString(), path.GetString() + path.GetLength() + 1, buffer);
  return TRUE;
}

CString WAGetModulePath() {
  {
    std::lock_guard lock(g_folderMutex);
    if (!g_moduleOverride.IsEmpty()) return g_moduleOverride;
  }
  return DefaultModulePath();
}

BOOL CreateDir(const CString& path) {
  if (path.IsEmpty()) return FALSE;
  std::error_code ec;
  const fs::path p = ToPath(path);
  // The error is ignored; the result rests on what exists afterwards, so an existing folder gives
  // TRUE and an existing file at that path gives FALSE.
  fs::create_directories(p, ec);
  return fs::is_directory(p, ec) ? TRUE : FALSE;
}

BOOL PathFileExists(const CString& path) {
  std::error_code ec;
  return !path.IsEmpty() && fs::exists(ToPath(path), ec) ? TRUE : FALSE;
}

BOOL PathIsDirectory(const CString& path) {
  std::error_code ec;
  return !path.IsEmpty() && fs::is_directory(ToPath(path), ec) ? TRUE : FALSE;
}

BOOL MatchFileFilter(const CString& fileName, const CString& filter) {
  CString f(filter);
  f.Trim();
  // An empty or whitespace-only filter, or a bare "*" or "*.*", takes every name.
  if (f.IsEmpty() || f == L"*.*" || f == L"*") return TRUE;
  int pos = 0;
  for (CString pattern = f.Tokenize(L";", pos); pos != -1; pattern = f.Tokenize(L";", pos)) {
    pattern.Trim();
    // "*.*" is taken as every name, including names with no dot, which WildcardMatch alone would
    // reject.
    if (pattern == L"*.*" || WildcardMatch(fileName.View(), pattern.View())) return TRUE;
  }
  return FALSE;
}

int ExpandDirectory(const CString& folder, const CString& filter, BOOL recursive, CStringArray& out) {
  std::error_code ec;
  const fs::path p = ToPath(folder);
  // An empty or non-folder path returns 0 and leaves out untouched.
  if (folder.IsEmpty() || !fs::is_directory(p, ec)) return 0;
  return Expand(p, filter, recursive != FALSE, out);
}

CString LoadVideoFileFilter() {
  CString f;
  AppendPatterns(f, kVideoExtensions);
  return f;
}

CString LoadAudioFileFilter() {
  CString f;
  AppendPatterns(f, kAudioExtensions);
  return f;
}

CString LoadImageFileFilter(BOOL includeRaw) {
  CString f;
  AppendPatterns(f, kImageExtensions);
  if (includeRaw) AppendPatterns(f, kRawExtensions);
  return f;
}

CString LoadAllMediaFileFilter() {
  CString f;
  AppendPatterns(f, kVideoExtensions);
  AppendPatterns(f, kAudioExtensions);
  AppendPatterns(f, kImageExtensions);
  AppendPatterns(f, kRawExtensions);
  return f;
}

BOOL IsAudioFile(const wchar_t* path) { return HasExtension(path, kAudioExtensions) ? TRUE : FALSE; }
BOOL IsImageFile(const wchar_t* path) {
  return HasExtension(path, kImageExtensions) || HasExtension(path, kRawExtensions) ? TRUE : FALSE;
}
// Only the exact extension "mp3", in any case.
BOOL IsMP3File(const wchar_t* path) { return ExtensionOf(path) == L"mp3" ? TRUE : FALSE; }
BOOL IsVideoFile(const wchar_t* path) { return HasExtension(path, kVideoExtensions) ? TRUE : FALSE; }

BOOL GetFileCreateTime(const CString& path, FILETIME* out) {
  if (!out || path.IsEmpty()) return FALSE;
  const std::string native = ToPath(path).native();
  struct statx sx {};
  // statx follows links and is asked for birth and modification times; the returned mask tells
  // whether the file system filled the birth time.
  if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    *out = FileTimeFromUnix(t.tv_sec, t.tv_nsec);
    return TRUE;
  }
  struct stat st {};
  // Reached when statx fails; stat gives only the modification time.
  if (::stat(native.c_str(), &st) != 0) return FALSE;
  *out = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return TRUE;
}

namespace host_sdk {

// The temporary name is hidden and sits in the target's folder, so the rename stays within one
// file system. O_EXCL makes each attempt a fresh file; up to 16 names are tried, but only while a
// name is taken (EEXIST): any other open error stops at once. The permission bits are given at
// creation, so the process umask still applies.
bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::error_code& error, fs::perms perms) {
  error.clear();
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder / ("." + path.filename().string() + "." + std::to_string(rng() % 1000000000ULL) + ".tmp");
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(perms));
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = std::error_code(errno, std::generic_category());
    return false;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // Short writes advance the pointer and continue; EINTR retries the same write.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::error_code(errno, std::generic_category());
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // fsync before the rename makes the data reach the disk before the new name points at it.
  if (!error && ::fsync(fd) != 0) error = std::error_code(errno, std::generic_category());
  if (::close(fd) != 0 && !error) error = std::error_code(errno, std::generic_category());
  if (!error && ::rename(temp.c_str(), path.c_str()) != 0) error = std::error_code(errno, std::generic_category());
  // On any failure the temporary file is removed and the target keeps its old content.
  if (error) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// The file is opened before the regular-file test, so folders and devices give nothing. Reading
// goes in 64 KiB chunks and gives up as soon as the total would pass maxBytes: with maxBytes 100,
// a 100-byte file is returned and a 101-byte file gives nothing. An empty file gives an empty
// string.
std::optional<std::string> ReadFileBytes(const fs::path& path, std::uintmax_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::string data;
  char chunk[65536];
  while (in) {
    in.read(chunk, sizeof chunk);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (data.size() + static_cast<std::size_t>(got) > maxBytes) return std::nullopt;
    data.append(chunk, static_cast<std::size_t>(got));
  }
  // bad() marks a read error; eof and fail after the last short read are the normal end.
  if (in.bad()) return std::nullopt;
  return data;
}

}  // namespace host_sdk
