#pragma once
// The demo host run in the test's process on the display: its main window at
// a chosen size shown through the host's view, the built plug-in loaded into
// it, the host's data folder temporary and any dialog the test did not script
// a failure. The program's QApplication comes from the test program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <functional>
#include <memory>

#include "host/library_host_demo.h"
#include "host/library_host_loop.h"
#include "host/library_host_view.h"
#include "host/library_host_window.h"
#include "host_sdk/core/background_work.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_panel/library_contract.h"
#include "test_support/files/temp_folder.h"

namespace test_display {

class DemoHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host_sdk::ResetInputState();
    font.CreatePointFont(90, L"Arial");
    basic.standardFont = font;
    basic.layoutManager = &layout;
    SetIBasicSetting(&basic);
    SetApplicationDataPath(CString(Utf8ToWide(appData.path().string())) + L"/");
    view.SetResizeHandler([this](int w, int h) {
      if (main) main->MoveWindow(0, 0, w, h);
    });
    // As the program does: what the user changed is saved soon after.
    view.SetInputHandler([this] {
      if (main) main->SaveSoon();
    });
  }
  void TearDown() override {
    Stop();
    SetIBasicSetting(nullptr);
    SetApplicationDataPath(CString());
  }

  // Makes the host's main window of that size, loads the plug-in into it
  // (`loaded` runs then, before the first frame) and shows the window.
  void Start(int width, int height, const std::function<void(CLibrary&)>& loaded = {}) {
    Load(width, height, loaded);
    if (HasFatalFailure()) return;
    view.resize(width, height);
    view.show();
    driver.Pump();
  }
  // As the program starts without a size: the view in the host's window, at
  // the default size fitted to the screen, laid out at the host's smallest
  // size at least.
  void StartInWindow() {
    window = std::make_unique<library_host::HostWindow>(view);
    window->FitToScreen(library_host::kDefaultWindowSize);
    Load(window->width(), window->height(), {});
    if (HasFatalFailure()) return;
    const CSize least = main->MinimumClientSize();
    window->SetContentMinimum(QSize(least.cx, least.cy));
    window->show();
    driver.Pump();
  }
  // Releases the plug-in and closes the main window, as the host's exit does.
  void Stop() {
    if (!main) return;
    main->ReleasePanel();
    basic.mainWnd = nullptr;
    main.reset();
    window.reset();
  }
  CLibrary* Panel() const { return main->Panel(); }

  // The centre of one of the panel's controls on the screen (the view).
  QPointF CentreOf(UINT id) {
    CWnd* control = Panel()->GetDlgItem(static_cast<int>(id));
    EXPECT_NE(control, nullptr) << id;
    CRect rect;
    if (control) control->GetWindowRect(&rect);
    return QPointF(rect.CenterPoint().x, rect.CenterPoint().y);
  }
  // A left click of the mouse at that point of the view.
  void Click(QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
  }

  qv::test::TempFolder appData;
  host_sdk::MessageLoop loop;
  CTessellor layout{CString(Utf8ToWide(QV_SYSTEM_DIR "/skins/"))};
  CFont font;
  IBasicSetting basic;
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope{&presenter};
  library_host::HostView view;
  library_host::LoopDriver driver{loop, view};
  std::unique_ptr<library_host::HostWindow> window;  // only after StartInWindow
  std::unique_ptr<library_host::HostMainWnd> main;

 private:
  void Load(int width, int height, const std::function<void(CLibrary&)>& loaded) {
    main = std::make_unique<library_host::HostMainWnd>();
    ASSERT_TRUE(main->CreateMain(CRect(0, 0, width, height)));
    basic.mainWnd = main.get();
    ASSERT_TRUE(main->LoadPanel(library_host::DefaultPluginPath(), &layout)) << main->Error();
    // The DSP catalogue is read on the pool and handed over after the panel shows.
    loop.RunUntil([&] { return main->DspCatalogueArrived() || !host_sdk::BackgroundWork::Shared().Busy(main.get()); });
    if (loaded) loaded(*main->Panel());
  }
};

}  // namespace test_display
