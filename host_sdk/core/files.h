#pragma once
// File and folder helpers of the host: application-data and module folders,
// folder creation and expansion, the media filters and file-kind tests, file
// times. The host's paths use '\' as well as '/'; both separate folders here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "host_sdk/core/types.h"

inline constexpr wchar_t kPathSeparator = L'/';

// --- path boundary (wide text <-> file system, UTF-8 on disk)
std::filesystem::path ToPath(const CString& path);
CString FromPath(const std::filesystem::path& path);

// --- host folders. Both end with a separator. Tests and the demo host point
// them somewhere with the setters; an empty text restores the default
// ($XDG_DATA_HOME or ~/.local/share + "/library-host/"; the executable's folder).
void SetApplicationDataPath(const CString& folder);
void SetModulePath(const CString& folder);
CString WAGetApplicationDataPath();
// Buffer form: FALSE when there is no folder or it does not fit (terminator included).
BOOL WAGetApplicationDataPath(wchar_t* buffer, int capacity);
CString WAGetModulePath();

// --- folders and files
// Creates the folder with its parents; TRUE when it exists afterwards.
BOOL CreateDir(const CString& path);
BOOL PathFileExists(const CString& path);
BOOL PathIsDirectory(const CString& path);
// The files of a folder matching a filter ("*.mp4;*.avi", case-insensitive;
// empty or "*.*" takes every file), appended to out as full paths: the files of
// each folder sorted by name, then its sub-folders when recursive. Folder links
// are not followed. Returns the number of files added.
int ExpandDirectory(const CString& folder, const CString& filter, BOOL recursive, CStringArray& out);
// Whether a file name matches one of the filter's patterns (* and ? wildcards).
BOOL MatchFileFilter(const CString& fileName, const CString& filter);

// --- media filters: patterns joined with ';'
CString LoadVideoFileFilter();
CString LoadAudioFileFilter();
// Camera raw photos are left out unless asked for.
CString LoadImageFileFilter(BOOL includeRaw);
CString LoadAllMediaFileFilter();
// By extension, case-insensitive.
BOOL IsAudioFile(const wchar_t* path);
BOOL IsImageFile(const wchar_t* path);  // raw photos included
BOOL IsMP3File(const wchar_t* path);
BOOL IsVideoFile(const wchar_t* path);

// Birth time where the file system keeps one, else the modification time.
BOOL GetFileCreateTime(const CString& path, FILETIME* out);

namespace host_sdk {

// Writes to a temporary name in the same folder, flushes it, then renames it
// over path, so a crash leaves either the old or the new file. The file gets
// the permission bits given (owner read/write by default).
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error,
                         std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
// The whole file, or nothing when it is missing, unreadable or above maxBytes.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes);

}  // namespace host_sdk
