#pragma once
// The demo host's media: a folder of clips, photos and a sound, made on the
// first start with the FFmpeg libraries when the user names no folder of
// their own, and handed to the plug-in's media room as host records.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class CDefaultSetting;
class CLibrary;

namespace library_host {

// The sample folder under dataDir, made (once) when it holds no media file.
// Empty when it cannot be made.
std::filesystem::path EnsureSampleMedia(const std::filesystem::path& dataDir);
// Makes "media" under dataDir the host's default folder (where the plug-in
// writes turned photos and converted raw pictures), made when missing, so
// they stay with the host's own files and out of the user's home folder.
// Returns the folder.
std::filesystem::path UseHostMediaFolder(const std::filesystem::path& dataDir, CDefaultSetting& defaults);
// The media files of a folder (not its subfolders), by name.
std::vector<std::filesystem::path> MediaFilesIn(const std::filesystem::path& folder);
// What became of a folder handed to the panel.
struct MediaHandOver {
  int handed = 0;    // media files handed to the media room
  int imported = 0;  // of them, those the media room holds now
  // Each file left out, with the reason, in name order.
  std::vector<std::pair<std::filesystem::path, std::string>> leftOut;
};

// Hands the folder's media files to the panel's media room, named as the
// import command names them (the file name with its extension).
MediaHandOver HandMediaToPanel(CLibrary* panel, const std::filesystem::path& folder);

}  // namespace library_host
