#pragma once
// What the music page tests share: the test host with the skins, a settings
// folder and a music engine over a temporary folder (a low sample rate keeps
// the rendering quick), and helpers that act as the user would.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_support/host/test_host.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/media/frame_time.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/skin.h"
#include "rooms/music/sonavel_page_imp.h"

namespace music_test {

inline constexpr int kSampleRate = 11025;
inline const CRect kPageRect(0, 0, 760, 520);

class MusicPageHost {
 public:
  // writeCatalogue, when given, puts a catalogue of the test's own into the
  // engine's folder before the engine reads it.
  explicit MusicPageHost(const std::function<bool(const std::filesystem::path&, std::string&)>& writeCatalogue = {}) {
    if (writeCatalogue) {
      std::string error;
      EXPECT_TRUE(writeCatalogue(engineFolder.path() / "engine", error)) << error;
    }
    host_sdk::UseSettingsFolder(settings.path());
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    CTessellor::SetMissingTagHandler([](const CString& skin, const CString& tag) {
      ADD_FAILURE() << "missing skin tag " << WideToUtf8(tag.View()) << " in " << WideToUtf8(skin.View());
    });
    layout = std::make_unique<CTessellor>();
    engine = std::make_unique<MelodrithHelper>(FromPath(engineFolder.path() / "engine"), kSampleRate);
    EXPECT_TRUE(engine->InitCaller()) << WideToUtf8(engine->GetLastErrorText().View());
    MelodrithHelper::SetInst(engine.get());
  }
  ~MusicPageHost() {
    MelodrithHelper::SetInst(nullptr);
    engine.reset();
    layout.reset();
    CTessellor::SetMissingTagHandler(nullptr);
    SetSkinFolder(CString());
    host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>());
  }

  // A page made and created as the host makes it, its first catalogue read.
  std::unique_ptr<CSonavelPage_imp> MakePage() {
    auto page = std::make_unique<CSonavelPage_imp>(&host.MainWindow(), layout.get(), kPageRect);
    EXPECT_TRUE(page->Create(CSonavelPage::kTemplateId, &host.MainWindow()));
    WaitForCatalogue(*page);
    host.MainWindow().Clear();
    return page;
  }

  // The catalogue read and the room's render that follows it.
  void WaitForCatalogue(CSonavelPage_imp& page) {
    host.RunUntil([&] { return !page.IsRefreshing() && (!page.GetRoom() || !page.GetRoom()->IsRendering()); });
  }

  // --- the user's actions
  static void ChooseStyle(CSonavelPage_imp& page, int style) {
    CGComboBox* combo = page.GetStyleCombo();
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(style);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CSonavelPage_imp::IDC_STYLE, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo->m_hWnd));
  }
  // Chooses the song and waits for its items.
  static void ChooseSong(CSonavelPage_imp& page, int row) {
    page.GetSongList()->SelectOnly(row);
    WaitForRender(page);
  }
  // Types a duration and leaves the edit.
  static void EnterDuration(CSonavelPage_imp& page, std::int64_t frames) {
    CGSpinTimeEdit* edit = page.GetDurationEdit();
    ASSERT_NE(edit, nullptr);
    edit->SetTotalFrameNum(frames);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CSonavelPage_imp::IDC_DURATION, EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(edit->m_hWnd));
  }
  static void ClickButton(CSonavelPage_imp& page, UINT id) {
    CWnd* button = page.GetDlgItem(static_cast<int>(id));
    ASSERT_NE(button, nullptr);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button->m_hWnd));
  }
  // A notification of the room's list, as the list sends it.
  static void ListNotify(CHarmovel& room, UINT code) {
    CWnd* list = room.GetDlgItem(static_cast<int>(CHarmovel::kListId));
    ASSERT_NE(list, nullptr);
    NMHDR header;
    header.hwndFrom = list->m_hWnd;
    header.idFrom = CHarmovel::kListId;
    header.code = code;
    room.SendMessage(WM_NOTIFY, CHarmovel::kListId, reinterpret_cast<LPARAM>(&header));
  }

  // --- what the page shows
  static std::vector<std::wstring> Songs(CSonavelPage_imp& page) {
    std::vector<std::wstring> names;
    CHarmovelTitleListCtrl* list = page.GetSongList();
    for (int i = 0; list && i < list->GetRowCount(); ++i) names.push_back(list->GetRowText(i).Str());
    return names;
  }
  // The room's items once its render has come back.
  static std::vector<const COMPOSERENTITY*> Items(CSonavelPage_imp& page) {
    WaitForRender(page);
    std::vector<const COMPOSERENTITY*> items;
    for (int i = 0; i < page.GetItemCount(); ++i) {
      ENTITY* entity = nullptr;
      if (page.GetEntityAt(i, &entity)) items.push_back(dynamic_cast<const COMPOSERENTITY*>(entity));
    }
    return items;
  }

  static void WaitForRender(CSonavelPage_imp& page) {
    if (host_sdk::MessageLoop* loop = host_sdk::MessageLoop::Current())
      loop->RunUntil([&page] { return !page.GetRoom() || !page.GetRoom()->IsRendering(); });
  }

  static std::int64_t Fps() { return GetOneSecondFrameCount(); }

  qv::test::TempFolder settings;
  qv::test::TempFolder engineFolder;
  test_host::TestHost host;
  std::unique_ptr<CTessellor> layout;
  std::unique_ptr<MelodrithHelper> engine;
};

}  // namespace music_test
