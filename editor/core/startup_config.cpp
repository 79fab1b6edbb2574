/*
 * Reads the start-up settings from an INI file: the user number, language and caption first, then,
 * for user numbers 1 to 4, the icon, update address and path from that profile's own sections.
 */
#include "editor/core/startup_config.h"

#include "layout_core/ini_file_manager.h"

namespace qv {

const BrandingSections* BrandingSectionsFor(std::int32_t user_id) {
  static const BrandingSections kProfiles[4] = {
      {"ICO", "Ver", "zpath1", "lg"},
      {"ICO1", "Ver1", "zpath2", "lg1"},
      {"ICO2", "Ver2", "zpath3", "lg2"},
      {"ICO3", "Ver3", "zpath4", "lg3"},
  };
  // User 1 picks the first row and 4 the last. Zero, negatives and 5 upward give null, which
  // leaves hasProfile false and the three profile strings empty.
  if (user_id < 1 || user_id > 4) return nullptr;
  return &kProfiles[user_id - 1];
}

StartupConfig ReadStartupConfig(const std::filesystem::path& configFile) {
  StartupConfig cfg;
  TIniFileManager ini;
  if (!ini.LoadFromFile(configFile.string())) {
    cfg.error = ini.LastError();
    return cfg;
  }
  cfg.loaded = true;
  // A missing "uses" key gives 1, so the first profile is read.
  cfg.user_id = ini.ReadInteger("User", "uses", 1);
  cfg.lg = ini.ReadString("language", "lang", "cn");
  cfg.caption = ini.ReadString("Title", "Tit", "cn");
  if (const BrandingSections* s = BrandingSectionsFor(cfg.user_id)) {
    cfg.hasProfile = true;
    cfg.glyph = ini.ReadString(s->glyph, "ico", "cn");
    cfg.VersionURL = ini.ReadString(s->update, "VersionURL", "cn");
    cfg.z_path = ini.ReadString(s->path, "path", "cn");
  }
  return cfg;
}

}  // namespace qv
