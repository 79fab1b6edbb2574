#pragma once
// The demo host's media: a folder of clips, photos and a sound, made on the
// first start with the FFmpeg libraries when the user names no folder of
// their own, and handed to the plug-in's media room as host records.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class CLibrary;

namespace library_host {

class RawCopies;

// The sample folder under dataDir, made (once) when it holds no media file.
// Empty when it cannot be made.
std::filesystem::path EnsureSampleMedia(const std::filesystem::path& dataDir);
// The media files of a folder (not its subfolders), by name.
std::vector<std::filesystem::path> MediaFilesIn(const std::filesystem::path& folder);
// What became of a folder handed to the panel.
struct MediaHandOver {
  int handed = 0;    // media files handed to the media room
  int imported = 0;  // of them, those the media room holds now
  // Raw pictures, handed to the panel's import as the import dialog hands
  // them: it asks whether to convert them and imports the converted copies
  // (in the host's default folder) when that import has run.
  std::vector<std::filesystem::path> raw;
  int rawHeld = 0;  // raw pictures whose converted copy the media room holds already
  // Each file left out, with the reason, in name order.
  std::vector<std::pair<std::filesystem::path, std::string>> leftOut;
};

// Hands the folder's media files to the panel's media room, named as the
// import command names them (the file name with its extension), and its raw
// pictures to the panel's import, but for those whose converted copy the
// room holds or that could not be converted, as the record of conversions
// knows them; without convertRaw (a run that leaves the user's files alone)
// the raw pictures are left out.
MediaHandOver HandMediaToPanel(CLibrary* panel, const std::filesystem::path& folder, bool convertRaw = true,
                               const RawCopies* copies = nullptr);

}  // namespace library_host
