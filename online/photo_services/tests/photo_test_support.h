#pragma once
// What the photo dialog tests share: a launcher that records, a parent
// window that records the page messages with their payload copied during the
// send, and the fixture of a host with scripted pages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/test_host.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/opener.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/skin.h"
#include "host_sdk/web/scripted_page.h"

namespace photo_test {

class RecordingLauncher : public ILauncher {
 public:
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return true;
  }
  bool HasDesktopOpener() override { return hasOpener; }
  std::vector<std::vector<std::string>> launched;
  bool hasOpener = true;
};

struct PageMessage {
  UINT message;
  std::optional<CString> payload;  // empty when wParam was 0
  LPARAM lParam;
};

class RecordingParent : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= 2024 && message <= 2045) {
      PageMessage m{message, std::nullopt, lParam};
      if (wParam) m.payload = *reinterpret_cast<const CString*>(wParam);
      received.push_back(m);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<PageMessage> received;
};

// A temporary folder of the test's own, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("photo_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  CString Wide() const { return CString(Utf8ToWide(path_.string() + "/")); }

 private:
  std::filesystem::path path_;
};

// The host as the photo dialog sees it: scripted pages, a recording
// launcher, scripted modals, a network that is up until the test says not,
// the service's keys from a configuration file of dummies.
class PhotoHostTest : public ::testing::Test {
 protected:
  PhotoHostTest() {
    host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>());
    SetModulePath(CString(Utf8ToWide(std::filesystem::path(QV_SYSTEM_DIR).parent_path().string() + "/")));
    SetSkinFolder(CString(Utf8ToWide(std::string(QV_SYSTEM_DIR) + "/skins/")));
    SetLauncher(&launcher);
    host_sdk::SetNetworkProbe([this] { return networkUp; });
    defaults.SetDefaultFolder(temp.Wide());
    SetDefaultSetting(&defaults);
    WriteConfig("https://photos.invalid");
  }
  ~PhotoHostTest() override {
    EXPECT_TRUE(presenter.Failures().empty()) << presenter.Failures().front();
    host_sdk::SetModalDialogHook(nullptr);
    host_sdk::SetNetworkProbe({});
    SetLauncher(nullptr);
    SetDefaultSetting(nullptr);
    SetSkinFolder(CString());
    ::unsetenv("QV_PHOTO_SERVICE_CONFIG");
    host_sdk::SetSettingsStore(nullptr);
  }

  // Dummy keys; the site is where sign-in addresses point.
  void WriteConfig(const std::string& site) {
    const auto file = temp.Path() / "service.cfg";
    std::ofstream(file) << "# test keys\napi_key = 0123456789abcdef0123456789abcdef\n"
                        << "shared_secret = 0123456789abcdef\nsite = " << site << "\n";
    ::setenv("QV_PHOTO_SERVICE_CONFIG", file.c_str(), 1);
  }

  // The folder the dialog's pages are read from.
  static CString PageFolder() { return WAGetModulePath() + L"system/pages/flickr/"; }

  TempFolder temp;
  test_host::TestHost host;
  host_sdk::ScriptedPages pages;
  RecordingLauncher launcher;
  ScriptedModalPresenter presenter;
  ScopedModalPresenter presenterScope{&presenter};
  CDefaultSetting defaults;
  bool networkUp = true;
};

}  // namespace photo_test
