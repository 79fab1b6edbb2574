/*
 * Turns the text of the service settings file into a FlickrConfig. Each line that is not a comment
 * is split at its first '=', both sides are trimmed, and four known names fill the matching
 * fields.
 */
#include "online/photo_services/flickr_config.h"

#include <sstream>

#include "online/photo_services/service_keys.h"

namespace {

std::string Trimmed(const std::string& s) {
  // Strips spaces, tabs and CR, so CRLF files parse like LF files. A line of blanks only becomes
  // empty.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

CString WithoutTrailingSlash(CString s) {
  // TrimRight removes every trailing slash, so a value ending in two slashes keeps neither.
  s.TrimRight(L'/');
  return s;
}

}  // namespace

FlickrConfig ParseFlickrConfig(const std::string& text) {
  FlickrConfig config;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    // Lines without '=' are skipped. The value keeps any later '=' characters.
    if (eq == std::string::npos) continue;
    const std::string name = Trimmed(line.substr(0, eq));
    const CString value(Utf8ToWide(Trimmed(line.substr(eq + 1))));
    // Unknown names are ignored. When a name is repeated, the last value wins.
    if (name == "api_key") config.apiKey = value;
    else if (name == "shared_secret") config.sharedSecret = value;
    else if (name == "site") config.site = WithoutTrailingSlash(value);
    else if (name == "api") config.api = WithoutTrailingSlash(value);
  }
  // With no api line the API address is the site itself.
  if (config.api.IsEmpty()) config.api = config.site;
  return config;
}

FlickrConfig LoadFlickrConfig() { return ParseFlickrConfig(FindServiceSettingsFile().text); }
