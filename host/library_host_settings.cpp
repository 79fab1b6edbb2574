/*
 * Makes the media folder once and answers it, with a separator after it, as the default folder,
 * ignoring any folder handed in.
 */
#include "host/library_host_settings.h"

#include "host_sdk/core/files.h"

namespace library_host {

HostDefaultSetting::HostDefaultSetting(const std::filesystem::path& dataDir) : media_(dataDir / "media") {
  std::error_code error;
  std::filesystem::create_directories(media_, error);
  folder_ = FromPath(media_) + L"/";
}

CString HostDefaultSetting::GetDefaultFolder() const { return folder_; }

void HostDefaultSetting::SetDefaultFolder(const CString&) {}

}  // namespace library_host
