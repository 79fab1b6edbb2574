#pragma once
// A small room of our own for the room-base tests: media kind (2), items named
// by their display name, one sortable column (0, by name), a category "!" that
// holds the items whose name starts with '!', and thumbnails made through a
// hook the test sets.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "test_support/host/test_host.h"
#include "host_sdk/ui/skin.h"
#include "library_frame/room_base.h"

namespace library_frame_test {

inline constexpr UINT kTestRoomId = 1451;

class TestRoom : public CVirtualRoom {
 public:
  TestRoom(CWnd* parent, CTessellor* layout, const RECT& rect);
  ~TestRoom() override;

  // The room window and its list; false when either fails.
  BOOL Create(CWnd* parent, const RECT& rect);

  // A new item of the room's kind at the end of the room (not yet shown); it
  // becomes the room's last added, as in the template rooms.
  ENTITY* Add(const wchar_t* name);
  // Adds each name and refreshes the list.
  void AddShown(const std::vector<std::wstring>& names);
  // The shown items' names, top to bottom.
  std::vector<std::wstring> ShownNames() const;
  std::vector<std::wstring> AllNames() const;
  ENTITY* Find(const wchar_t* name) const;
  int IndexOf(const wchar_t* name) const;
  // The list positions selected, ascending.
  std::vector<int> Selected() const;

  CLibListCtrl* List() const { return m_pList.get(); }
  CGScrollBar* ScrollBar() const { return m_pScrollBar; }
  const std::vector<ENTITY*>& Entities() const { return m_arrEntity; }
  std::vector<ENTITY*>& ShownEntities() { return m_arrListEntity; }
  void SetIconSize(int width, int height) {
    m_nIconWidth = width;
    m_nIconHeight = height;
  }
  void SetPoster(const CRect& poster) { m_rcPoster = poster; }
  bool IsThumbnailTimerRunning() const;
  bool IsHoverTimerRunning() const;

  // --- the room's hooks
  int GetRoomType() override { return ROOM_KIND_MEDIA; }
  HBITMAP DrawItem(int, POINT*) override { return nullptr; }
  BOOL DeleteEntity(ENTITY* entity) override;
  LRESULT RefreshItems() override;
  void InitSortCallbacks() override;
  BOOL GetEntityKey(CString& key, ENTITY* entity) override;
  BOOL IsEntityInCategory(ENTITY* entity, CString categoryKey) override;
  int CreateThumbnail(ENTITY* entity) override;

  // What happened, in order (guarded: the worker writes too).
  std::vector<std::wstring> Log() const;
  void ClearLog();
  // Called on the worker for each thumbnail, before it is reported ready.
  std::function<void(ENTITY*)> onCreateThumbnail;
  int refreshCount = 0;

 private:
  void Record(std::wstring line);

  mutable std::mutex logMutex_;
  std::vector<std::wstring> log_;
};

// The test host, the skins and a room 400 x 300 inside the main window.
class RoomFixture {
 public:
  RoomFixture();
  ~RoomFixture();

  test_host::TestHost host;
  std::unique_ptr<CTessellor> layout;
  std::unique_ptr<TestRoom> room;

  // The plain messages the host window received with this number.
  std::vector<test_host::HostMessage> Sent(UINT message) { return host.MainWindow().Messages(message); }
  int CountSent(UINT message) { return static_cast<int>(Sent(message).size()); }
};

}  // namespace library_frame_test
