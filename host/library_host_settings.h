#pragma once
// The demo host's default settings. Its default folder is a setting of the
// host's own: the "media" folder of its data folder, where the plug-in writes
// what it makes for the user (converted raw pictures, turned photos,
// downloads), so those stay with the host's files and never land in a
// camera card's folder or wherever the user last imported from. The plug-in
// asks after each import dialog to make the folder picked there the default
// folder; the host keeps its setting, and its file dialogs remember the
// folder last picked in them themselves (QtModalPresenter).

#include <filesystem>

#include "host_sdk/storage/settings.h"

namespace library_host {

class HostDefaultSetting : public CDefaultSetting {
 public:
  // Makes the media folder under dataDir when it is missing.
  explicit HostDefaultSetting(const std::filesystem::path& dataDir);

  const std::filesystem::path& MediaFolder() const { return media_; }
  // The media folder, with a separator after it (the plug-in puts file names right after it).
  CString GetDefaultFolder() const override;
  // The folder last picked in an import dialog: not the host's default folder.
  void SetDefaultFolder(const CString& folder) override;

 private:
  std::filesystem::path media_;
  CString folder_;
};

}  // namespace library_host
