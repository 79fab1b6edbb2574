#pragma once
// The panel's side of "library.cfg": where the file lies and when it is read
// and written. Kept apart from the file's format (library_state_file.h),
// which the fuzz target of the state file links without the panel.

#include "host_sdk/core/types.h"
#include "library_panel/library_state_file.h"

// appDataFolder is the host's application-data folder, ending with a separator.
void ReadLibraryStateFile(const CString& appDataFolder, const LibraryStateRooms& rooms);
void WriteLibraryStateFile(const CString& appDataFolder, const LibraryStateRooms& rooms);
