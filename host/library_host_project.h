#pragma once
// The demo host's project: what the user put into the media room (items and
// the media room's folders), kept between runs as a host keeps it in its own
// project. The panel hands the records out (CollectMediaEntries) and takes
// them back (ReloadMediaRoom); this file stores them.

#include <filesystem>
#include <string>
#include <vector>

#include "library_panel/library_contract.h"

namespace library_host {

// The project file in the host's data folder.
std::filesystem::path MediaProjectPath(const std::filesystem::path& dataDir);

// Encoding of the records; Decode throws std::runtime_error on a damaged or
// foreign file (nothing is handed out then).
std::string EncodeMediaRecords(const MediaRoomItemList& records);
MediaRoomItemList DecodeMediaRecords(const std::string& bytes);

// Collects the panel's records and writes them through a temporary file and a
// rename; false with *error set when the file cannot be written.
bool SaveMediaProject(CLibrary* panel, const std::filesystem::path& file, std::string* error);
// Hands the project's records back to the panel; the number of records, -1
// without a project, and -1 with *error set for a damaged file.
int LoadMediaProject(CLibrary* panel, const std::filesystem::path& file, std::string* error);

// The colour boards' names: the panel's state file keeps each board's colour
// and time but has no place for its name, so the host keeps the names in a
// file of its own beside it, by colour.
std::filesystem::path ColourBoardNamesPath(const std::filesystem::path& dataDir);
bool SaveColourBoardNames(CLibrary* panel, const std::filesystem::path& file, std::string* error);
// Renames the boards the panel lists to the kept names; the number renamed,
// -1 without a file, and -1 with *error set for a damaged file.
int LoadColourBoardNames(CLibrary* panel, const std::filesystem::path& file, std::string* error);

}  // namespace library_host
