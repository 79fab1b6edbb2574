// Imports into the media room from a worker thread, as the panel's import
// worker runs them: the list, the view and the entity array change only on
// the room's own thread, while that thread keeps reading them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "test_support/files/temp_folder.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

namespace fs = std::filesystem;

// Notes the thread of every list refill, sort and thumbnail start.
class ThreadNotingRoom : public CMediaRoom {
 public:
  using CMediaRoom::CMediaRoom;
  LRESULT RefreshItems() override {
    Note();
    return CMediaRoom::RefreshItems();
  }
  int SortByColumn(int column, BOOL ascending) override {
    Note();
    return CMediaRoom::SortByColumn(column, ascending);
  }
  BOOL StartThumbnailThread() override {
    Note();
    return CMediaRoom::StartThumbnailThread();
  }
  std::vector<std::thread::id> Noted() {
    std::lock_guard lock(mutex_);
    return noted_;
  }

 private:
  void Note() {
    std::lock_guard lock(mutex_);
    noted_.push_back(std::this_thread::get_id());
  }
  std::mutex mutex_;
  std::vector<std::thread::id> noted_;
};

TEST(MediaRoomImportWorkerTest, AWorkerImportChangesTheListOnlyOnTheRoomThread) {
  qv::test::TempFolder temp;
  const fs::path clip = temp.path() / "clip.mp4";
  host_sdk_media_test::WriteClip(clip, host_sdk_media_test::ClipSpec{});
  const fs::path other = temp.path() / "other.mp4";
  host_sdk_media_test::WriteClip(other, host_sdk_media_test::ClipSpec{});
  const fs::path sound = temp.path() / "sound.wav";
  host_sdk_media_test::WriteWav(sound);

  struct Case {
    const char* name;
    std::vector<fs::path> files;
    std::size_t entities;
  };
  const Case cases[] = {
      {"one clip", {clip}, 1},
      {"a clip given twice is imported once", {clip, clip}, 1},
      {"a clip, a sound and another clip", {clip, sound, other}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomHost host;
    auto room = host.Make<ThreadNotingRoom>(1451, 1456, L"MediaRoom");
    CGProgressDlg dialog(host.layout.get(), CString(), host.Panel(), L"Import");
    const std::thread::id roomThread = std::this_thread::get_id();

    std::atomic<bool> done{false};
    std::vector<BOOL> results;
    std::jthread worker([&] {
      for (const fs::path& file : c.files)
        results.push_back(room->ImportEntity(CString(file.wstring().c_str()), nullptr, 0, &dialog, FALSE));
      done = true;
    });
    // The room's thread keeps running its timers and reading what the worker adds.
    while (!done) {
      host.host.Pump();
      host.host.Advance(10);
      room->FindEntityIndexByFile(CString(clip.wstring().c_str()), FALSE);
      room->FindListIndex(room->GetUpOneLevelItem());
      room->GetItemCount(TRUE);
      std::this_thread::yield();
    }
    worker.join();

    EXPECT_EQ(results, std::vector<BOOL>(c.files.size(), TRUE));
    ASSERT_EQ(room->Entities().size(), c.entities);
    EXPECT_EQ(room->Shown().size(), c.entities);
    const std::vector<std::thread::id> noted = room->Noted();
    EXPECT_FALSE(noted.empty());
    EXPECT_EQ(std::count(noted.begin(), noted.end(), roomThread), static_cast<long>(noted.size()))
        << "the list changed on the worker";
    // Stops the thumbnail worker before the noting part of the room goes.
    room->DestroyWindow();
  }
}

}  // namespace
}  // namespace rooms_test
