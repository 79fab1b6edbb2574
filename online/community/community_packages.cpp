#include "online/community/community_packages.h"

#include <filesystem>
#include <string>

#include "host_sdk/core/files.h"
#include "online/community/plaventa_query.h"
#include "online/community/template_package.h"

namespace {

constexpr wchar_t kDownloadSubFolder[] = L"DownloadTemp";

}  // namespace

CString CCommunityPackages::DownloadPackage(CWnd* owner, const CString& address) {
  // Content type 0 and aspect 1: the download folder every package goes to.
  CPlaventaQuery query(owner, 0, 1);
  CString path;
  query.DownloadFile(address, kDownloadSubFolder, path, 0, CString());
  return path;
}

CString CCommunityPackages::UnpackPackage(const CString& packagePath, const std::atomic<bool>& cancel,
                                          CString* error) {
  namespace fs = std::filesystem;
  const fs::path package(WideToUtf8(packagePath.View()));
  // Beside the package, named after it: each download unpacks afresh.
  fs::path dest = package;
  dest.replace_extension();
  dest += "_unpacked";
  std::error_code ec;
  fs::remove_all(dest, ec);
  const std::string failure = UnpackTemplatePackage(package, dest, &cancel);
  if (!failure.empty()) {
    if (error) *error = CString(Utf8ToWide(failure));
    return CString();
  }
  return CString(Utf8ToWide(dest.string()));
}
