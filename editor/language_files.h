#pragma once

#include <filesystem>
#include <string>

namespace qv {

// "system/Languages/cn.ini" for "cn" and ".../en.ini" for "en" under the
// program folder; any other code has no language file (empty name).
std::string LanguageFile(const std::filesystem::path& program, const std::string& lg);

// The older caption file of the double-frames dialog, keyed by language code.
std::filesystem::path OldLanguageFile(const std::filesystem::path& program);

}  // namespace qv
