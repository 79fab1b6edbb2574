#pragma once
// The music page as a host gets it: the built libLibrary.so opened with
// dlopen, the page made and released through its two exports inside the test
// host's main window, settings in a temporary folder and, once UseEngine ran,
// a music engine over another.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/skin.h"
#include "library_frame/library_entity.h"
#include "rooms/music/sonavel_page.h"
#include "test_support/files/temp_folder.h"
#include "test_support/host/test_host.h"

namespace library_test {

class MusicPageFixture : public testing::Test {
 protected:
  using CreateSonavelPageFn = CSonavelPage* (*)(CWnd*, CTessellor*, CRect*);
  using ReleaseSonavelPageFn = void (*)(CSonavelPage*);

  void SetUp() override {
    handle_ = dlopen(QV_LIBRARY_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    create_ = reinterpret_cast<CreateSonavelPageFn>(dlsym(handle_, "CreateSonavelPage"));
    release_ = reinterpret_cast<ReleaseSonavelPageFn>(dlsym(handle_, "ReleaseSonavelPage"));
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(release_, nullptr);
    host_sdk::UseSettingsFolder(settings_.path());
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    layout_ = std::make_unique<CTessellor>(GetSkinFolder());
  }
  void TearDown() override {
    if (page_) release_(page_);
    MelodrithHelper::SetInst(nullptr);
    engine_.reset();
    SetSkinFolder(CString());
    host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>());
    if (handle_) dlclose(handle_);
  }

  // A music engine at a low sample rate (quick renders), the one the page uses.
  void UseEngine() {
    engine_ = std::make_unique<MelodrithHelper>(FromPath(engineFolder_.path() / "engine"), 11025);
    ASSERT_TRUE(engine_->InitCaller());
    MelodrithHelper::SetInst(engine_.get());
  }

  // The page made by the export, without its window; the test releases it.
  CSonavelPage* Make() {
    CRect rect(0, 0, 760, 520);
    return create_(&host_.MainWindow(), layout_.get(), &rect);
  }

  // Made and created as the host does (released by the fixture); returns once
  // the first song's items are there.
  CSonavelPage* Open() {
    page_ = Make();
    EXPECT_NE(page_, nullptr);
    if (!page_) return nullptr;
    EXPECT_TRUE(page_->Create(CSonavelPage::kTemplateId, &host_.MainWindow()));
    page_->ShowPage(1);
    WaitForItems();
    host_.MainWindow().Clear();
    return page_;
  }
  // The catalogue is read while the host's main window is disabled; the
  // variations render on a worker after it.
  void WaitForItems() { WaitForItems(*page_); }
  void WaitForItems(CSonavelPage& page) {
    host_.RunUntil([&] { return host_.MainWindow().IsWindowEnabled() != FALSE && page.GetItemCount() > 0; });
  }

  std::vector<const COMPOSERENTITY*> Items() { return Items(*page_); }
  std::vector<const COMPOSERENTITY*> Items(CSonavelPage& page) {
    std::vector<const COMPOSERENTITY*> items;
    for (int i = 0; i < page.GetItemCount(); ++i) {
      ENTITY* entity = nullptr;
      if (page.GetEntityAt(i, &entity)) items.push_back(static_cast<const COMPOSERENTITY*>(entity));
    }
    return items;
  }

  qv::test::TempFolder settings_;
  qv::test::TempFolder engineFolder_;
  test_host::TestHost host_;
  std::unique_ptr<CTessellor> layout_;
  std::unique_ptr<MelodrithHelper> engine_;
  void* handle_ = nullptr;
  CreateSonavelPageFn create_ = nullptr;
  ReleaseSonavelPageFn release_ = nullptr;
  CSonavelPage* page_ = nullptr;
};

}  // namespace library_test
