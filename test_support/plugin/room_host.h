#pragma once
// What the room tests share: the test host, whose main window stands in for
// the panel (it records what the rooms send it), the skins, and a room made
// the way the panel makes it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_support/host/test_host.h"
#include "host_sdk/ui/skin.h"
#include "library_frame/room_base.h"

namespace rooms_test {

inline const CRect kRoomRect(10, 20, 610, 420);

// Lets a test put entities into a room and see what it shows.
template <class Room>
class Open : public Room {
 public:
  using Room::Room;
  // As the panel does: the room's window, and with it its thumbnail work,
  // goes before any part of the room is destroyed.
  ~Open() override { this->DestroyWindow(); }
  std::vector<ENTITY*>& Entities() { return this->m_arrEntity; }
  std::vector<ENTITY*>& Shown() { return this->m_arrListEntity; }
  CLibListCtrl* List() const { return this->m_pList.get(); }
  // Takes the entity into the room and refills the list.
  template <class Entity>
  Entity* Add(Entity* entity) {
    this->m_arrEntity.push_back(entity);
    this->RefreshItems();
    return entity;
  }
};

class RoomHost {
 public:
  RoomHost() {
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    CTessellor::SetMissingTagHandler([](const CString& skin, const CString& tag) {
      ADD_FAILURE() << "missing skin tag " << WideToUtf8(tag.View()) << " in " << WideToUtf8(skin.View());
    });
    layout = std::make_unique<CTessellor>();
  }
  ~RoomHost() {
    layout.reset();
    CTessellor::SetMissingTagHandler(nullptr);
    SetSkinFolder(CString());
  }

  CWnd* Panel() { return &host.MainWindow(); }

  // Constructs and creates a room with the panel's arguments.
  template <class Room>
  std::unique_ptr<Open<Room>> Make(UINT id, UINT secondId, const wchar_t* name) {
    auto room = std::make_unique<Open<Room>>(Panel(), layout.get(), &kRoomRect, id);
    EXPECT_TRUE(
        room->Create(L"", name, WS_CHILD | WS_VISIBLE, kRoomRect, Panel(), id, secondId, layout.get(), 0));
    room->SetItemMetrics(136, 104, 24, 22, CRect(8, 6, 128, 96), CRect(0, 0, 160, 120));
    host.MainWindow().Clear();
    return room;
  }

  std::vector<test_host::HostMessage> Sent(UINT message) { return host.MainWindow().Messages(message); }
  int CountSent(UINT message) { return static_cast<int>(Sent(message).size()); }

  test_host::TestHost host;
  std::unique_ptr<CTessellor> layout;
};

}  // namespace rooms_test
