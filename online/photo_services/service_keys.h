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
