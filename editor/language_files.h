#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include "layout_core/user_text.h"

namespace qv {

// "system/Languages/cn.ini" for "cn" and ".../en.ini" for "en" under the
// program folder; any other code has no language file (empty name).
std::string LanguageFile(const std::filesystem::path& program, const std::string& lg);

// The older caption file of the double-frames dialog, keyed by language code.
std::filesystem::path OldLanguageFile(const std::filesystem::path& program);

// A message, question or note the program words itself, in the main
// window's language (LanguageText); `fallback` when there is no main window
// or no such text. Placeholders %1, %2... are left for QString::arg.
QString UiText(const char* section, const char* fallback);
// A text a lower layer reported, worded the same way, its arguments too.
QString UiText(const UserText& text);

}  // namespace qv
