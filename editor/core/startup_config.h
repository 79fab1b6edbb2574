#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv {

// The sections one branding profile reads in "system/config.ini", and the key
// of its home caption in the language files.
struct BrandingSections {
  const char* glyph;
  const char* update;
  const char* path;
  const char* homeKey;
};

// Profiles 1 to 4; null for any other number.
const BrandingSections* BrandingSectionsFor(std::int32_t user_id);

// What the main window takes from "system/config.ini" at start.
struct StartupConfig {
  bool loaded = false;
  std::string error;        // the settings-file manager's last error when not loaded
  std::int32_t user_id = 0;  // 0 when the file does not load
  std::string lg = "cn";
  std::string caption;
  bool hasProfile = false;   // a profile section set was read
  std::string glyph;         // file name in system/cur/ under the current folder
  std::string VersionURL;
  std::string z_path;
};

StartupConfig ReadStartupConfig(const std::filesystem::path& configFile);

}  // namespace qv
