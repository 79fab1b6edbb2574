#pragma once
// The panel created and initialised, with a folder of the test's own for the
// files it imports and the host's default folder inside it ("out"), where
// raw photos are converted and turned photos written. The default folder
// and the free-space query are put back after each test.

#include <filesystem>

#include "host_sdk/core/files.h"
#include "host_sdk/media/raw_photo.h"
#include "host_sdk/storage/settings.h"
#include "test_support/files/temp_folder.h"
#include "test_support/plugin/library_panel_fixture.h"

namespace library_test {

class MediaFolderPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    savedFolder_ = GetDefaultSetting()->GetDefaultFolder();
    std::filesystem::create_directories(out_);
    GetDefaultSetting()->SetDefaultFolder(FromPath(out_) + L"/");
  }
  void TearDown() override {
    host_sdk::SetFreeSpaceQuery(nullptr);
    GetDefaultSetting()->SetDefaultFolder(savedFolder_);
    PanelTest::TearDown();
  }

  // The free space the import sees from now on.
  static void SetFreeBytes(ULONGLONG bytes) {
    host_sdk::SetFreeSpaceQuery([bytes](const CString&, ULONGLONG* out) {
      *out = bytes;
      return TRUE;
    });
  }

  qv::test::TempFolder media_;
  const std::filesystem::path out_ = media_.path() / "out";

 private:
  CString savedFolder_;
};

}  // namespace library_test
