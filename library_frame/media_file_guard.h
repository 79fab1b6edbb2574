#pragma once
// Which media files "delete with files" may remove from the disc.

#include <vector>

#include "host_sdk/core/types.h"

// FALSE for a disc recording (".VOB", ".VRO": the disc's other files refer to
// it), for one of the program's own files, and for a file that one of the
// items staying in the library still reads, by whatever path it reads it.
BOOL MayDeleteMediaFile(const CString& path, const std::vector<CString>& pathsStillUsed);

// TRUE when both paths reach the same file (device and inode), or, for files
// that cannot be looked at, when they are spelled alike.
bool IsSameMediaFile(const CString& first, const CString& second);
