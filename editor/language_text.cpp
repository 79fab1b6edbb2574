/*
 * Reads key "lg" of `section` from the language file for `lg`, and returns `fallback` when there
 * is no such file, the file does not load, or the value is empty.
 */
#include "editor/language_text.h"

#include "editor/language_files.h"
#include "layout_core/ini_file_manager.h"

namespace qv {

QString LanguageText(const std::filesystem::path& program, const std::string& lg, const char* section,
                     const QString& fallback) {
  const std::string file = LanguageFile(program, lg);
  TIniFileManager ini;
  if (file.empty() || !ini.LoadFromFile(file)) return fallback;
  const std::string text = ini.ReadString(section, "lg", std::string());
  return text.empty() ? fallback : QString::fromStdString(text);
}

}  // namespace qv
