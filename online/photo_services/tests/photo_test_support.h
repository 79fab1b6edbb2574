#pragma once
// What the photo dialog tests share: a launcher that records, a parent
// window that records the page messages with their payload copied during the
// send, and the fixture of a host with scripted pages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "test_support/host/test_host.h"
#include "test_support/host/recording_launcher.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/opener.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/skin.h"
#include "host_sdk/web/scripted_page.h"

namespace photo_test {

using test_host::RecordingLauncher;

// A one-pixel GIF: a picture in a format the services deliver, without a codec.
inline std::string TinyGif() {
  static const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0,    0x80, 0,
                                        0,    0xFF, 0xFF, 0xFF, 0,    0,    0,    ',',  0,    0,    0,    0,
                                        1,    0,    1,    0,    0,    2,    2,    'D',  1,    0,    ';'};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

struct PageMessage {
  UINT message;
  std::optional<CString> payload;  // empty when wParam was 0
  LPARAM lParam;
};

class RecordingParent : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= 2024 && message <= 2046) {
      PageMessage m{message, std::nullopt, lParam};
      if (wParam) m.payload = *reinterpret_cast<const CString*>(wParam);
      received.push_back(m);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<PageMessage> received;
};

// Scripted modals that also keep every position a progress dialog showed
// (the download worker moves it from its own thread).
class RecordingPresenter : public ScriptedModalPresenter {
 public:
  // Runs as each modal shows, before its scripted answer (the world may change meanwhile).
  std::function<void()> onPresent;
  ModalAnswer Present(const ModalRequest& request) override {
    if (onPresent) onPresent();
    return ScriptedModalPresenter::Present(request);
  }
  void ProgressChanged(const CGProgressDlg& dialog) override {
    std::lock_guard lock(mutex_);
    const int pos = dialog.GetPos();
    if (dialog.IsWindowVisible() && (positions_.empty() || positions_.back() != pos)) positions_.push_back(pos);
    last_ = const_cast<CGProgressDlg*>(&dialog);
  }
  void ProgressGone(const CGProgressDlg&) override {
    std::lock_guard lock(mutex_);
    last_ = nullptr;
  }
  std::vector<int> Positions() const {
    std::lock_guard lock(mutex_);
    return positions_;
  }
  // The progress dialog on show now, or null.
  CGProgressDlg* Current() const {
    std::lock_guard lock(mutex_);
    return last_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> positions_;
  CGProgressDlg* last_ = nullptr;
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

  // Dummy keys; the site is where sign-in addresses point, the API is the
  // site's unless given.
  void WriteConfig(const std::string& site, const std::string& api = {}) {
    const auto file = temp.Path() / "service.cfg";
    std::ofstream(file) << "# test keys\napi_key = 0123456789abcdef0123456789abcdef\n"
                        << "shared_secret = 0123456789abcdef\nsite = " << site << "\n"
                        << (api.empty() ? std::string() : "api = " + api + "\n");
    ::setenv("QV_PHOTO_SERVICE_CONFIG", file.c_str(), 1);
  }

  // The folder the dialog's pages are read from.
  static CString PageFolder() { return WAGetModulePath() + L"system/pages/flickr/"; }

  TempFolder temp;
  test_host::TestHost host;
  host_sdk::ScriptedPages pages;
  RecordingLauncher launcher;
  RecordingPresenter presenter;
  ScopedModalPresenter presenterScope{&presenter};
  CDefaultSetting defaults;
  bool networkUp = true;
};

}  // namespace photo_test

#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "online/photo_services/flickr_dlg.h"
#include "test_support/net/loopback_peer.h"

namespace photo_test {

// The user's hand on the dialog.
inline void Click(CWnd& dialog, UINT id) {
  CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
  ASSERT_NE(control, nullptr) << id;
  control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  control->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

inline void Choose(CWnd& dialog, UINT id, int index) {
  auto* combo = dynamic_cast<CGComboBox*>(dialog.GetDlgItem(static_cast<int>(id)));
  ASSERT_NE(combo, nullptr) << id;
  combo->SetCurSel(index);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
}

inline void Type(CWnd& dialog, UINT id, const CString& text) {
  CWnd* edit = dialog.GetDlgItem(static_cast<int>(id));
  ASSERT_NE(edit, nullptr) << id;
  edit->SetWindowTextW(L"");
  for (wchar_t c : text.View()) edit->SendMessage(WM_CHAR, c, 0);
}

inline void PressEnter(CWnd& dialog, UINT id) {
  dialog.GetDlgItem(static_cast<int>(id))->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
}

inline CString TextOf(CWnd& dialog, UINT id) {
  CString text;
  dialog.GetDlgItem(static_cast<int>(id))->GetWindowTextW(text);
  return text;
}

inline bool Shown(CWnd& dialog, UINT id) {
  CWnd* c = dialog.GetDlgItem(static_cast<int>(id));
  return c && (c->GetStyle() & WS_VISIBLE);
}

inline bool Enabled(CWnd& dialog, UINT id) {
  CWnd* c = dialog.GetDlgItem(static_cast<int>(id));
  return c && c->IsWindowEnabled();
}

inline bool Checked(CWnd& dialog, UINT id) {
  auto* box = dynamic_cast<CGButton*>(dialog.GetDlgItem(static_cast<int>(id)));
  return box && box->GetCheck() == BST_CHECKED;
}

// The terms step: the button that goes on works only while the terms are accepted.
inline void ExpectAgreeGates(CWnd& dialog, UINT agree, UINT next) {
  EXPECT_FALSE(Enabled(dialog, next));
  Click(dialog, agree);
  EXPECT_TRUE(Enabled(dialog, next));
  Click(dialog, agree);
  EXPECT_FALSE(Enabled(dialog, next));
}

// The paging controls of a download dialog's search view.
struct PagingIds {
  UINT total;  // the page count
  UINT page;   // the current page
  UINT next;   // the next-page button
  UINT prev = 0;  // the previous-page button
};

// What the page counter shows and which page buttons work.
struct PageCase {
  const char* name;
  const wchar_t* total;
  const wchar_t* current;
  bool previous;
  bool next;
};

// The page reports its page count and current page; the counter and the page buttons follow.
inline void ExpectPageButtonsFollow(CWnd& dialog, host_sdk::ScriptedPage& page, const PagingIds& ids,
                                    std::initializer_list<PageCase> cases) {
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    page.Send(CString(L"UpdateTotalPageInfo:") + c.total);
    page.Send(CString(L"UpdateCurPageInfo:") + c.current);
    EXPECT_EQ(TextOf(dialog, ids.total), CString(L"/ ") + c.total);
    EXPECT_EQ(Enabled(dialog, ids.prev), c.previous);
    EXPECT_EQ(Enabled(dialog, ids.next), c.next);
  }
}

// The search page shows page 2 of 3, then finds its service unreachable: the
// page texts go empty and no next page can be asked for.
inline void ExpectUnreachableClearsPaging(CWnd& dialog, host_sdk::ScriptedPage& page, const PagingIds& ids) {
  page.Send(L"UpdateTotalPageInfo:3");
  page.Send(L"UpdateCurPageInfo:2");
  ASSERT_TRUE(Enabled(dialog, ids.next));
  page.Send(L"Unreachable:");
  EXPECT_EQ(TextOf(dialog, ids.total), L"");
  EXPECT_EQ(TextOf(dialog, ids.page), L"");
  EXPECT_FALSE(Enabled(dialog, ids.next));
}

// A download dialog's test: runs the dialog modally and the script once it
// shows; a dialog the script leaves open is closed with its close button.
template <class Dialog, UINT kCloseId>
class DownloadDialogTest : public PhotoHostTest {
 protected:
  INT_PTR Run(const std::function<void(Dialog&)>& script) {
    host_sdk::SetModalDialogHook([&](CGBaseDlg& shown) {
      auto& dialog = dynamic_cast<Dialog&>(shown);
      script(dialog);
      if (dialog.IsModalRunning() && dialog.GetSafeHwnd() && !ended) Click(dialog, kCloseId);
    });
    Dialog dialog(&layout, &host.MainWindow());
    const INT_PTR result = dialog.DoModal();
    downloaded = dialog.m_listDownloaded;
    return result;
  }

  // The calls a page file had, by function.
  std::vector<host_sdk::ScriptedPage::Call> CallsTo(const CString& file, const CString& function) const {
    std::vector<host_sdk::ScriptedPage::Call> out;
    for (host_sdk::ScriptedPage* page : pages.Find(file)) {
      for (const auto& call : page->CallsOf(function)) out.push_back(call);
    }
    return out;
  }

  // The file names of what the last run downloaded.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const CString& path : downloaded)
      names.push_back(std::filesystem::path(WideToUtf8(path.View())).filename());
    return names;
  }

  CTessellor layout;
  bool ended = false;
  std::vector<CString> downloaded;
};

class FlickrDialogTest : public DownloadDialogTest<FlickrDlg, IDC_FLICKR_CLOSE> {
 protected:
  // The API and the site on addresses of their own, so that a page limited
  // to one of them shows.
  FlickrDialogTest() { WriteConfig(sitePeer.Origin(), apiPeer.Origin()); }

  // Moves a dialog without an account into step 3.
  void ToSearchWithoutAccount(FlickrDlg& dialog) {
    Click(dialog, IDC_FLICKR_WITHOUT_ACCOUNT);
    Click(dialog, IDC_FLICKR_NEXT);
    Click(dialog, IDC_FLICKR_AGREE);
    Click(dialog, IDC_FLICKR_NEXT);
    ASSERT_EQ(dialog.m_nStep, 3);
  }

  // Signs in through the page's old-style command, then moves into step 3.
  void ToBrowsingWithAccount(FlickrDlg& dialog) {
    pages.First(L"user.htm")->Send(L"Frob:granted");
    Click(dialog, IDC_FLICKR_NEXT);
    Click(dialog, IDC_FLICKR_AGREE);
    Click(dialog, IDC_FLICKR_NEXT);
    ASSERT_EQ(dialog.m_nStep, 3);
  }

  host_sdk::test::LoopbackPeer sitePeer;
  host_sdk::test::LoopbackPeer apiPeer;
};

}  // namespace photo_test
