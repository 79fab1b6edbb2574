#pragma once
// The download dialogs of the panel's online menu. The frame never includes
// online/ (those modules build on the frame), so each online module installs
// its dialog here under the menu command that opens it, and the panel finds
// it here; a command without an installed dialog opens nothing.

#include <vector>

#include "host_sdk/core/types.h"

class CTessellor;
class CWnd;

// Runs the dialog modally on the panel; on IDOK fills the downloaded files'
// paths in download order.
using OnlineDownloadDialog = INT_PTR (*)(CTessellor* layout, CWnd* panel, std::vector<CString>* downloaded);

inline constexpr UINT kOnlinePhotoDownloadCommand = 10760;
inline constexpr UINT kOnlineAlbumDownloadCommand = 16058;
inline constexpr UINT kOnlineSoundDownloadCommand = 10761;

// A null dialog takes the command's dialog out again.
void InstallOnlineDownloadDialog(UINT command, OnlineDownloadDialog dialog);
OnlineDownloadDialog FindOnlineDownloadDialog(UINT command);
