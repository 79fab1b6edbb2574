#pragma once
// The download dialogs of this module, for the panel's online menu.

// Installs every download dialog the module has in the frame's registry
// (library_frame/online_download_dialogs.h); the panel calls it once on start.
void InstallOnlineDownloadDialogs();
