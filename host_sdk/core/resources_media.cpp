// Texts and menus of the media room and the colour board room: columns,
// categories, format names, import and deletion messages, photo properties.

#include "host_sdk/core/resources_builtin.h"

namespace host_sdk::detail {

namespace {

// Many of these texts are formats: a caller using FormatResString must pass arguments that fit
// each %s and %d in order, or FormatError is raised; for example IDS_IMPORT_PROTECTED_FILE needs
// three strings and IDS_FORMAT_UNKNOWN two integers.
void AddMediaRoomStrings(ResourceTable& table) {
  // The failure messages ending in \n\n%s take one string for their whole list, and the lower-case
  // reason texts read as the second %s of a "%s: %s" line format, after a file name and a colon.
  // IDS_SCENE_NAME takes an integer then a string: 3 and an empty string give "Scene 3".
  // IDS_EXIF_SECONDS is a unit word rather than a caption, so it has no colon.
  table.AddStrings({
      {IDS_MEDIA_COL_NAME, L"Name"},
      {IDS_MEDIA_COL_DURATION, L"Duration"},
      {IDS_MEDIA_COL_SIZE, L"Size"},
      {IDS_MEDIA_COL_DATE, L"Date"},
      {IDS_MEDIA_COL_FORMAT, L"Format"},
      {IDS_MEDIA_CATEGORY_ALL, L"All Media"},
      {IDS_MEDIA_CATEGORY_VIDEO, L"Videos"},
      {IDS_MEDIA_CATEGORY_AUDIO, L"Audio"},
      {IDS_MEDIA_CATEGORY_PHOTO, L"Photos"},
      {IDS_MEDIA_CATEGORY_3D, L"3D Media"},
      {IDS_MEDIA_UP_ONE_LEVEL_TIP, L"Back to the media files"},
      {IDS_MEDIA_SHADOW_IN_PROGRESS, L"Making the shadow file"},
      {IDS_MEDIA_SHADOW_READY, L"Shadow file ready"},
      {IDS_MEDIA_SOURCE_FORMAT, L"Source format"},
      {IDS_MEDIA_SOURCE_FORMAT_3D, L"3D"},
      {IDS_FORMAT_UNKNOWN, L"Unknown (%d.%d)"},
      // import
      {IDS_THIS_PROGRAM, L"this program"},
      {IDS_RAW_CONVERT_NO_SPACE, L"There is not enough free disk space to convert the raw picture."},
      {IDS_IMPORT_NO_VIDEO_STREAM, L"The file holds no video stream that can be shown."},
      {IDS_IMPORT_PROTECTED_FILE, L"%s%s is copy-protected and cannot be used in %s."},
      {IDS_IMPORT_VIDEO_TOO_SHORT, L"Videos shorter than one second cannot be imported."},
      {IDS_RAW_CONVERT_TITLE, L"Convert Raw Pictures"},
      {IDS_RAW_CONVERT_QUESTION, L"%s is a camera raw picture. Convert it to %s and import the copy?"},
      {IDS_RAW_CONVERT_FAILED, L"These files could not be converted to JPEG, so they were not imported:\n\n%s"},
      {IDS_RAW_CONVERT_FAILED_LINE, L"%s: %s"},
      {IDS_RAW_NOT_RAW, L"it is not a raw picture this program can read."},
      {IDS_RAW_DAMAGED, L"its picture data is damaged and cannot be decoded."},
      {IDS_RAW_NOT_WRITTEN, L"the JPEG copy could not be written into %s."},
      {IDS_RAW_NO_DECODER, L"this installation has no raw picture decoder."},
      {IDS_SCENE_NAME, L"Scene %d%s"},
      // deletion and audio extraction
      {IDS_DELETE_PERMISSION_DENIED, L"You have no permission to delete %s."},
      {IDS_DELETE_LOCKED_FILE, L"%s is in use by another program. Delete it from the disk anyway?"},
      {IDS_DELETE_FILE_CONFIRM, L"Delete %s from the disk as well? It cannot be restored."},
      {IDS_EXTRACT_AUDIO_FILE_LOCKED, L"The output file is in use by another program. Choose another file."},
      {IDS_ROTATED_PHOTOS_SAVED, L"Each turned picture is saved as a new file; the original stays as it was.\n\n%s"},
      {IDS_PICTURES_UNREADABLE,
       L"These pictures cannot be read, so the library shows no picture of them. The files may be damaged.\n\n%s"},
      {IDS_PHOTOS_NOT_TURNED, L"These pictures could not be turned; no copy of them was made.\n\n%s"},
      {IDS_PHOTO_TURN_FAILED_LINE, L"%s: %s"},
      {IDS_PHOTO_TURN_UNREADABLE, L"its picture cannot be read. The file may be damaged or missing."},
      {IDS_PHOTO_TURN_TOO_LARGE, L"the picture is larger than the library can turn (more than 268 megapixels)."},
      {IDS_PHOTO_TURN_NOT_WRITTEN, L"the turned copy could not be written into %s."},
      // photo properties; the value follows the caption after one blank
      {IDS_EXIF_CAMERA_MAKER, L"Camera maker:"},
      {IDS_EXIF_CAMERA_MODEL, L"Camera model:"},
      {IDS_EXIF_DATE_TAKEN, L"Date taken:"},
      {IDS_EXIF_DIMENSIONS, L"Dimensions:"},
      {IDS_EXIF_EXPOSURE_TIME, L"Exposure time:"},
      {IDS_EXIF_F_NUMBER, L"F-number:"},
      {IDS_EXIF_FLASH, L"Flash:"},
      {IDS_EXIF_SECONDS, L"sec"},
  });
}

// One name per format; the video code and file format tables share names.
void AddFormatNames(ResourceTable& table) {
  // The video and file format names sit in one list; IDS_FORMAT_UNKNOWN is added with the room
  // strings instead, and with 2 and 1 it gives "Unknown (2.1)". A later AddStrings with one of
  // these ids replaces the name here, since the table keeps the last text per id.
  table.AddStrings({
      {IDS_FORMAT_MPEG1, L"MPEG-1"},
      {IDS_FORMAT_MPEG2, L"MPEG-2"},
      {IDS_FORMAT_VCD, L"Video CD"},
      {IDS_FORMAT_DVD_VIDEO, L"DVD-Video"},
      {IDS_FORMAT_MPEG4, L"MPEG-4"},
      {IDS_FORMAT_AVCHD, L"AVCHD"},
      {IDS_FORMAT_H264, L"H.264"},
      {IDS_FORMAT_AVI, L"AVI"},
      {IDS_FORMAT_WMV, L"Windows Media Video"},
      {IDS_FORMAT_HEVC, L"HEVC"},
      {IDS_FORMAT_QUICKTIME, L"QuickTime"},
      {IDS_FORMAT_FLASH_VIDEO, L"Flash Video"},
      {IDS_FORMAT_DV, L"DV"},
      {IDS_FORMAT_MOTION_JPEG, L"Motion JPEG"},
      {IDS_FORMAT_DVD_VR, L"DVD-VR"},
      {IDS_FORMAT_DVD_PLUS_VR, L"DVD+VR"},
      {IDS_FORMAT_MPEG2_TS, L"MPEG-2 Transport Stream"},
      {IDS_FORMAT_MATROSKA, L"Matroska"},
      {IDS_FORMAT_3GP, L"3GP"},
      {IDS_FORMAT_WEBM, L"WebM"},
      {IDS_FORMAT_BMP, L"BMP"},
      {IDS_FORMAT_JPEG, L"JPEG"},
      {IDS_FORMAT_GIF, L"GIF"},
      {IDS_FORMAT_PNG, L"PNG"},
      {IDS_FORMAT_TIFF, L"TIFF"},
      {IDS_FORMAT_TGA, L"TGA"},
      {IDS_FORMAT_PCX, L"PCX"},
      {IDS_FORMAT_ICO, L"Icon"},
      {IDS_FORMAT_WMF, L"Windows Metafile"},
      {IDS_FORMAT_EMF, L"Enhanced Metafile"},
      {IDS_FORMAT_JPEG2000, L"JPEG 2000"},
      {IDS_FORMAT_CAMERA_RAW, L"Camera Raw"},
      {IDS_FORMAT_MPO, L"MPO (3D)"},
      {IDS_FORMAT_JPS, L"JPS (3D)"},
      {IDS_FORMAT_MPEG_AUDIO, L"MPEG Audio"},
      {IDS_FORMAT_WAV, L"WAV"},
      {IDS_FORMAT_AC3, L"AC-3"},
      {IDS_FORMAT_MP3, L"MP3"},
      {IDS_FORMAT_WMA, L"Windows Media Audio"},
      {IDS_FORMAT_AAC, L"AAC"},
      {IDS_FORMAT_VORBIS, L"Ogg Vorbis"},
      {IDS_FORMAT_FLAC, L"FLAC"},
      {IDS_FORMAT_AIFF, L"AIFF"},
      {IDS_FORMAT_AMR, L"AMR"},
      {IDS_FORMAT_LPCM, L"LPCM"},
      {IDS_FORMAT_DTS, L"DTS"},
  });
}

// Column titles of the colour board room; "Name" and "Date" have their own ids here, apart from
// the media room's, so a change to one room's title leaves the other as it is.
void AddColorBoardStrings(ResourceTable& table) {
  table.AddStrings({
      {IDS_BOARD_COL_NAME, L"Name"},
      {IDS_BOARD_COL_RED, L"Red"},
      {IDS_BOARD_COL_GREEN, L"Green"},
      {IDS_BOARD_COL_BLUE, L"Blue"},
      {IDS_BOARD_COL_DATE, L"Date"},
  });
}

// The room removes or greys entries by command for the selection at hand:
// the three track entries lead, and the separator after them goes when all
// three are removed; the entry after Properties goes in the scene view.
MenuTemplate MediaRoomMenu() {
  // One top-level popup holds every entry, so it is item 0 of the template. Commands are given as
  // bare numbers rather than named ids; a number changed here must change with whatever handles
  // that command. The separators all carry id 0, so only their position tells them apart.
  return MenuTemplate{{Popup(L"Media", {
                                           Command(1829, L"Add to Overlay Track"),
                                           Command(2617, L"Add to Voice Track"),
                                           Command(2619, L"Add to Music Track"),
                                           Separator(),
                                           Command(1830, L"Insert into Timeline"),
                                           Command(17301, L"Insert as 3D Clip"),
                                           Separator(),
                                           Command(1834, L"Detect Scenes..."),
                                           Command(1835, L"View Scenes"),
                                           Separator(),
                                           Command(5492, L"Rotate Right"),
                                           Command(5493, L"Rotate Left"),
                                           Command(17053, L"3D Source Format..."),
                                           Command(4998, L"Extract Audio..."),
                                           Command(5563, L"Open in Editor..."),
                                           Command(7032, L"Replace Clip on Timeline"),
                                           Separator(),
                                           Command(1833, L"Rename"),
                                           Command(2674, L"Rename to File Name"),
                                           Command(1832, L"Delete"),
                                           Separator(),
                                           Command(11590, L"Search Media..."),
                                           Command(1836, L"Properties..."),
                                           Command(16852, L"Open File Location"),
                                       })}};
}

// Same shape as the media menu: one popup at item 0, with a separator at position 1 between Add to
// Timeline and the naming and deletion entries.
MenuTemplate ColorBoardRoomMenu() {
  return MenuTemplate{
      {Popup(L"Colour Board", {Command(1838, L"Add to Timeline"), Separator(), Command(1840, L"Rename"),
                              Command(2676, L"Name by Colour"), Command(1839, L"Delete")})}};
}

}  // namespace

// Called once, from HostResources' initialiser, on a table no other caller can reach yet. The
// three string lists go in before the two menus; the order matters only if two lists share an id,
// and then the later list's text stays.
void AddMediaResources(ResourceTable& table) {
  AddMediaRoomStrings(table);
  AddFormatNames(table);
  AddColorBoardStrings(table);
  // AddMenu takes the template by value and moves it into the map, so the freshly built menu is
  // moved in rather than copied.
  table.AddMenu(IDR_MENU_MEDIA_ROOM, MediaRoomMenu());
  table.AddMenu(IDR_MENU_COLOR_BOARD_ROOM, ColorBoardRoomMenu());
}

}  // namespace host_sdk::detail
