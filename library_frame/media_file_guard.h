#pragma once
// Which media files "delete with files" may remove from the disc.

#include <vector>

#include "host_sdk/core/types.h"

// FALSE for a disc recording (".VOB", ".VRO": the disc's other files refer to
// it) and for a file that one of the items staying in the library still uses.
BOOL MayDeleteMediaFile(const CString& path, const std::vector<CString>& pathsStillUsed);
