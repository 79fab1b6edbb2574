#pragma once
// The online module's side of the panel's community download.

#include "library_frame/community_packages.h"

class CCommunityPackages : public ICommunityPackages {
 public:
  CString DownloadPackage(CWnd* owner, const CString& address) override;
  CString UnpackPackage(const CString& packagePath, const std::atomic<bool>& cancel, CString* error) override;
};
