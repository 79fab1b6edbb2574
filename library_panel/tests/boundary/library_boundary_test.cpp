// The plug-in as a host loads it: the built libLibrary.so opened with dlopen,
// its entry points called with windows the host made. Host and plug-in share
// one runtime, so the plug-in's windows, messages and settings are the host's.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "host_sdk/core/files.h"
#include "host_sdk/ui/skin.h"
#include "library_panel/library_contract.h"
#include "test_support/plugin/library_panel_fixture.h"

namespace {

class LibraryBoundaryTest : public library_test::PanelTest {
 protected:
  static bool IsChildOf(CWnd& parent, HWND child) {
    for (CWnd* w = parent.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
      if (w->m_hWnd == child) return true;
    return false;
  }
};

TEST_F(LibraryBoundaryTest, PanelIsAChildInTheHostsWindowTree) {
  CLibrary* library = Create();
  ASSERT_NE(library, nullptr);
  const HWND panel = library->m_hWnd;
  EXPECT_TRUE(IsWindow(panel));
  EXPECT_EQ(CWnd::FromHandle(panel), library);
  EXPECT_EQ(library->GetParent(), &host_.MainWindow());
  EXPECT_TRUE(IsChildOf(host_.MainWindow(), panel));
  EXPECT_EQ(library->GetDlgCtrlID(), static_cast<int>(CLibrary::kPanelId));
  // The skin's controls were made as the panel's own children.
  EXPECT_NE(library->GetWindow(GW_CHILD), nullptr);

  Release();
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_FALSE(IsChildOf(host_.MainWindow(), panel));
  // The panel saves into the application-data folder the host set.
  EXPECT_TRUE(std::filesystem::is_directory(appData_ / "LibraryFolderData"));
}

TEST_F(LibraryBoundaryTest, ShadowReadyMessageReachesTheHostsMainWindow) {
  CLibrary* library = Create();
  ASSERT_NE(library, nullptr);
  std::wstring seen;
  host_.MainWindow().SetMessageCapture(CLibrary::kMsgShadowReady, [&](WPARAM wParam, LPARAM) {
    seen = reinterpret_cast<const wchar_t*>(wParam);
    return std::any();
  });

  EXPECT_TRUE(library->OnShadowFileState(L"/videos/a.mp4", 0));
  EXPECT_TRUE(host_.MainWindow().Messages(CLibrary::kMsgShadowReady).empty());
  EXPECT_TRUE(library->OnShadowFileState(L"/videos/a.mp4", 1));
  ASSERT_EQ(host_.MainWindow().Messages(CLibrary::kMsgShadowReady).size(), 1u);
  EXPECT_EQ(seen, L"/videos/a.mp4");
  Release();
}

// A worker's send waits for the host's GUI thread to handle it in the host's
// own loop: only one loop per thread exists in the process.
TEST_F(LibraryBoundaryTest, SendFromAWorkerIsHandledOnTheHostsGuiThread) {
  CLibrary* library = Create();
  ASSERT_NE(library, nullptr);
  bool sent = false;
  std::thread worker([&] { sent = library->OnShadowFileState(L"/videos/b.mp4", 1); });
  host_.RunUntil([&] { return !host_.MainWindow().Messages(CLibrary::kMsgShadowReady).empty(); });
  worker.join();
  EXPECT_TRUE(sent);
  const auto messages = host_.MainWindow().Messages(CLibrary::kMsgShadowReady);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].thread, std::this_thread::get_id());
  Release();
}

TEST_F(LibraryBoundaryTest, ReleasingNothingDoesNothing) {
  release_(nullptr);
  EXPECT_TRUE(IsWindow(host_.MainWindow().m_hWnd));
}

TEST_F(LibraryBoundaryTest, WithoutApplicationDataFolderReleaseStillDestroysThePanel) {
  // A folder name longer than the panel's path buffer: the host has no folder to give.
  const std::filesystem::path tooLong = appData_ / std::string(100, 'a') / std::string(100, 'b') / std::string(100, 'c');
  SetApplicationDataPath(CString(tooLong.wstring().c_str()) + L"/");
  CLibrary* library = Create();
  ASSERT_NE(library, nullptr);
  const HWND panel = library->m_hWnd;
  Release();
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_FALSE(std::filesystem::exists(tooLong));
}

}  // namespace
