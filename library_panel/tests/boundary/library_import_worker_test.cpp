// Media import through the panel's clip-import worker, driven through the
// real libLibrary.so: the host's events, the progress dialog as the user
// sees it, cancel, a refused second start and a release while it runs.
//
// The files are empty media-named files: no importer accepts them, so what
// is checked is the worker's own course, whatever the media room makes of
// real files.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "test_support/plugin/library_panel_fixture.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "online/photo_services/flickr_dlg.h"
#include "online/photo_services/freesound_dlg.h"
#include "online/photo_services/picasa_dlg.h"
#include "library_panel/command_ids.h"

namespace library_test {
namespace {

// Records the progress dialog's states from whichever thread changes them,
// and presses Cancel once the bar reaches cancelAt.
class ProgressRecorder : public ScriptedModalPresenter {
 public:
  struct State {
    int pos = 0;
    bool visible = false;
    bool cancelShown = false;
    std::wstring title;
    std::wstring message;
  };

  void ProgressChanged(const CGProgressDlg& dialog) override {
    State state;
    {
      // Read under the lock: a state read before another thread's change
      // must not be recorded after it.
      std::lock_guard lock(mutex_);
      state = State{dialog.GetPos(), dialog.IsWindowVisible() != FALSE, dialog.IsCancelBtnShown() != FALSE,
                    dialog.GetTitleLabel().GetString(), dialog.GetMessageText().GetString()};
      if (states_.empty() || states_.back().pos != state.pos) positions_.push_back(state.pos);
      states_.push_back(state);
    }
    if (cancelAt_ >= 0 && state.pos == cancelAt_) const_cast<CGProgressDlg&>(dialog).SetCanceled(TRUE);
  }

  // Each file the room refuses is told in a message box of its own; the
  // worker's course goes on behind it, so those are answered here.
  ModalAnswer Present(const ModalRequest& request) override {
    if (request.kind == ModalRequest::Kind::MessageBox &&
        request.text.Find(LoadResString(IDS_IMPORT_FAILED)) == 0)
      return ModalAnswer::Result(IDOK);
    return ScriptedModalPresenter::Present(request);
  }

  void CancelAt(int pos) { cancelAt_ = pos; }
  // The distinct bar positions in the order they were set.
  std::vector<int> Positions() const {
    std::lock_guard lock(mutex_);
    return positions_;
  }
  State Last() const {
    std::lock_guard lock(mutex_);
    return states_.empty() ? State{} : states_.back();
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    states_.clear();
    positions_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<State> states_;
  std::vector<int> positions_;
  std::atomic<int> cancelAt_{-1};
};

class ImportWorkerTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    recorder_.Forget();
  }

  void TearDown() override {
    EXPECT_TRUE(recorder_.Failures().empty());
    PanelTest::TearDown();
  }

  // Empty files with media names in a folder of the test's own.
  CStringArray MakeFiles(std::initializer_list<const wchar_t*> names) {
    CStringArray paths;
    for (const wchar_t* name : names) {
      const std::filesystem::path path = media_.path() / name;
      std::ofstream(path).put('\0');
      paths.Add(CString(path.wstring().c_str()));
    }
    return paths;
  }

  int CountOf(UINT code) { return host_.MainWindow().CountNotify(code); }

  qv::test::TempFolder media_;
  ProgressRecorder recorder_;
  ScopedModalPresenter presenter_{&recorder_};
};

TEST_F(ImportWorkerTest, ImportFilesRunsTheWorkerWithProgressAndTellsTheHost) {
  const CStringArray paths = MakeFiles({L"a.mp4", L"b.mp3", L"c.jpg"});
  EXPECT_EQ(library_->GetImportCount(), 1);

  library_->ImportFiles(paths, 0, 1);
  // Before the GUI thread runs again: the host heard of the import, its window
  // is disabled and the dialog shows the first file with a cancel button.
  EXPECT_EQ(Codes(), std::vector<UINT>{panel_event::kImportFiles});
  EXPECT_EQ(library_->GetImportCount(), 0);
  EXPECT_FALSE(host_.MainWindow().IsWindowEnabled());
  const ProgressRecorder::State shown = recorder_.Last();
  EXPECT_TRUE(shown.visible);
  EXPECT_TRUE(shown.cancelShown);
  EXPECT_EQ(shown.title, LoadResString(IDS_IMPORT_MEDIA_TITLE).GetString());

  RunImportToEnd();
  const std::vector<UINT> codes = Codes();
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], panel_event::kImportFiles);
  EXPECT_EQ(codes[1], panel_event::kImportBegin);
  EXPECT_EQ(CountOf(panel_event::kImportBegin), 1);
  // One step per file, then the end.
  EXPECT_EQ(recorder_.Positions(), (std::vector<int>{0, 33, 66, 100}));
  EXPECT_FALSE(recorder_.Last().visible);
  // The worker disabled the panel; the end of the import enables it again.
  EXPECT_TRUE(library_->IsWindowEnabled());
}

TEST_F(ImportWorkerTest, OneFileHidesCancelAndAnEmptyListStartsNothing) {
  EXPECT_EQ(library_->StartImport(0), 0);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(library_->GetImportCount(), 1);

  library_->ImportFiles(MakeFiles({L"only.mov"}), 0, 1);
  EXPECT_FALSE(recorder_.Last().cancelShown);
  EXPECT_EQ(recorder_.Last().message, (media_.path() / L"only.mov").wstring());
  RunImportToEnd();
  EXPECT_EQ(recorder_.Positions(), (std::vector<int>{0, 100}));
}

TEST_F(ImportWorkerTest, CancelStopsBeforeTheNextFile) {
  recorder_.CancelAt(50);
  library_->ImportFiles(MakeFiles({L"1.mp4", L"2.mp4", L"3.mp4", L"4.mp4"}), 0, 1);
  RunImportToEnd();
  // The third file saw the cancel: the fourth was never reached.
  EXPECT_EQ(recorder_.Positions(), (std::vector<int>{0, 25, 50, 100}));
  EXPECT_TRUE(library_->IsWindowEnabled());
}

TEST_F(ImportWorkerTest, ASecondStartWhileTheWorkerRunsIsRefused) {
  const CStringArray first = MakeFiles({L"x.mp4", L"y.mp4"});
  const CStringArray second = MakeFiles({L"z.mp4"});
  int idleDuringRun = -1;
  int folderResult = -1;
  // Event 2118 comes while the worker waits for the GUI thread: it is running.
  host_.MainWindow().OnNotifyCode(panel_event::kImportBegin, [&](const NMHDR&, LPARAM) -> LRESULT {
    idleDuringRun = library_->GetImportCount();
    library_->ImportFiles(second, 0, 1);
    folderResult = library_->ImportFolder(CString(media_.path().wstring().c_str()));
    library_->CallMediaRoomHandler(second);
    return 0;
  });
  library_->ImportFiles(first, 0, 1);
  RunImportToEnd();
  EXPECT_EQ(idleDuringRun, 0);
  EXPECT_EQ(folderResult, 0);
  EXPECT_EQ(CountOf(panel_event::kImportFiles), 1);
  EXPECT_EQ(CountOf(panel_event::kImportBegin), 1);
  EXPECT_EQ(recorder_.Positions(), (std::vector<int>{0, 50, 100}));
}

TEST_F(ImportWorkerTest, FolderAndHandOverImportTheirFilesWithoutTheFilesEvent) {
  EXPECT_EQ(library_->ImportFolder((CString(media_.path().wstring().c_str()) + L"/missing").GetString()), 0);
  EXPECT_TRUE(Codes().empty());

  MakeFiles({L"clip.mp4", L"song.wav", L"notes.txt"});
  EXPECT_EQ(library_->ImportFolder(CString(media_.path().wstring().c_str())), 1);
  RunImportToEnd();
  // The text file is not a media file.
  EXPECT_EQ(recorder_.Positions(), (std::vector<int>{0, 50, 100}));
  EXPECT_EQ(CountOf(panel_event::kImportFiles), 0);
  EXPECT_EQ(CountOf(panel_event::kImportBegin), 1);

  host_.MainWindow().Clear();
  recorder_.Forget();
  library_->CallMediaRoomHandler(CStringArray());
  EXPECT_EQ(library_->GetImportCount(), 1);
  library_->CallMediaRoomHandler(MakeFiles({L"handed.mp4"}));
  EXPECT_EQ(library_->GetImportCount(), 0);
  RunImportToEnd();
  EXPECT_EQ(Codes().front(), panel_event::kImportBegin);
}

TEST_F(ImportWorkerTest, ReleaseWhileTheWorkerRunsStopsAndJoinsIt) {
  CStringArray paths;
  for (int i = 0; i < 20; ++i) {
    const std::wstring name = std::to_wstring(i) + L".mp4";
    paths.Append(MakeFiles({name.c_str()}));
  }
  library_->ImportFiles(paths, 0, 1);
  const HWND panel = library_->m_hWnd;
  Release();
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_LE(CountOf(panel_event::kImportBegin), 1);
}

TEST_F(ImportWorkerTest, DefaultFolderRunImportsTheFolderWithoutADialog) {
  MakeFiles({L"one.mp4", L"two.jpg"});
  const CString original = GetDefaultSetting()->GetDefaultFolder();
  GetDefaultSetting()->SetDefaultFolder(L"/previous/folder/");
  // No dialog is scripted: one shown would fail the test.
  library_->RunWithDefaultFolder(media_.path().wstring().c_str());
  EXPECT_EQ(GetDefaultSetting()->GetDefaultFolder(), CString(L"/previous/folder/"));
  EXPECT_EQ(library_->GetImportCount(), 0);
  RunImportToEnd();
  EXPECT_EQ(recorder_.Positions(), (std::vector<int>{0, 50, 100}));
  EXPECT_TRUE(recorder_.Seen().empty());
  GetDefaultSetting()->SetDefaultFolder(original);
}

TEST_F(ImportWorkerTest, ImportCommandsTakeTheChosenFilesOrFolder) {
  const CString original = GetDefaultSetting()->GetDefaultFolder();
  const CString folder = CString(media_.path().wstring().c_str());
  std::filesystem::create_directories(media_.path() / L"sub");
  const CStringArray files = MakeFiles({L"a.mp4", L"b.wav", L"sub/c.jpg"});
  struct Case {
    const char* name;
    UINT command;
    BOOL hostDialog;
    ModalRequest::Kind kind;
    const wchar_t* wrapper;
    ModalAnswer answer;
    std::vector<UINT> events;  // before the worker's own
    std::vector<int> positions;
    CString defaultFolder;  // afterwards
  };
  ModalAnswer recursiveFolder = ModalAnswer::Files({folder});
  recursiveFolder.option = TRUE;
  const Case cases[] = {
      {"plain file dialog",
       panel_cmd::kImportFiles,
       FALSE,
       ModalRequest::Kind::OpenFile,
       L"CGFileDialog",
       ModalAnswer::Files({files[0], files[1]}),
       {},
       {0, 50, 100},
       folder + L"/"},
      {"host file dialog",
       panel_cmd::kImportFiles,
       TRUE,
       ModalRequest::Kind::OpenFile,
       L"CRVFileDialogWrapper",
       ModalAnswer::Files({files[2]}),
       {panel_event::kFileDialogOpening, panel_event::kFileDialogClosed},
       {0, 100},
       folder + L"/sub/"},
      {"cancelled file dialog",
       panel_cmd::kImportFiles,
       FALSE,
       ModalRequest::Kind::OpenFile,
       L"CGFileDialog",
       ModalAnswer::Result(IDCANCEL),
       {},
       {},
       CString(L"/start/")},
      {"folder with sub-folders",
       panel_cmd::kImportFolder,
       FALSE,
       ModalRequest::Kind::Folder,
       nullptr,
       recursiveFolder,
       {},
       {0, 33, 66, 100},
       folder},
      {"folder alone",
       panel_cmd::kImportFolder,
       FALSE,
       ModalRequest::Kind::Folder,
       nullptr,
       ModalAnswer::Files({folder}),
       {},
       {0, 50, 100},
       folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetDefaultSetting()->SetDefaultFolder(L"/start/");
    GetDefaultSetting()->useHostFileDialog = c.hostDialog;
    host_.MainWindow().Clear();
    recorder_.Reset();
    recorder_.Forget();
    recorder_.Expect(c.kind, c.answer, c.wrapper ? CString(c.wrapper) : CString());
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
    ASSERT_FALSE(recorder_.Seen().empty());
    EXPECT_EQ(recorder_.Seen().front().initialFolder, CString(L"/start/"));
    if (c.kind == ModalRequest::Kind::OpenFile) {
      EXPECT_EQ(recorder_.Seen().front().filter.size(), 5u);
    }
    if (!c.positions.empty()) RunImportToEnd();
    std::vector<UINT> codes = Codes();
    std::vector<UINT> before(codes.begin(), codes.begin() + std::min(codes.size(), c.events.size()));
    EXPECT_EQ(before, c.events);
    EXPECT_EQ(library_->GetImportCount(), 1);
    // The dialog keeps the last import's end position until it is prepared again.
    std::vector<int> positions = recorder_.Positions();
    positions.erase(positions.begin(), std::find(positions.begin(), positions.end(), 0));
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(GetDefaultSetting()->GetDefaultFolder(), c.defaultFolder);
  }
  GetDefaultSetting()->useHostFileDialog = FALSE;
  GetDefaultSetting()->SetDefaultFolder(original);
}

// The online menu's download dialogs: what a dialog downloaded is imported in
// its order.
TEST_F(ImportWorkerTest, DownloadDialogsImportWhatTheyDownloaded) {
  const CStringArray files = MakeFiles({L"first.jpg", L"second.jpg"});
  struct DownloadCase {
    const char* name;
    UINT command;
    INT_PTR answer;
    bool downloads;
    std::vector<UINT> opened;
    std::vector<int> positions;  // empty: no import
  };
  const DownloadCase cases[] = {
      {"photos downloaded", panel_cmd::kPhotoDownload, IDOK, true, {IDD_FLICKR}, {0, 50, 100}},
      {"photo dialog cancelled", panel_cmd::kPhotoDownload, IDCANCEL, true, {IDD_FLICKR}, {}},
      {"nothing downloaded", panel_cmd::kPhotoDownload, IDOK, false, {IDD_FLICKR}, {}},
      {"album service", panel_cmd::kAlbumDownload, IDOK, true, {IDD_PICASA}, {0, 50, 100}},
      {"sound service", panel_cmd::kSoundDownload, IDOK, true, {IDD_FREESOUND}, {0, 50, 100}},
      {"sound dialog cancelled", panel_cmd::kSoundDownload, IDCANCEL, true, {IDD_FREESOUND}, {}},
  };
  for (const DownloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.Forget();
    host_.MainWindow().Clear();
    std::vector<UINT> opened;
    host_sdk::SetModalDialogHook([&](CGBaseDlg& dialog) {
      opened.push_back(dialog.GetTemplateId());
      if (c.downloads) {
        const std::vector<CString> downloaded = {files[1], files[0]};
        // The three dialogs share one template id: the command tells which opened.
        if (c.command == panel_cmd::kPhotoDownload)
          static_cast<FlickrDlg&>(dialog).m_listDownloaded = downloaded;
        if (c.command == panel_cmd::kAlbumDownload)
          static_cast<PicasaDlg&>(dialog).m_listDownloaded = downloaded;
        if (c.command == panel_cmd::kSoundDownload)
          static_cast<FreeSoundDlg&>(dialog).m_listDownloaded = downloaded;
      }
      dialog.EndDialog(c.answer);
    });
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
    host_sdk::SetModalDialogHook(nullptr);
    EXPECT_EQ(opened, c.opened);
    if (c.positions.empty()) {
      EXPECT_EQ(library_->GetImportCount(), 1);
      EXPECT_EQ(CountOf(panel_event::kImportBegin), 0);
      continue;
    }
    EXPECT_EQ(recorder_.Last().message, (media_.path() / L"second.jpg").wstring());
    RunImportToEnd();
    // The dialog keeps the last import's end position until it is prepared again.
    std::vector<int> positions = recorder_.Positions();
    positions.erase(positions.begin(), std::find(positions.begin(), positions.end(), 0));
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(CountOf(panel_event::kImportBegin), 1);
    // Downloads are not files the user chose: no files event.
    EXPECT_EQ(CountOf(panel_event::kImportFiles), 0);
  }
}

// Files downloaded while the host's own import runs are not dropped: they
// wait for it and are imported after it.
TEST_F(ImportWorkerTest, DownloadsDuringAnImportAreImportedAfterIt) {
  auto clip = [this](const wchar_t* name, unsigned rgb) {
    const std::filesystem::path path = media_.path() / name;
    host_sdk_media_test::WriteClip(path, host_sdk_media_test::SolidClip(rgb, 4));
    return CString(path.wstring().c_str());
  };
  CStringArray hostFiles;
  hostFiles.Add(clip(L"host.mp4", 0x204060));
  const std::vector<CString> downloaded = {clip(L"down1.mp4", 0x406020), clip(L"down2.mp4", 0x602040)};

  library_->ImportFiles(hostFiles, 0, 0);
  ASSERT_EQ(library_->GetImportCount(), 0) << "the host's import runs";
  host_sdk::SetModalDialogHook([&](CGBaseDlg& dialog) {
    static_cast<FreeSoundDlg&>(dialog).m_listDownloaded = downloaded;
    dialog.EndDialog(IDOK);
  });
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kSoundDownload, 0), 0);
  host_sdk::SetModalDialogHook(nullptr);
  RunImportToEnd();

  EXPECT_EQ(library_->GetItemCount(TRUE, kRoomMedia), 3);
  for (const CString& path : downloaded) EXPECT_GE(library_->FindMediaByName(path), 0) << path.GetString();
}

// A host's import without selection does not carry over to what the download
// dialogs bring: their import takes the start sequence, so the last
// downloaded item is selected once it ends, whether the host's import had
// ended before the dialog closed or was still running.
TEST_F(ImportWorkerTest, DownloadedItemsAreSelectedAfterAHostImportWithoutSelection) {
  auto clip = [this](const std::wstring& name, unsigned rgb) {
    const std::filesystem::path path = media_.path() / name;
    host_sdk_media_test::WriteClip(path, host_sdk_media_test::SolidClip(rgb, 4));
    return CString(path.wstring().c_str());
  };
  struct Case {
    const char* name;
    bool hostImportEndsFirst;
  };
  const Case cases[] = {{"after the host's import", true}, {"during the host's import", false}};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring tag = std::to_wstring(round++);
    library_->ShowRoom(kRoomMedia);
    CStringArray hostFiles;
    hostFiles.Add(clip(L"host" + tag + L".mp4", 0x204060));
    const std::vector<CString> downloaded = {clip(L"down" + tag + L"a.mp4", 0x406020),
                                             clip(L"down" + tag + L"b.mp4", 0x602040)};
    library_->ImportFiles(hostFiles, 0, 0);
    if (c.hostImportEndsFirst) RunImportToEnd();
    host_sdk::SetModalDialogHook([&](CGBaseDlg& dialog) {
      static_cast<FreeSoundDlg&>(dialog).m_listDownloaded = downloaded;
      dialog.EndDialog(IDOK);
    });
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kSoundDownload, 0), 0);
    host_sdk::SetModalDialogHook(nullptr);
    RunImportToEnd();
    host_.Pump();

    std::set<int> selected;
    ENTITY* entity = nullptr;
    for (int i = library_->GetNextSelected(-1, &entity, kRoomMedia); i >= 0;
         i = library_->GetNextSelected(i, &entity, kRoomMedia))
      selected.insert(i);
    // As after the user's own import: the last imported item is the one selected.
    for (const CString& path : downloaded) EXPECT_GE(library_->FindMediaByName(path), 0) << path.GetString();
    EXPECT_EQ(selected, std::set<int>{library_->FindMediaByName(downloaded.back())});
  }
}

}  // namespace
}  // namespace library_test
