// Language files and the configuration that chooses them, the way the main
// window uses them: the configuration read at start, the captions read from
// the chosen language file, and the language menu storing the other language
// in the configuration. The menu's save either is refused, leaving the file
// alone, or the configuration reads back with every value as before but the
// language; the captions read the same from the language file whatever the
// menu did.
//
// Input: two bytes giving the length of the configuration, the configuration,
// then the language file.
#include <filesystem>
#include <string>
#include <vector>

#include "editor/core/startup_config.h"
#include "fuzz/fuzz_target.h"
#include "layout_core/ini_file_manager.h"

namespace {

// Sections and keys the forms read: the main window's captions (key "lg"),
// the home caption per profile, the text dialog's keys by language code.
const char* const kSections[] = {"home",    "b_Load",   "i_dxf",    "b_save", "lock",   "lockdown", "copy2",
                                 "pate2",   "double",   "delcir",   "b_video", "Animatio", "b_word",  "stop",
                                 "play",    "first",    "last",     "b_outbmp", "b_outsd", "b_language", "layer",
                                 "b_cj_add", "b_cj_del", "f4_grp2", "f11_TabSheet3", "f13_l1"};
const char* const kKeys[] = {"lg", "lg1", "lg2", "lg3", "cn", "en"};

// The captions a form shows: its text, or "cn" when the file lacks the key.
std::vector<std::string> Captions(const std::filesystem::path& file) {
  qv::TIniFileManager ini;
  if (!ini.LoadFromFile(file.string())) return {"not loaded"};
  std::vector<std::string> out;
  for (const char* section : kSections)
    for (const char* key : kKeys) out.push_back(ini.ReadString(section, key, "cn"));
  return out;
}

bool SameStart(const qv::StartupConfig& a, const qv::StartupConfig& b) {
  return a.loaded == b.loaded && a.user_id == b.user_id && a.caption == b.caption && a.hasProfile == b.hasProfile &&
         a.glyph == b.glyph && a.VersionURL == b.VersionURL && a.z_path == b.z_path;
}

}  // namespace

QV_FUZZ_TARGET(language_file) {
  if (input.size() < 2) return;
  const std::size_t n = (static_cast<unsigned char>(input[0]) | static_cast<unsigned char>(input[1]) << 8) %
                        (input.size() - 1);
  const std::filesystem::path config = qv::fuzz::ScratchFile("config.ini");
  const std::filesystem::path language = qv::fuzz::ScratchFile("language.ini");
  qv::fuzz::WriteBytes(config, input.substr(2, n));
  qv::fuzz::WriteBytes(language, input.substr(2 + n));

  const qv::StartupConfig start = qv::ReadStartupConfig(config);
  const std::vector<std::string> captions = Captions(language);
  if (!start.loaded) {
    QV_FUZZ_CHECK(!start.error.empty(), "a configuration that does not load gives no reason");
    return;
  }

  // The language menu: load, set the language, save under the same name.
  const std::string other = start.lg == "en" ? "cn" : "en";
  const std::string before = qv::fuzz::ReadBytes(config);
  qv::TIniFileManager ini;
  QV_FUZZ_CHECK(ini.LoadFromFile(config.string()), "the configuration loads once but not twice");
  ini.WriteString("language", "lang", other);
  if (!ini.SaveToFile()) {
    QV_FUZZ_CHECK(qv::fuzz::ReadBytes(config) == before, "a refused save changed the configuration");
    QV_FUZZ_CHECK(!ini.LastError().empty(), "a refused save gives no reason");
  } else {
    const qv::StartupConfig next = qv::ReadStartupConfig(config);
    QV_FUZZ_CHECK(next.loaded, "the saved configuration does not load: " + next.error);
    QV_FUZZ_CHECK(next.lg == other, "the stored language reads back as \"" + next.lg + "\"");
    QV_FUZZ_CHECK(SameStart(start, next), "the language menu changed other configuration values");
  }
  QV_FUZZ_CHECK(Captions(language) == captions, "the captions changed");
}
