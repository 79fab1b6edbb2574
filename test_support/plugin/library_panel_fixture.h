#pragma once
// The plug-in loaded as a host loads it (dlopen of the built libLibrary.so)
// with the test host around it: the panel is created inside the host's main
// window, and every WM_NOTIFY event is copied while its record is valid.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_support/host/test_host.h"
#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/ui/skin.h"
#include "library_frame/folder_manager.h"
#include "library_panel/library_contract.h"
#include "library_frame/room_base.h"

namespace library_test {


// One event as the host saw it during the send.
struct Event {
  UINT code = 0;
  HWND from = nullptr;
  UINT_PTR id = 0;
  int room = 0;
  int selCount = 0;
  std::wstring text;
  bool textIsNull = true;
  int param1 = 0;
  int param0 = 0;
  int param2 = 0;
};

class PanelTest : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(QV_LIBRARY_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    create_ = reinterpret_cast<CreateLibraryFn>(dlsym(handle_, kCreateLibraryExport));
    release_ = reinterpret_cast<ReleaseLibraryFn>(dlsym(handle_, kReleaseLibraryExport));
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(release_, nullptr);
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    layout_ = std::make_unique<CTessellor>(GetSkinFolder());
    SetApplicationDataPath(CString(appData_.path().wstring().c_str()) + L"/");
    host_.MainWindow().SetNotifyCapture([](const NMHDR& header, LPARAM lParam) {
      const auto* notify = reinterpret_cast<const LibraryNotify*>(lParam);
      Event event;
      event.code = header.code;
      event.from = header.hwndFrom;
      event.id = header.idFrom;
      event.room = notify->nRoom;
      event.selCount = notify->nSelCount;
      event.textIsNull = notify->strText.GetString() == nullptr;
      if (!event.textIsNull) event.text = notify->strText.GetString();
      event.param1 = notify->nParam1;
      event.param0 = notify->nParam0;
      event.param2 = notify->nParam2;
      return std::any(event);
    });
  }

  void TearDown() override {
    if (library_) release_(library_);
    library_ = nullptr;
    SetApplicationDataPath(CString());
    SetSkinFolder(CString());
    if (handle_) dlclose(handle_);
  }

  CLibrary* Create() {
    CRect rect(0, 0, 800, 600);
    library_ = create_(&host_.MainWindow(), layout_.get(), &rect);
    return library_;
  }

  // Created and initialised; the host's record starts empty afterwards.
  CLibrary* CreateInitialized() {
    if (!Create()) return nullptr;
    EXPECT_EQ(library_->Initialize(), 1);
    host_.MainWindow().Clear();
    return library_;
  }

  void Release() {
    release_(library_);
    library_ = nullptr;
  }

  // The GUI thread's timers and the import worker's sends run until the panel's import ends.
  void RunImportToEnd() {
    for (int tick = 0; tick < 2'000'000 && library_->GetImportCount() == 0; ++tick) {
      host_.Advance(10);
      std::this_thread::yield();
    }
    ASSERT_EQ(library_->GetImportCount(), 1) << "the import never ended";
  }

  // The files imported by the panel's own worker, to the end.
  void ImportFilesToEnd(std::initializer_list<std::filesystem::path> files) {
    CStringArray paths;
    for (const std::filesystem::path& p : files) paths.Add(CString(p.wstring().c_str()));
    library_->ImportFiles(paths, 0, 1);
    RunImportToEnd();
  }

  // A menu command to the panel, as the host's menu sends it.
  void Command(UINT id) {
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    host_.Pump();
  }

  std::vector<UINT> Codes() { return host_.MainWindow().NotifyCodes(); }

  std::vector<Event> Events() {
    std::vector<Event> events;
    for (const test_host::HostMessage& m : host_.MainWindow().Received())
      if (m.isNotify) events.push_back(std::any_cast<Event>(m.captured));
    return events;
  }

  std::vector<Event> EventsOf(UINT code) {
    std::vector<Event> found;
    for (const Event& e : Events())
      if (e.code == code) found.push_back(e);
    return found;
  }

  // A room window of the panel, reached as the host's window tree shows it.
  CVirtualRoom* Room(UINT id) const {
    return static_cast<CVirtualRoom*>(library_->GetDlgItem(static_cast<int>(id)));
  }

  // A mouse click in the middle of one of the panel's buttons.
  void Click(UINT id) {
    CWnd* button = library_->GetDlgItem(static_cast<int>(id));
    ASSERT_NE(button, nullptr) << id;
    CRect rect;
    button->GetClientRect(&rect);
    const LPARAM at = MAKELPARAM(static_cast<WORD>(rect.Width() / 2), static_cast<WORD>(rect.Height() / 2));
    button->SendMessage(WM_LBUTTONDOWN, 0, at);
    button->SendMessage(WM_LBUTTONUP, 0, at);
  }

  int CheckOf(UINT id) const {
    auto* button = dynamic_cast<CGButton*>(library_->GetDlgItem(static_cast<int>(id)));
    return button ? button->GetCheck() : -1;
  }

  qv::test::TempFolder appData_;
  test_host::TestHost host_;
  std::unique_ptr<CTessellor> layout_;
  void* handle_ = nullptr;
  CreateLibraryFn create_ = nullptr;
  ReleaseLibraryFn release_ = nullptr;
  CLibrary* library_ = nullptr;
};

}  // namespace library_test
