/*
 * Declares CCommunityPackages, the implementation of ICommunityPackages that prepares the download
 * context, downloads a community package and installs it, overriding the three operations of that
 * interface.
 */
#pragma once
// The online module's side of the panel's community templates.

#include "library_frame/community_packages.h"

class CCommunityPackages : public ICommunityPackages {
 public:
  Context Prepare() override;
  CString DownloadPackage(const Context& context, const CString& address, const std::atomic<bool>& cancel,
                          std::atomic<std::int64_t>* received, CString* error) override;
  Installed InstallPackage(const Context& context, const CString& packagePath, CommunityTemplateKind wanted,
                           bool keepPackage, const std::atomic<bool>& cancel) override;
};
