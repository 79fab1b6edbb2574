/*
 * Picks the interface language. It takes the code from the default settings, upper-cased, if its
 * resource file exists under the program's MUI folder; otherwise it takes the fallback language,
 * and otherwise none. Every public function asks again on each call and derives from that code a
 * resource path, a copy of the code, or a localised template list name.
 */
#include "host_sdk/storage/languages.h"

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/storage/settings.h"

namespace {

// The code names a folder, so only plain letters, digits, '-' and '_' pass.
bool IsLanguageCode(const CString& code) {
  // Codes of 2 to 16 characters pass.
  if (code.GetLength() < 2 || code.GetLength() > 16) return false;
  for (int i = 0; i < code.GetLength(); ++i) {
    const wchar_t c = code[i];
    const bool plain = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                       c == L'-' || c == L'_';
    if (!plain) return false;
  }
  return true;
}

CString ResourceFile(const CString& code) { return WAGetModulePath() + MUI_FOLDER + code + L"/" + MUI_RESOURCE_FILE; }

bool IsInstalled(const CString& code) {
  // The code is checked before any path is built, and a folder with the resource file's name is
  // not accepted.
  return IsLanguageCode(code) && PathFileExists(ResourceFile(code)) && !PathIsDirectory(ResourceFile(code));
}

// The installed language in use, empty when there is none.
CString CurrentLanguage() {
  // Without a program folder a relative path would search the working folder.
  if (WAGetModulePath().IsEmpty()) return CString();
  CString code = GetDefaultSetting()->GetLanguage();
  code.MakeUpper();
  if (IsInstalled(code)) return code;
  if (IsInstalled(MUI_FALLBACK_LANGUAGE)) return MUI_FALLBACK_LANGUAGE;
  return CString();
}

CString LocalisedListName(const wchar_t* plainName) {
  const CString code = CurrentLanguage();
  CString name(plainName);
  if (code.IsEmpty()) return name;
  // Example: "list.txt" with code "DE" becomes "list_DE.txt".
  const int dot = name.ReverseFind(L'.');
  return name.Left(dot) + L"_" + code + name.Mid(dot);
}

}  // namespace

CString GetMUICurRCPath() {
  const CString code = CurrentLanguage();
  return code.IsEmpty() ? CString() : ResourceFile(code);
}

int GetMUICurLangCode(wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return -1;
  const CString code = CurrentLanguage();
  // The buffer needs room for the terminator, so code "EN" needs a capacity of at least 3; the
  // copy takes length + 1 characters.
  if (code.IsEmpty() || code.GetLength() >= capacity) {
    buffer[0] = 0;
    return -1;
  }
  std::copy(code.GetString(), code.GetString() + code.GetLength() + 1, buffer);
  return code.GetLength();
}

CString GetMUIPiPObjTemplateName() { return LocalisedListName(OBJECT_TEMPLATE_LIST_FILE); }

CString GetMUITitleTemplateName() { return LocalisedListName(TITLE_TEMPLATE_LIST_FILE); }
