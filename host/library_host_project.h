#pragma once
// The demo host's project: what the user put into the media room (items and
// the media room's folders), kept between runs as a host keeps it in its own
// project. The panel hands the records out (CollectMediaEntries) and takes
// them back (ReloadMediaRoom); this file stores them.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "library_panel/library_contract.h"

namespace library_host {

// The project file in the host's data folder.
std::filesystem::path MediaProjectPath(const std::filesystem::path& dataDir);

// Encoding of the records; Decode throws std::runtime_error on a damaged or
// foreign file (nothing is handed out then).
std::string EncodeMediaRecords(const MediaRoomItemList& records);
MediaRoomItemList DecodeMediaRecords(const std::string& bytes);

// The project file's bytes for the panel's records now (the host writes
// them through a temporary file and a rename).
std::string EncodeMediaProject(CLibrary* panel);
// What a project handed back to the panel held.
struct LoadedProject {
  bool found = false;  // false without a project or with a damaged one
  int items = 0;       // media records (the folders' records not among them)
  int folders = 0;
  int held = 0;  // media items the media room holds afterwards
};
// Hands the project's records back to the panel; *error is set for a damaged file.
LoadedProject LoadMediaProject(CLibrary* panel, const std::filesystem::path& file, std::string* error);

// The colour boards' names: the panel's state file keeps each board's colour
// and time but has no place for its name, so the host keeps the names in a
// file of its own beside it, by colour.
std::filesystem::path ColourBoardNamesPath(const std::filesystem::path& dataDir);
// The name file's bytes for the boards the panel lists now.
std::string EncodeColourBoardNames(CLibrary* panel);
// Each board's colour and name; throws std::runtime_error on a damaged or foreign file.
std::vector<std::pair<unsigned, CString>> DecodeColourBoardNames(const std::string& bytes);
// Renames the boards the panel lists to the kept names; the number renamed,
// -1 without a file, and -1 with *error set for a damaged file.
int LoadColourBoardNames(CLibrary* panel, const std::filesystem::path& file, std::string* error);

}  // namespace library_host
