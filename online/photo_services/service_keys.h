#pragma once
// Where the album and sound services are, and the sound service's key. Like
// the photo service's keys they never live in the repository: they come from
// the same configuration file (see flickr_config.h), from these lines:
//
//   album_accounts = https://accounts.example.org   (sign-in service, https only)
//   album_feed = https://albums.example.org         (where the pages read albums)
//   sound_api_key = <32 lowercase hex digits>
//   sound_server = freesound.example.org             (host name of the sound site)

#include <string>
#include <vector>

#include "host_sdk/core/types.h"

struct AlbumServiceConfig {
  CString accounts;  // scheme and host, no trailing "/"
  CString feed;
};

struct SoundServiceConfig {
  CString apiKey;
  CString server;
};

AlbumServiceConfig ParseAlbumServiceConfig(const std::string& text);
SoundServiceConfig ParseSoundServiceConfig(const std::string& text);
AlbumServiceConfig LoadAlbumServiceConfig();
SoundServiceConfig LoadSoundServiceConfig();

// The settings file as the user named it: by the environment variable
// QV_PHOTO_SERVICE_CONFIG, else by the setting "ConfigFile" under
// QNV_REG_PATH()\Flickr. The path is empty when neither names one.
struct ServiceSettingsFile {
  std::string path;
  bool readable = false;
  std::string text;  // what the file holds when it could be read
};
ServiceSettingsFile FindServiceSettingsFile();

// What a dialog says when its service lacks settings: its own head text (a
// format taking the list of what is missing), the texts of the missing
// settings, and where they go: the file named, or how to name one. Empty when
// nothing is missing.
CString MissingSettingsNotice(UINT head, const std::vector<UINT>& missing);
