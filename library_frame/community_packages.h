#pragma once
// What the online module lends the panel for community templates: the fetch
// of a template package over the community client's connection, and its
// installation into the downloaded-templates root of its kind. The plug-in
// installs it when it loads; without it the panel downloads nothing.
//
// Both operations run on a worker and stop soon after cancel is set.

#include <atomic>
#include <cstdint>
#include <vector>

#include "host_sdk/core/types.h"

enum class CommunityTemplateKind { kTitle, kObject, kParticle };


class ICommunityPackages {
 public:
  virtual ~ICommunityPackages() = default;
  // Settings the worker needs, read on the GUI thread before it starts.
  struct Context {
    CString downloadFolder;  // where the package file goes, ending with '/'
    CString rootsBase;       // the downloaded-templates base, ending with '/'
    // The template keys the rooms that may take the package list now; a
    // package of one of them is not installed a second time.
    std::vector<CString> installedKeys;
  };
  struct Installed {
    CString folder;  // the template's folder, ending with '/'; empty on failure
    CommunityTemplateKind kind = CommunityTemplateKind::kObject;
    CString templateKey;  // the package's template key (may be empty)
    // The key was installed already: nothing was moved, and folder is the
    // installed template's folder when it lies in a downloaded root (else empty).
    bool before = false;
    CString error;  // why nothing was installed
  };
  virtual Context Prepare() = 0;
  // The package's local file (a new private name), empty when nothing was
  // stored; error then says why. received/expected are updated as bytes come.
  virtual CString DownloadPackage(const Context& context, const CString& address, const std::atomic<bool>& cancel,
                                  std::atomic<std::int64_t>* received, CString* error) = 0;
  // Unpacks the package and moves its template into the downloaded root of
  // its kind, unless a template of its key is installed already (listed in
  // the context or found in a downloaded root). The package file is removed
  // afterwards unless keepPackage.
  virtual Installed InstallPackage(const Context& context, const CString& packagePath, CommunityTemplateKind wanted,
                                   bool keepPackage, const std::atomic<bool>& cancel) = 0;
};

void SetCommunityPackages(ICommunityPackages* packages);
ICommunityPackages* GetCommunityPackages();
