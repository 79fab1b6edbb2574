#pragma once
// File operations of the host that go beyond naming and listing files:
// deleting folders, following shortcuts, free space, file references and
// locks, permissions, shared libraries, and whether a window takes dropped
// files. Paths take '\' as well as '/' (see files.h).

#include "host_sdk/core/types.h"

// --- deleting folders
// Deletes the folder with everything in it. Refused (FALSE, nothing deleted):
// an empty or relative path, the file system root, a mount point, the home
// folder and any folder holding one of these (IsProtectedFolder). Symbolic
// links are removed as links and never followed, and the walk does not enter
// another file system mounted inside the folder. When the folder itself is a
// link, only the link goes. TRUE when the folder is gone afterwards; FALSE when
// it was missing, refused or not everything could be deleted (what could, is gone).
BOOL WADeleteDirectory(const CString& folder);

// --- shortcuts
// The file a shortcut stands for: a symbolic link is followed to its final
// target; a ".desktop" entry of type Link to the file its URL names (a
// file:// address or an absolute path). Anything else, a shortcut to a web
// address, and a chain of links that does not end come back unchanged.
CString ExpandShortcut(const CString& path);

// --- free space
struct ULARGE_INTEGER {
  ULONGLONG QuadPart = 0;
};
// Bytes free for the calling user, bytes in all, and bytes free in all on the
// file system holding the path (an existing file or folder). Any out pointer
// may be null. FALSE when the path does not exist.
BOOL GetDiskFreeSpaceExW(LPCWSTR path, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes);

// --- file references
// The library's references on the files it lists. While a file has one, it
// is held open with a shared advisory lock (fcntl), so programs that honour
// such locks see it in use. References count: each AddRef needs a Release.
// Different spellings of one path (backslashes, "..", links) are one file.
void FileLocker_AddRef(const CString& path);
// FALSE when the path had no reference.
BOOL FileLocker_Release(const CString& path);
// How many references the file has here (0 for none).
int FileLocker_GetRefCount(const CString& path);
// TRUE while the file has a reference here, or another holder keeps an
// advisory record lock (fcntl or open-file-description lock) on it.
BOOL IsFileLocked(const CString& path);
// TRUE when something besides the caller's own ownReferences references holds
// the file: more references here, or another holder's record lock.
BOOL IsFileHeldByOthers(const CString& path, int ownReferences);

// TRUE when the calling user may not delete the file: its folder is not
// writable (read-only file system included), or the folder is sticky and
// neither it nor the file belongs to the user. FALSE for a missing file.
BOOL IsPermissionDenied(const CString& path);

// --- shared libraries
// The generic function type: callers cast it to the symbol's own type.
using FARPROC = void (*)();
// Loads a shared library by its absolute path only: a bare or relative name
// would be looked up in the search path or the working folder, where anyone
// could have put a library of that name. Null when refused or not loadable.
HMODULE LoadLibraryW(LPCWSTR path);
// Null for an unknown module or a missing symbol.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// FALSE for a module that LoadLibraryW did not hand out (or already freed as
// often as it was loaded).
BOOL FreeLibrary(HMODULE module);

// --- dropped files
// Sets or clears the window's WS_EX_ACCEPTFILES style.
void DragAcceptFiles(HWND hwnd, BOOL accept);

namespace host_sdk {

// Whether WADeleteDirectory refuses the folder (see there).
bool IsProtectedFolder(const CString& folder);

}  // namespace host_sdk
