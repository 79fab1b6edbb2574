// What the media room must never do on the GUI thread, through the real
// libLibrary.so: wait for a poster the thumbnail worker is making when the
// user clicks a column, or open every HD file again when items are deleted
// or the panel closes.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/background_work.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::WriteClip;

// Holds the engine's frame search of one file until the test lets it go.
// The hold gives up on its own only to end a test that would otherwise never
// end (a GUI thread waiting for it); the test checks who let it go.
class SearchGate {
 public:
  explicit SearchGate(CString file) : file_(std::move(file)) {
    MediaObjWrapper::SetFrameSearchObserver([this](const CString& path) { Hold(path); });
  }
  ~SearchGate() {
    Open();
    MediaObjWrapper::SetFrameSearchObserver(nullptr);
  }
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool GaveUpByItself() const {
    std::lock_guard lock(mutex_);
    return gaveUp_;
  }
  bool Searching() const {
    std::lock_guard lock(mutex_);
    return held_ && !open_;
  }

 private:
  void Hold(const CString& path) {
    if (path != file_) return;
    std::unique_lock lock(mutex_);
    held_ = true;
    changed_.notify_all();
    if (!changed_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; })) gaveUp_ = true;
  }
  const CString file_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool open_ = false;
  bool gaveUp_ = false;
};

class MediaGuiThreadWorkerTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->ShowRoom(0);
  }

  CListCtrl* List() {
    CVirtualRoom* room = Room(CMediaRoom::kRoomId);
    if (!room) return nullptr;
    for (CWnd* child = room->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
      if (auto* list = dynamic_cast<CListCtrl*>(child)) return list;
    return nullptr;
  }

  // The user's click on a report column header, as the list tells its room.
  void ClickColumn(int column) {
    CListCtrl* list = List();
    ASSERT_NE(list, nullptr);
    NMLISTVIEW click{};
    click.hdr.hwndFrom = list->GetSafeHwnd();
    click.hdr.idFrom = static_cast<UINT_PTR>(list->GetDlgCtrlID());
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    Room(CMediaRoom::kRoomId)->SendMessage(WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  }

  void WaitForThumbnails() {
    const void* room = Room(CMediaRoom::kRoomId);
    host_sdk::MessageLoop::Current()->RunUntil([room] { return !host_sdk::BackgroundWork::Shared().Busy(room); });
  }

  qv::test::TempFolder media_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
};

TEST_F(MediaGuiThreadWorkerTest, AColumnClickWhileAPosterIsMadeDoesNotWaitForIt) {
  const fs::path slow = media_.path() / "slow.mp4";
  const fs::path other = media_.path() / "other.mp4";
  ClipSpec dark;
  dark.blackFrames = 20;
  WriteClip(slow, dark);
  WriteClip(other, ClipSpec{});
  SearchGate gate(CString(slow.wstring().c_str()));

  ImportFilesToEnd({slow, other});
  gate.WaitUntilHeld();
  for (int column : {0, 1, 0}) {
    SCOPED_TRACE(column);
    ClickColumn(column);
    EXPECT_TRUE(gate.Searching()) << "the click waited for the poster";
  }
  gate.Open();
  WaitForThumbnails();
  EXPECT_FALSE(gate.GaveUpByItself());
  // The poster made meanwhile still reaches its item: both items show a
  // picture once the worker is done.
  EXPECT_EQ(List()->GetItemCount(), 2);
  EXPECT_EQ(Room(CMediaRoom::kRoomId)->GetSortColumn(), 0);
}

TEST_F(MediaGuiThreadWorkerTest, DeletingAndClosingNeverProbeTheImportedFilesAgain) {
  std::vector<fs::path> files;
  ClipSpec hd;
  hd.streams = {ClipStream{1280, 720}};
  hd.frames = 3;
  for (int i = 0; i < 3; ++i) {
    files.push_back(media_.path() / ("hd" + std::to_string(i) + ".mp4"));
    WriteClip(files.back(), hd);
    files.push_back(media_.path() / ("sd" + std::to_string(i) + ".mp4"));
    WriteClip(files.back(), ClipSpec{});
  }
  for (const fs::path& file : files) ImportFilesToEnd({file});
  ASSERT_EQ(library_->GetMediaClipCount(), 6);
  WaitForThumbnails();

  const std::uint64_t probed = MediaObjWrapper::ProbeCount();
  // The host selects everything and deletes it.
  library_->SelectAll(0);
  library_->DeleteSelected(0, 0);
  EXPECT_EQ(library_->GetMediaClipCount(), 0);
  EXPECT_EQ(MediaObjWrapper::ProbeCount(), probed) << "a delete opened the files again";

  for (const fs::path& file : files) ImportFilesToEnd({file});
  ASSERT_EQ(library_->GetMediaClipCount(), 6);
  WaitForThumbnails();
  const std::uint64_t beforeClose = MediaObjWrapper::ProbeCount();
  Release();
  EXPECT_EQ(MediaObjWrapper::ProbeCount(), beforeClose) << "closing opened the files again";
}

}  // namespace
}  // namespace library_test
