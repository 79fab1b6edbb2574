#pragma once
// The application's keys for the photo service and the service's addresses.
// They are issued to whoever runs the program and never live in the
// repository: they are read from a small text file named by the environment
// variable QV_PHOTO_SERVICE_CONFIG, else by the setting "ConfigFile" under
// QNV_REG_PATH()\Flickr. The file holds "name = value" lines:
//
//   api_key = <32 lowercase hex digits>
//   shared_secret = <16 lowercase hex digits>
//   site = https://www.example.org      (scheme and host of the web site)
//   api = https://api.example.org       (scheme and host of the API, optional)
//
// '#' starts a comment line. Missing values stay empty.

#include "host_sdk/core/types.h"

struct FlickrConfig {
  CString apiKey;
  CString sharedSecret;
  CString site;  // no trailing "/"
  CString api;   // no trailing "/"
  // The site with a trailing "/": reaching it in the login browser means the user left.
  CString SiteRoot() const { return site + L"/"; }
};

// Reads the file; values it lacks stay empty (the dialog then cannot sign in).
FlickrConfig LoadFlickrConfig();
FlickrConfig ParseFlickrConfig(const std::string& text);
