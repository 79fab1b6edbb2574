#pragma once
// The demo host in the test's process with the plug-in loaded, as the tests
// of the online dialogs and rooms start it: the services' configuration of
// the test, the network up, the host's folders temporary, the program folder
// where the shipped pages are, and the host's own modal loop. Any dialog the
// test did not script is a failure. The program's QApplication comes from
// the test program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "host/library_host_demo.h"
#include "host/library_host_loop.h"
#include "host/library_host_view.h"
#include "host_sdk/core/clock.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/web/page_view_wnd.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_contract.h"
#include "test_support/display/view_input.h"
#include "test_support/files/temp_folder.h"

namespace test_display {

template <class Presenter = ScriptedModalPresenter>
class OnlineHostFixture : public ::testing::Test {
 protected:
  // Writes the services' configuration (lines "name = value"), then loads
  // the panel into the host's main window and shows it; `beforeLoad` runs
  // just before the main window is made (to put browser views in, say).
  void StartHost(const std::string& serviceConfig, const std::function<void()>& beforeLoad = {}) {
    const auto config = appData.path() / "service.cfg";
    std::ofstream(config) << serviceConfig;
    ::setenv("QV_PHOTO_SERVICE_CONFIG", config.c_str(), 1);
    host_sdk::SetNetworkProbe([] { return true; });
    font.CreatePointFont(90, L"Arial");
    basic.standardFont = font;
    basic.layoutManager = &layout;
    SetIBasicSetting(&basic);
    defaults.SetDefaultFolder(CString(Utf8ToWide(appData.path().string())) + L"/");
    SetDefaultSetting(&defaults);
    SetApplicationDataPath(CString(Utf8ToWide(appData.path().string())) + L"/");
    // The program folder, where the shipped pages are.
    SetModulePath(CString(Utf8ToWide(QV_SYSTEM_DIR "/..")));
    host_sdk::UseSettingsFolder(appData.path() / "settings");
    if (beforeLoad) beforeLoad();
    view.SetResizeHandler([this](int w, int h) { main.MoveWindow(0, 0, w, h); });
    host_sdk::SetModalLoopRunner(
        [this](const std::function<bool()>& done) { library_host::RunModalLoop(view, done); });
    ASSERT_TRUE(main.CreateMain(CRect(0, 0, 1200, 800)));
    basic.mainWnd = &main;
    ASSERT_TRUE(main.LoadPanel(library_host::DefaultPluginPath(), &layout)) << main.Error();
    view.resize(1200, 800);
    view.show();
    driver.Pump();
  }
  void TearDown() override {
    host_sdk::SetModalDialogHook(nullptr);
    main.ReleasePanel();
    host_sdk::SetPageViewFactory({});
    host_sdk::SetModalLoopRunner(nullptr);
    basic.mainWnd = nullptr;
    SetIBasicSetting(nullptr);
    SetDefaultSetting(nullptr);
    SetApplicationDataPath(CString());
    SetModulePath(CString());
    host_sdk::SetNetworkProbe({});
    ::unsetenv("QV_PHOTO_SERVICE_CONFIG");
    for (const std::string& failure : presenter.Failures()) ADD_FAILURE() << failure;
  }

  void ClickAt(const CRect& rect) { test_display::ClickAt(view, rect); }
  static CRect OnScreen(CWnd& wnd) { return test_display::OnScreen(wnd); }
  void Click(CWnd& dialog, UINT id) { test_display::ClickControl(view, dialog, id); }
  // Clicks the panel's online button, whose menu opens the download dialogs.
  void ClickTheOnlineButton() {
    CWnd* online = main.Panel()->GetDlgItem(static_cast<int>(panel_cmd::kOnlineMenu));
    ASSERT_NE(online, nullptr);
    ClickAt(OnScreen(*online));
  }

  qv::test::TempFolder appData;
  host_sdk::VirtualClock clock;
  host_sdk::MessageLoop loop{clock};
  CTessellor layout{CString(Utf8ToWide(QV_SYSTEM_DIR "/skins/"))};
  CFont font;
  IBasicSetting basic;
  CDefaultSetting defaults;
  Presenter presenter;
  ScopedModalPresenter scope{&presenter};
  library_host::HostView view;
  library_host::LoopDriver driver{loop, view};
  library_host::HostMainWnd main;
};

}  // namespace test_display
