#pragma once
// What the online module lends the panel for community templates: the fetch
// of a template package over the community client's connection, and its
// installation into the downloaded-templates root of its kind. The plug-in
// installs it when it loads; without it the panel downloads nothing.
//
// Both operations run on a worker and stop soon after cancel is set.

#include <atomic>
#include <cstdint>

#include "host_sdk/core/types.h"

enum class CommunityTemplateKind { kTitle, kObject, kParticle };


class ICommunityPackages {
 public:
  virtual ~ICommunityPackages() = default;
  // Settings the worker needs, read on the GUI thread before it starts.
  struct Context {
    CString downloadFolder;  // where the package file goes, ending with '/'
    CString rootsBase;       // the downloaded-templates base, ending with '/'
  };
  virtual Context Prepare() = 0;
  // The package's local file (a new private name), empty when nothing was
  // stored; error then says why. received/expected are updated as bytes come.
  virtual CString DownloadPackage(const Context& context, const CString& address, const std::atomic<bool>& cancel,
                                  std::atomic<std::int64_t>* received, CString* error) = 0;
  // Unpacks the package, moves its template into the downloaded root of its
  // kind and returns that folder (empty on failure, error saying why). The
  // package file is removed afterwards unless keepPackage.
  virtual CString InstallPackage(const Context& context, const CString& packagePath, CommunityTemplateKind wanted,
                                 bool keepPackage, const std::atomic<bool>& cancel, CommunityTemplateKind* kind,
                                 CString* error) = 0;
};

void SetCommunityPackages(ICommunityPackages* packages);
ICommunityPackages* GetCommunityPackages();
