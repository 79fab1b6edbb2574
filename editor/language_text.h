#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace qv {

// A message in the user's language: the value of key "lg" in `section` of
// the language file of `lg` (LanguageFile), or `fallback` when the file or
// the key is missing.
QString LanguageText(const std::filesystem::path& program, const std::string& lg, const char* section,
                     const QString& fallback);

}  // namespace qv
