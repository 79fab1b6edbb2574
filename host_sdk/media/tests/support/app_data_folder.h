#pragma once
// A temporary folder made the host's application-data folder (where the media
// cache goes) for one test, with the videos the test writes.

#include <filesystem>
#include <string_view>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"

namespace host_sdk_media_test {

class AppDataFolder {
 public:
  AppDataFolder() { SetApplicationDataPath(FromPath(temp_.path() / "appdata") + kPathSeparator); }
  ~AppDataFolder() { SetApplicationDataPath(CString()); }
  AppDataFolder(const AppDataFolder&) = delete;
  AppDataFolder& operator=(const AppDataFolder&) = delete;

  std::filesystem::path Root() const { return temp_.path(); }
  std::filesystem::path Cache() const { return temp_.path() / "appdata" / "MediaCache"; }
  // Writes a file under the folder and returns its path.
  CString File(std::string_view name, std::string_view bytes = "video") const {
    const std::filesystem::path path = temp_.path() / "videos" / name;
    qv::test::TempFolder::Write(path, bytes);
    return FromPath(path);
  }

 private:
  qv::test::TempFolder temp_;
};

}  // namespace host_sdk_media_test
