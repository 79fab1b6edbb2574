#pragma once
// Where template packages live: the documents folders the host keeps them
// under, the folder names joined to those bases, and the version groups that
// sort templates by the host version they were made for.
//
// Each template kind has up to three bases: the program folder (presets that
// come with the host), the user's documents folder (templates the user made)
// and the parent of the common documents folder (templates downloaded from
// the community). The folder names below are relative to their base, use '/'
// and end with one.

#include "host_sdk/core/types.h"

// --- bases. Both end with a separator; an empty text means the folder is not
// known. With create set, a missing folder is created first (empty when that
// fails). Tests and the demo host point them somewhere with the setters; an
// empty text restores the default (the user's documents folder of the desktop;
// "Public/Documents/" in the application-data folder).
void SetDocumentsPath(const CString& folder);
void SetCommonDocumentsPath(const CString& folder);
CString WAGetDocumentsPath(BOOL create = TRUE);
CString WAGetCommonDocumentsPath(BOOL create = TRUE);
// The parent of the common documents folder, where downloads go; empty when
// the common documents folder is not known.
CString WAGetDownloadedTemplateBase(BOOL create = TRUE);

// --- under the program folder (WAGetModulePath), beside the other shipped data in "system/"
inline constexpr wchar_t DEFAULT_PRESET_PINP_TEMPLATE_FOLDER[] = L"system/Templates/PiP Objects/";
inline constexpr wchar_t DEFAULT_PRESET_PARTICLE_TEMPLATE_FOLDER[] = L"system/Templates/Particles/";
inline constexpr wchar_t DEFAULT_PRESET_TITLE_TEMPLATE_FOLDER[] = L"system/Templates/Titles/";

// --- under the user's documents folder; the previous host version kept its
// custom templates in a folder of its own, still read.
inline constexpr wchar_t DEFAULT_CUSTOM_PINP_TEMPLATE[] = L"QNV10/Custom PiP Objects/";
inline constexpr wchar_t DEFAULT_CUSTOM_PARTICLE_TEMPLATE[] = L"QNV10/Custom Particles/";
inline constexpr wchar_t DEFAULT_CUSTOM_STROKE_TEMPLATE[] = L"QNV10/Custom Strokes/";
inline constexpr wchar_t DEFAULT_CUSTOM_TITLE_TEMPLATE[] = L"QNV10/Custom Titles/";
inline constexpr wchar_t QNV9_CUSTOM_PINP_TEMPLATE[] = L"QNV9/Custom PiP Objects/";
inline constexpr wchar_t QNV9_CUSTOM_PARTICLE_TEMPLATE[] = L"QNV9/Custom Particles/";

// --- under the parent of the common documents folder (WAGetDownloadedTemplateBase),
// one folder per picture-in-picture type (type 4 are the particle templates)
inline constexpr wchar_t DEFAULT_DOWNLOADED_PINP1_TEMPLATE[] = L"QNV Downloads/PiP Type 1/";
inline constexpr wchar_t DEFAULT_DOWNLOADED_PINP2_TEMPLATE[] = L"QNV Downloads/PiP Type 2/";
inline constexpr wchar_t DEFAULT_DOWNLOADED_PINP3_TEMPLATE[] = L"QNV Downloads/PiP Type 3/";
inline constexpr wchar_t DEFAULT_DOWNLOADED_PINP4_TEMPLATE[] = L"QNV Downloads/PiP Type 4/";
inline constexpr wchar_t DEFAULT_DOWNLOADED_PINP5_TEMPLATE[] = L"QNV Downloads/PiP Type 5/";
inline constexpr wchar_t DEFAULT_DOWNLOADED_TITLE_TEMPLATE[] = L"QNV Downloads/Titles/";

// The name of a version group: the fixed group name followed by the suffix
// (" v10" gives "QNV Templates v10"). The rooms store these names as folder
// keys in the user's folder files, so they never depend on the interface
// language.
CString AppendVerNumberToGroupName(const CString& versionSuffix);
