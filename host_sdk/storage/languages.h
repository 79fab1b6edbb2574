#pragma once
// The interface language's resources. Each installed language has a folder
// named by its code under the program's "system/mui/" ("system/mui/ENU/")
// holding the resource file "resources.xml"; the language's pages and
// translation files sit beside it. The current language is the host's
// (CDefaultSetting::GetLanguage); when it is not installed, English is used.

#include "host_sdk/core/types.h"

inline constexpr wchar_t MUI_FOLDER[] = L"system/mui/";
inline constexpr wchar_t MUI_RESOURCE_FILE[] = L"resources.xml";
inline constexpr wchar_t MUI_FALLBACK_LANGUAGE[] = L"ENU";

// The template list files every template folder may hold; a localised one
// (GetMUIPiPObjTemplateName, GetMUITitleTemplateName) is read first.
inline constexpr wchar_t OBJECT_TEMPLATE_LIST_FILE[] = L"objectTemplate.xml";
inline constexpr wchar_t TITLE_TEMPLATE_LIST_FILE[] = L"TitleTemplate.xml";

// Full path of the current language's resource file; empty when neither the
// host's language nor English is installed.
CString GetMUICurRCPath();
// Copies the current language's code ("ENU") into buffer and returns its
// length; -1 when no language is installed or the code and its terminator do
// not fit.
int GetMUICurLangCode(wchar_t* buffer, int capacity);
// The template list file names of the current language ("objectTemplate_ENU.xml",
// "TitleTemplate_ENU.xml"); the plain names when no language is installed.
CString GetMUIPiPObjTemplateName();
CString GetMUITitleTemplateName();
