#pragma once
// What the online module lends the panel for the community download: the
// fetch of a template package over the community client's connection and its
// unpacking into a private folder. The plug-in installs it when it loads;
// without it the panel downloads nothing.

#include <atomic>

#include "host_sdk/core/types.h"

class CWnd;

class ICommunityPackages {
 public:
  virtual ~ICommunityPackages() = default;
  // The package's local file, empty when nothing was stored. Runs on the GUI
  // thread and lets it handle its messages while the transfer runs.
  virtual CString DownloadPackage(CWnd* owner, const CString& address) = 0;
  // Unpacks the package into a new private folder and returns it; empty on
  // failure or when cancel was set (error then says why). Runs on a worker.
  virtual CString UnpackPackage(const CString& packagePath, const std::atomic<bool>& cancel,
                                CString* error) = 0;
};

void SetCommunityPackages(ICommunityPackages* packages);
ICommunityPackages* GetCommunityPackages();
