// Every room the panel creates, made as the panel makes it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host_sdk/core/files.h"
#include "host_sdk/core/template_folders.h"
#include "test_support/files/temp_folder.h"
#include "rooms/colour_boards/colour_board_room.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"
#include "rooms/media/media_room.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/pip_object_room.h"
#include "rooms/templates/text_room.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

// Each made room keeps its object, the list it shows once its window exists, and whether Create
// succeeded; list stays null and created FALSE until CreateWindow runs, so a test that only
// constructs sees no window and no list.
struct MadeRoom {
  std::unique_ptr<CVirtualRoom> room;
  CLibListCtrl* list = nullptr;
  BOOL created = FALSE;
};

// Builds the room object only, as Open<Room> with the host's panel as parent, the host's layout,
// the shared room rectangle and the case's id; no window is made here.
template <class Room>
MadeRoom Construct(RoomHost& host, UINT id) {
  MadeRoom made;
  made.room = std::make_unique<Open<Room>>(host.Panel(), host.layout.get(), &kRoomRect, id);
  return made;
}

template <class Room>
void CreateWindow(RoomHost& host, MadeRoom& made, UINT id, UINT secondId, const wchar_t* name) {
  // The cast holds because Case pairs this step with Construct of the same Room, so the object in
  // made.room is always an Open<Room>.
  auto* room = static_cast<Open<Room>*>(made.room.get());
  made.created = room->Create(L"", name, WS_CHILD | WS_VISIBLE, kRoomRect, host.Panel(), id, secondId,
                              host.layout.get(), 0);
  made.list = room->List();
}

// One row per room the panel creates: its control id, second id, window name and expected room
// type, with construction and window creation kept as separate steps so a test can stop after the
// first.
struct RoomCase {
  const char* name;
  UINT id;
  UINT secondId;
  const wchar_t* windowName;
  int kind;
  std::function<MadeRoom(RoomHost&, UINT)> construct;
  std::function<void(RoomHost&, MadeRoom&, UINT, UINT, const wchar_t*)> create;
};

template <class Room>
RoomCase Case(const char* name, UINT id, UINT secondId, const wchar_t* windowName, int kind) {
  // Both steps are bound to one Room type here, which is what keeps the static_cast in
  // CreateWindow matched to the constructed object.
  return {name, id, secondId, windowName, kind, &Construct<Room>, &CreateWindow<Room>};
}

// The name field becomes the suffix of each test's name, so each must be unique and usable in a
// test name; pip_objects and particles both expect ROOM_KIND_TEMPLATE_OBJECT.
const RoomCase kRooms[] = {
    Case<CMediaRoom>("media", 1451, 1456, L"MediaRoom", ROOM_KIND_MEDIA),
    Case<CColorBoardRoom>("colour_boards", 1455, 1460, L"ColorBoardRoom", ROOM_KIND_COLORBOARD),
    Case<CEffectRoom>("effects", 1453, 1458, L"EffectRoom", ROOM_KIND_EFFECT),
    Case<CTextRoom>("titles", 1452, 1457, L"TextRoom", ROOM_KIND_TITLE),
    Case<CTransitionRoom>("transitions", 1454, 1459, L"TransitionRoom", ROOM_KIND_TRANSITION),
    Case<CPiPObjectRoom>("pip_objects", 10555, 10556, L"PiPObjRoom", ROOM_KIND_TEMPLATE_OBJECT),
    Case<CParticleRoom>("particles", 16875, 16876, L"ParticleRoom", ROOM_KIND_TEMPLATE_OBJECT),
};

class RoomCreationTest : public ::testing::TestWithParam<RoomCase> {
 protected:
  MadeRoom MakeRoom() {
    const RoomCase& c = GetParam();
    MadeRoom made = c.construct(host, c.id);
    c.create(host, made, c.id, c.secondId, c.windowName);
    // Clears what the main window recorded while the room was created, so later checks of sent
    // messages see only what follows creation.
    host.host.MainWindow().Clear();
    return made;
  }

  RoomHost host;
};

TEST_P(RoomCreationTest, ConstructionMakesNoWindow) {
  const RoomCase& c = GetParam();
  MadeRoom made = c.construct(host, c.id);
  EXPECT_EQ(made.room->GetSafeHwnd(), nullptr);
  // The room type is answered by the object alone, before any window exists.
  EXPECT_EQ(made.room->GetRoomType(), c.kind);
  // A room that never got its window goes away quietly.
  made.room.reset();
}

TEST_P(RoomCreationTest, CreateMakesTheRoomWindowAndItsListUnderThePanel) {
  const RoomCase& c = GetParam();
  MadeRoom made = MakeRoom();
  ASSERT_TRUE(made.created);
  ASSERT_NE(made.room->GetSafeHwnd(), nullptr);
  EXPECT_EQ(made.room->GetParent(), host.Panel());
  EXPECT_EQ(made.room->GetDlgCtrlID(), static_cast<int>(c.id));
  EXPECT_TRUE(made.room->GetStyle() & WS_CHILD);
  CString text;
  made.room->GetWindowTextW(text);
  EXPECT_EQ(text, c.windowName);

  ASSERT_NE(made.list, nullptr);
  EXPECT_EQ(made.list->GetParent(), made.room.get());
  EXPECT_TRUE(made.list->GetStyle() & LVS_OWNERDATA);
  CString listText;
  made.list->GetWindowTextW(listText);
  // The list's window text is the room's id in decimal, for example "1452" for the titles room.
  EXPECT_EQ(listText, std::to_wstring(c.id).c_str());
}

TEST_P(RoomCreationTest, TheRoomReportsToThePanelWithItsId) {
  const RoomCase& c = GetParam();
  MadeRoom made = MakeRoom();
  // Rooms that read their templates on a loading thread fill their list once
  // it is done; here it reads empty folders of the test's own.
  qv::test::TempFolder folders;
  // Only rooms that load on a thread get their module, documents, common documents and appdata
  // paths pointed at empty temporary folders; the wait comes before the paths are cleared, since
  // the thread reads them, and clearing them keeps later tests from reading those folders.
  if (auto* loading = dynamic_cast<CObjectTemplateRoom*>(made.room.get())) {
    SetModulePath(FromPath(folders.path() / "program"));
    SetDocumentsPath(FromPath(folders.path() / "Documents"));
    SetCommonDocumentsPath(FromPath(folders.path() / "Public/Documents"));
    SetApplicationDataPath(FromPath(folders.path() / "appdata"));
    loading->StartLoadThread();
    loading->WaitForLoadThread();
    SetModulePath(CString());
    SetDocumentsPath(CString());
    SetCommonDocumentsPath(CString());
    SetApplicationDataPath(CString());
  }
  made.room->RefreshItems();
  // RefreshItems must send exactly one WM_ROOM_ITEMS_CHANGED, whose wParam is the room's own id,
  // for example 10555 for the picture-in-picture object room.
  const auto sent = host.Sent(WM_ROOM_ITEMS_CHANGED);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].wParam, c.id);
}

TEST_P(RoomCreationTest, AnEmptyRoomAnswersWithNoItem) {
  MadeRoom made = MakeRoom();
  CVirtualRoom& room = *made.room;
  room.RefreshItems();
  EXPECT_EQ(room.GetItemCount(TRUE), 0);
  EXPECT_EQ(room.GetItemCount(FALSE), 0);
  EXPECT_EQ(room.GetSelectedCount(), 0);
  // The entity starts as a non-null value so the check after the two calls proves the room wrote
  // nullptr rather than leaving it.
  ENTITY* entity = reinterpret_cast<ENTITY*>(0x1);
  EXPECT_FALSE(room.GetEntity(0, &entity, TRUE));
  EXPECT_FALSE(room.GetRandomEntity(&entity, nullptr));
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(room.GetNextSelected(-1, nullptr), -1);
  EXPECT_EQ(room.DrawItem(0, nullptr), nullptr);
  // The key starts with text so that a FALSE answer is also shown to leave the key untouched.
  CString key = L"unchanged";
  EXPECT_FALSE(room.GetEntityKey(key, nullptr));
  EXPECT_EQ(key, L"unchanged");
  CStringArray keys;
  EXPECT_TRUE(room.DeleteCategory(L"folder", &keys));
  EXPECT_TRUE(keys.IsEmpty());
  EXPECT_EQ(room.GetLastAdded(), nullptr);
}

TEST_P(RoomCreationTest, DestroyWindowTakesTheWindowAndListAway) {
  MadeRoom made = MakeRoom();
  ASSERT_TRUE(made.created);
  EXPECT_TRUE(made.room->DestroyWindow());
  EXPECT_EQ(made.room->GetSafeHwnd(), nullptr);
  // The owner then deletes the room; that must not destroy anything twice.
  made.room.reset();
}

// The name generator gives each instance the case's name, as in
// Rooms/RoomCreationTest.AnEmptyRoomAnswersWithNoItem/titles.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomCreationTest, ::testing::ValuesIn(kRooms),
                         [](const ::testing::TestParamInfo<RoomCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rooms_test
