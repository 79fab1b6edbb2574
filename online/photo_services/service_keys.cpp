/*
 * Reads the optional service settings file and turns its name = value lines into the album and
 * sound settings, and builds the notice shown when some are missing. FindServiceSettingsFile takes
 * the path from the environment variable before the per-user registry value and reads the whole
 * file. Each Load function reads the file again on every call and hands its text to a parser; both
 * parsers share ForEachValue. MissingSettingsNotice looks the file up again so it can say where
 * the settings belong.
 */
#include "online/photo_services/service_keys.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/settings.h"

namespace {

// Strips spaces, tabs and carriage returns from both ends. A line made only of those gives an
// empty string, so the caller skips it as blank.
std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

void ForEachValue(const std::string& text,
                  const std::function<void(const std::string&, const CString&)>& take) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trimmed(line);
    // Blank lines, lines starting with '#' and lines without '=' are skipped. Only the first '='
    // splits the line, so "a = b=c" gives the name "a" and the value "b=c". Values are decoded
    // from UTF-8.
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    take(Trimmed(line.substr(0, eq)), CString(Utf8ToWide(Trimmed(line.substr(eq + 1)))));
  }
}

// The same file the photo service's keys come from.
std::string ConfigText() { return FindServiceSettingsFile().text; }

}  // namespace

ServiceSettingsFile FindServiceSettingsFile() {
  ServiceSettingsFile file;
  if (const char* env = std::getenv("QV_PHOTO_SERVICE_CONFIG"); env && *env) {
    file.path = env;
  } else {
    StringReg named(HKEY_CURRENT_USER, QNV_REG_PATH() + CString(L"\\Flickr"), L"ConfigFile", L"");
    if (named.Load()) file.path = WideToUtf8(static_cast<CString>(named).View());
  }
  // An empty path, or a file that will not open, leaves readable false and text empty. The notice
  // reports each of these cases in its own words.
  if (file.path.empty()) return file;
  std::ifstream in(file.path, std::ios::binary);
  if (!in) return file;
  std::ostringstream text;
  text << in.rdbuf();
  file.readable = !in.bad();
  file.text = text.str();
  return file;
}

CString MissingSettingsNotice(UINT head, const std::vector<UINT>& missing) {
  if (missing.empty()) return CString();
  CString list;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // Every item after the first is preceded by a joiner, and the last item gets its own joiner:
    // three items give a, JOIN, b, LAST_JOIN, c.
    if (i > 0)
      list +=
          LoadResString(i + 1 == missing.size() ? IDS_ONLINE_SETTINGS_LAST_JOIN : IDS_ONLINE_SETTINGS_JOIN);
    list += LoadResString(missing[i]);
  }
  const ServiceSettingsFile file = FindServiceSettingsFile();
  const CString path(Utf8ToWide(file.path));
  const CString where = file.path.empty() ? LoadResString(IDS_ONLINE_SETTINGS_FILE_NONE)
                        : file.readable   ? FormatResString(IDS_ONLINE_SETTINGS_FILE_ADD, path)
                                          : FormatResString(IDS_ONLINE_SETTINGS_FILE_UNREADABLE, path);
  return FormatResString(head, list) + L"\n\n" + where;
}

AlbumServiceConfig ParseAlbumServiceConfig(const std::string& text) {
  AlbumServiceConfig config;
  ForEachValue(text, [&](const std::string& name, const CString& value) {
    if (name == "album_accounts") {
      config.accounts = value;
      config.accounts.TrimRight(L'/');
    }
    if (name == "album_feed") {
      config.feed = value;
      config.feed.TrimRight(L'/');
    }
  });
  return config;
}

SoundServiceConfig ParseSoundServiceConfig(const std::string& text) {
  SoundServiceConfig config;
  ForEachValue(text, [&](const std::string& name, const CString& value) {
    // Both values are kept exactly as written; nothing here checks the key's form or the server
    // name.
    if (name == "sound_api_key") config.apiKey = value;
    if (name == "sound_server") config.server = value;
  });
  return config;
}

AlbumServiceConfig LoadAlbumServiceConfig() { return ParseAlbumServiceConfig(ConfigText()); }
SoundServiceConfig LoadSoundServiceConfig() { return ParseSoundServiceConfig(ConfigText()); }
