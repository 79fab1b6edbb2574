// links: test_support_host test_support_net host_sdk
// The longest the GUI thread is held in one turn of the host's loop (one
// pass over the posted and sent messages, one timer step, or the user's or
// host's own call into the panel) while the real libLibrary.so, loaded as a
// host loads it, does what a user asks: a column click while a slow poster
// is made, song and duration changes on the music page, the community room
// against a peer that never answers, the delete of 100 items, and the start
// up to the first painted panel. Each figure is a counter in milliseconds;
// the goal is no turn over 16 ms and a first painted panel within 1 s.
// Baseline: the longest turn of an idle loop over the same panel.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_support/host/test_host.h"
#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/gdi_paint_tree.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/listview.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/skin.h"
#include "host_sdk/web/page_view.h"
#include "library_panel/library_contract.h"
#include "rooms/music/harmovel_title_list.h"
#include "rooms/music/sonavel_page.h"
#include "test_support/net/socket_peers.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Every question the panel asks gets its first button: the runs never wait for a user.
class Answers : public IModalPresenter {
 public:
  ModalAnswer Present(const ModalRequest& request) override {
    if (request.kind == ModalRequest::Kind::MessageBox) return ModalAnswer::Result(IDYES);
    return ModalAnswer::Result(IDCANCEL);
  }
};

// Page views that never finish loading: the community room keeps waiting.
class SilentPageView : public host_sdk::IPageView {
 public:
  void SetSink(host_sdk::IPageViewSink* sink) override { sink_ = sink; }
  void Navigate(const CString& address) override {
    if (sink_ && sink_->OnBeforeNavigate(address)) return;
    address_ = address;
  }
  CString GetAddress() const override { return address_; }
  bool CallScript(const CString&, const std::vector<CString>&) override { return false; }
  void Place(const CRect&, bool) override {}

 private:
  host_sdk::IPageViewSink* sink_ = nullptr;
  CString address_;
};

// The host around the panel: the loop, the clock, the main window, folders of its own.
class Host {
 public:
  Host() {
    host_sdk::UseSettingsFolder(settings_.path());
    SetApplicationDataPath(CString(Utf8ToWide(appData_.path().string() + "/")));
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    layout_ = std::make_unique<CTessellor>(GetSkinFolder());
    // As the demo host does: the skin's pictures are read while the plug-in loads.
    layout_->PreloadPictures();
    // A host has shown its own window, text and all, before it loads a
    // plug-in: the fonts are found once per process, not by the panel.
    {
      QImage own(64, 16, QImage::Format_RGB32);
      CImageDC dc(own);
      CRect line(0, 0, 64, 16);
      dc.DrawText(CString(L"Host"), &line, DT_LEFT);
    }
    handle_ = dlopen(QV_LIBRARY_SO, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return;
    create_ = reinterpret_cast<CreateLibraryFn>(dlsym(handle_, kCreateLibraryExport));
    release_ = reinterpret_cast<ReleaseLibraryFn>(dlsym(handle_, kReleaseLibraryExport));
    createPage_ = reinterpret_cast<CreateSonavelPageFn>(dlsym(handle_, kCreateSonavelPageExport));
    releasePage_ = reinterpret_cast<ReleaseSonavelPageFn>(dlsym(handle_, kReleaseSonavelPageExport));
  }
  ~Host() {
    if (page_) releasePage_(page_);
    if (panel_) release_(panel_);
    MelodrithHelper::SetInst(nullptr);
    music_.reset();
    if (handle_) dlclose(handle_);
    SetApplicationDataPath(CString());
    SetSkinFolder(CString());
    host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>());
  }

  // One turn of the loop, timed; the longest one's name is kept.
  template <class F>
  void Turn(const char* name, F&& work) {
    const Clock::time_point start = Clock::now();
    work();
    const double took = Ms(Clock::now() - start);
    if (took > longest_) {
      longest_ = took;
      longestName_ = name;
    }
  }
  // Turns of the loop (a pass, then 10 ms of the clock) until done or the wall-clock limit.
  bool RunTurns(const std::function<bool()>& done, double seconds) {
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    while (!done()) {
      if (Clock::now() > end) return false;
      Turn("a pass over the posted and sent messages", [this] { host_.Pump(); });
      Turn("a timer step", [this] { host_.Advance(10); });
      std::this_thread::yield();
    }
    return true;
  }
  void ResetLongest() {
    longest_ = 0;
    longestName_ = "";
  }
  double Longest() const { return longest_; }
  // Puts the longest turn and its name into the state.
  void Report(benchmark::State& state) const {
    state.counters["longest_turn_ms"] = longest_;
    state.SetLabel(longestName_);
  }

  // Created, initialised and painted once, each step a turn of its own.
  // False once the state was told why the run is skipped.
  bool OpenPanel(benchmark::State& state) {
    CRect rect(0, 0, 1000, 700);
    if (create_) Turn("CreateLibrary", [&] { panel_ = create_(&host_.MainWindow(), layout_.get(), &rect); });
    int initialised = 0;
    if (panel_) {
      Turn("Initialize", [&] { initialised = panel_->Initialize(); });
      // The host's first frame: its window tree painted into the host's
      // surface, which exists before the panel does.
      QImage frame(1024, 768, QImage::Format_RGB32);
      frame.fill(Qt::black);
      Turn("the first paint", [&] {
        CImageDC dc(frame);
        host_sdk::PaintWindowTree(host_.MainWindow(), dc);
      });
    }
    if (initialised == 1) return true;
    state.SkipWithError("no panel");
    return false;
  }
  // Imports the files through the host's import and runs the loop until it
  // ends; false once the state was told why the run is skipped.
  bool Import(const std::vector<fs::path>& files, benchmark::State& state) {
    CStringArray paths;
    for (const fs::path& file : files) paths.Add(CString(file.wstring().c_str()));
    Turn("ImportFiles", [&] { panel_->ImportFiles(paths, 0, 1); });
    if (RunTurns([this] { return panel_->GetImportCount() != 0; }, 120)) return true;
    state.SkipWithError("the import never ended");
    return false;
  }

  CLibrary* Panel() const { return panel_; }
  test_host::TestHost& TestHost() { return host_; }
  const fs::path& Scratch() const { return scratch_.path(); }

  CSonavelPage* OpenMusicPage() {
    if (!createPage_) return nullptr;
    music_ = std::make_unique<MelodrithHelper>(CString(Utf8ToWide((scratch_.path() / "music").string())), 11025);
    if (!music_->InitCaller()) return nullptr;
    MelodrithHelper::SetInst(music_.get());
    CRect rect(0, 0, 760, 520);
    Turn("CreateSonavelPage", [&] { page_ = createPage_(&host_.MainWindow(), layout_.get(), &rect); });
    if (!page_) return nullptr;
    Turn("the music page's Create and ShowPage", [&] {
      page_->Create(CSonavelPage::kTemplateId, &host_.MainWindow());
      page_->ShowPage(1);
    });
    return page_;
  }

 private:
  qv::test::TempFolder settings_;
  qv::test::TempFolder appData_;
  qv::test::TempFolder scratch_;
  Answers answers_;
  ScopedModalPresenter presenter_{&answers_};
  test_host::TestHost host_;
  std::unique_ptr<CTessellor> layout_;
  void* handle_ = nullptr;
  CreateLibraryFn create_ = nullptr;
  ReleaseLibraryFn release_ = nullptr;
  CreateSonavelPageFn createPage_ = nullptr;
  ReleaseSonavelPageFn releasePage_ = nullptr;
  CLibrary* panel_ = nullptr;
  CSonavelPage* page_ = nullptr;
  std::unique_ptr<MelodrithHelper> music_;
  double longest_ = 0;
  std::string longestName_;
};

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "bench_gui_stall";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

void Click(CWnd* wnd, CPoint at) {
  const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
  wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, where);
  wnd->SendMessage(WM_LBUTTONUP, 0, where);
}

// The baseline: an idle loop over a loaded panel.
void BM_IdleLoop(benchmark::State& state) {
  App();
  for (auto _ : state) {
    Host host;
    if (!host.OpenPanel(state)) return;
    host.RunTurns([] { return false; }, 0.5);
    host.ResetLongest();
    host.RunTurns([] { return false; }, 1.0);
    host.Report(state);
  }
}

// From loading the plug-in to the first painted panel.
void BM_StartToFirstPaintedPanel(benchmark::State& state) {
  App();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Host host;
    if (!host.OpenPanel(state)) return;
    state.counters["first_painted_ms"] = Ms(Clock::now() - start);
    host.Report(state);
  }
}

// A 1080p clip whose first seconds are black keeps the poster search busy;
// the user clicks a column header of the report view meanwhile.
void BM_ColumnClickDuringASlowPoster(benchmark::State& state) {
  App();
  for (auto _ : state) {
    Host host;
    if (!host.OpenPanel(state)) return;
    host_sdk_media_test::ClipSpec spec;
    spec.streams = {host_sdk_media_test::ClipStream{1920, 1080}};
    spec.frames = 150;
    spec.blackFrames = 125;
    const fs::path clip = host.Scratch() / "dark_start.mp4";
    host_sdk_media_test::WriteClip(clip, spec);
    host.Panel()->ShowRoom(kRoomMedia);
    host.Panel()->SetReportView();
    if (!host.Import({clip}, state)) return;
    auto* list = dynamic_cast<CListCtrl*>(host.Panel()->GetDlgItem(1451)->GetDlgItem(1451));
    CHeaderCtrl* header = list ? list->GetHeaderCtrl() : nullptr;
    if (!header) {
      state.SkipWithError("no column header");
      return;
    }
    host.ResetLongest();
    for (int column = 0; column < std::min(3, header->GetItemCount()); ++column) {
      CRect rect;
      header->GetItemRect(column, &rect);
      host.Turn("the column click", [&] { Click(header, rect.CenterPoint()); });
      host.RunTurns([] { return false; }, 0.3);
    }
    host.Report(state);
  }
}

// The user picks other songs and types another duration while variations render.
void BM_SwitchSongAndDuration(benchmark::State& state) {
  App();
  for (auto _ : state) {
    Host host;
    CSonavelPage* page = host.OpenMusicPage();
    if (!page) {
      state.SkipWithError("no music page");
      return;
    }
    host.RunTurns([page] { return page->GetItemCount() > 0; }, 120);
    CWnd* songs = page->GetDlgItem(IDC_HARMOVEL_SONG_LIST);
    CWnd* rows = songs ? songs->GetDlgItem(IDC_HARMOVEL_INNER_LIST) : nullptr;
    auto* duration = dynamic_cast<CGSpinTimeEdit*>(page->GetDlgItem(3898));
    if (!rows || !duration) {
      state.SkipWithError("no song list or duration");
      return;
    }
    host.ResetLongest();
    for (int row : {1, 2, 0}) {
      host.Turn("the song click", [&] { Click(rows, CPoint(40, row * CHarmovelTitleListCtrl::kRowHeight + 8)); });
      host.RunTurns([] { return false; }, 0.3);
    }
    for (const wchar_t* text : {L"00:00:45:00", L"00:00:12:00"}) {
      host.Turn("typing the duration", [&] {
        duration->SetFocus();
        duration->SendMessage(WM_KEYDOWN, VK_END, 0);
        for (int i = 0; i < 16; ++i) duration->SendMessage(WM_CHAR, VK_BACK, 0);
        for (const wchar_t* c = text; *c; ++c) duration->SendMessage(WM_CHAR, *c, 0);
      });
      host.Turn("leaving the duration", [&] { page->SetFocus(); });
      host.RunTurns([] { return false; }, 0.3);
    }
    host.RunTurns([page] { return page->GetItemCount() > 0; }, 120);
    host.Report(state);
  }
}

// The community room opens while the service takes the connection and says nothing.
void BM_CommunityRoomAgainstASilentPeer(benchmark::State& state) {
  App();
  for (auto _ : state) {
    host_sdk::test::SilentPeer peer;
    Host host;
    StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"Scheme") = CString(L"http");
    StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), L"ServerHost") = CString(Utf8ToWide(peer.HostPort()));
    host_sdk::SetNetworkProbe([] { return true; });
    PVLoginData::SetToken(L"token");
    PVLoginData::SetLoggedIn(TRUE);
    host_sdk::SetPageViewFactory([](CWnd*) -> std::unique_ptr<host_sdk::IPageView> {
      return std::make_unique<SilentPageView>();
    });
    if (!host.OpenPanel(state)) return;
    host.ResetLongest();
    host.Turn("ShowRoom of the first community room", [&] { host.Panel()->ShowRoom(kRoomCommunityA); });
    host.RunTurns([] { return false; }, 3.0);
    host.Turn("ShowRoom of the second community room", [&] { host.Panel()->ShowRoom(kRoomCommunityB); });
    host.RunTurns([] { return false; }, 3.0);
    host.Turn("ShowRoom of the media room", [&] { host.Panel()->ShowRoom(kRoomMedia); });
    host.RunTurns([] { return false; }, 0.5);
    host.Report(state);
    host_sdk::SetPageViewFactory({});
    host_sdk::SetNetworkProbe({});
    PVLoginData::SetLoggedIn(FALSE);
  }
}

// 100 photos selected and deleted by the Delete key of the media room's list.
void BM_DeleteHundredItems(benchmark::State& state) {
  App();
  for (auto _ : state) {
    Host host;
    if (!host.OpenPanel(state)) return;
    std::vector<fs::path> photos;
    for (int i = 0; i < 100; ++i) {
      QImage image(320, 240, QImage::Format_RGB32);
      image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
      photos.push_back(host.Scratch() / ("photo" + std::to_string(i) + ".png"));
      image.save(QString::fromStdString(photos.back().string()));
    }
    host.Panel()->ShowRoom(kRoomMedia);
    if (!host.Import(photos, state)) return;
    host.RunTurns([] { return false; }, 1.0);
    const int count = host.Panel()->GetItemCount(TRUE, kRoomMedia);
    CWnd* list = host.Panel()->GetDlgItem(1451)->GetDlgItem(1451);
    host.ResetLongest();
    host.Turn("SelectRange", [&] { host.Panel()->SelectRange(0, count - 1, FALSE, kRoomMedia, TRUE); });
    host.Turn("the Delete key", [&] {
      list->SetFocus();
      list->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    });
    host.RunTurns([] { return false; }, 1.0);
    state.counters["items"] = count;
    state.counters["left"] = host.Panel()->GetItemCount(TRUE, kRoomMedia);
    host.Report(state);
  }
}

}  // namespace

BENCHMARK(BM_IdleLoop)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstPaintedPanel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnClickDuringASlowPoster)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchSongAndDuration)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommunityRoomAgainstASilentPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteHundredItems)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
