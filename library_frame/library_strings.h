#pragma once
// Constant texts shared across the library panel. They are constant arrays,
// so they exist before any code of the library runs.

// Folder key of the media room's built-in backgrounds folder: its items carry
// it, and the media room leaves them out of its all-items view and of the
// media list it hands to the host.
inline constexpr wchar_t MARKER_FOLDER_KEY[] = L"!@#$!@$!@$!@$!@$!@$@#XMVDWNY";

// Prefix of numbered video effect ids; the effect room orders such ids by the number after it.
inline constexpr char EFFECT_PLUGIN_PREFIX[] = "CES_PlugIn_";

// Sub-folder of the application-data folder that holds the panel's files.
inline constexpr wchar_t LIBRARY_FOLDER_DATA_DIR[] = L"LibraryFolderData\\";

// The version written into the folder files and the only one read back.
inline constexpr wchar_t FOLDER_FILE_VERSION[] = L"1.0";

// The dialog library that converts recorded television files, loaded by name.
inline constexpr wchar_t CONVERTER_DLL_NAME[] = L"Velmistra.dll";
