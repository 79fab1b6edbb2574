/*
 * Implements a small virtual room for the room-base tests and the fixture that builds it. The room
 * owns its entities in m_arrEntity, and each refresh copies the ones to show into m_arrListEntity.
 * It sorts column 0 by name and logs deletions and thumbnail making under a mutex, because
 * thumbnails are also made on a worker. RoomFixture first sets the skin folder and turns any
 * missing skin tag into a test failure. It then builds the room inside the test host's main window
 * and clears the host's record, so a test sees only the messages it causes.
 */
#include "test_support/frame/test_room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

namespace library_frame_test {

namespace {

// Orders by wcscmp of the names and negates the result when the list sorts descending; with no
// list the order stays ascending.
int ByName(ENTITY* a, ENTITY* b, CLibListCtrl* list) {
  const int order = std::wcscmp(a->m_szName, b->m_szName);
  return list && !list->SortAscending() ? -order : order;
}

}  // namespace

TestRoom::TestRoom(CWnd* parent, CTessellor* layout, const RECT& rect)
    : CVirtualRoom(parent, layout, &rect, kTestRoomId) {}

TestRoom::~TestRoom() { DestroyWindow(); }

BOOL TestRoom::Create(CWnd* parent, const RECT& rect) {
  if (!CreateRoomWindow(parent, nullptr, &rect, kTestRoomId)) return FALSE;
  // The list is made with the layout the room window reports, under the next id after the room's
  // own.
  m_pLayout = GetLayoutManager();
  if (!CreateList(L"", L"", WS_CHILD | WS_VISIBLE, rect, parent, kTestRoomId, kTestRoomId + 1, m_pLayout, 0,
                  FALSE))
    return FALSE;
  m_pList->InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
  m_pList->InsertColumn(1, L"Size", LVCFMT_RIGHT, 60);
  m_pList->InsertColumn(2, L"Date", LVCFMT_LEFT, 80);
  return TRUE;
}

ENTITY* TestRoom::Add(const wchar_t* name) {
  // The entity is only stored here; it appears in the list after the next RefreshItems copies it
  // into the shown entities.
  auto* entity = new VIDEOENTITY();
  entity->m_nRoomKind = ROOM_KIND_MEDIA;
  CopyEditObjectName(entity->m_szName, name);
  m_arrEntity.push_back(entity);
  m_pLastAdded = entity;
  return entity;
}

void TestRoom::AddShown(const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) Add(name.c_str());
  RefreshItems();
}

std::vector<std::wstring> TestRoom::ShownNames() const {
  std::vector<std::wstring> names;
  // Null slots in the shown list come out as "(null)", so a test can see them instead of crashing.
  for (const ENTITY* entity : m_arrListEntity) names.push_back(entity ? entity->m_szName : L"(null)");
  return names;
}

std::vector<std::wstring> TestRoom::AllNames() const {
  std::vector<std::wstring> names;
  for (const ENTITY* entity : m_arrEntity) names.push_back(entity->m_szName);
  return names;
}

ENTITY* TestRoom::Find(const wchar_t* name) const {
  for (ENTITY* entity : m_arrEntity)
    if (std::wcscmp(entity->m_szName, name) == 0) return entity;
  return nullptr;
}

int TestRoom::IndexOf(const wchar_t* name) const {
  for (std::size_t i = 0; i < m_arrListEntity.size(); ++i)
    if (m_arrListEntity[i] && std::wcscmp(m_arrListEntity[i]->m_szName, name) == 0)
      return static_cast<int>(i);
  return -1;
}

std::vector<int> TestRoom::Selected() const {
  std::vector<int> out;
  if (!m_pList) return out;
  // GetNextItem from -1 finds the first selected row, then each next one after i, until it returns
  // a negative value.
  for (int i = m_pList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pList->GetNextItem(i, LVNI_SELECTED))
    out.push_back(i);
  return out;
}

bool TestRoom::IsThumbnailTimerRunning() const {
  // Asks the current message loop whether a timer with this id is set for the room window;
  // IsHoverTimerRunning does the same with the hover id.
  return host_sdk::MessageLoop::Current()->HasTimer(m_hWnd, kThumbnailTimerId);
}

bool TestRoom::IsHoverTimerRunning() const {
  return host_sdk::MessageLoop::Current()->HasTimer(m_hWnd, kHoverTimerId);
}

BOOL TestRoom::DeleteEntity(ENTITY* entity) {
  // Logged before the delete, because the name is read from the entity.
  Record(std::wstring(L"delete ") + entity->m_szName);
  delete entity;
  return TRUE;
}

LRESULT TestRoom::RefreshItems() {
  ++refreshCount;
  // The shown list is rebuilt from scratch in adding order, with every entity when m_bShowAll is
  // set and otherwise only those with the current folder's key. The virtual item count is set
  // before the base refresh runs.
  m_arrListEntity.clear();
  for (ENTITY* entity : m_arrEntity)
    if (m_bShowAll || entity->HasFolderKey(m_strCurrentFolder)) m_arrListEntity.push_back(entity);
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  return CVirtualRoom::RefreshItems();
}

// Only column 0 gets a sort function; other columns have none in the map.
void TestRoom::InitSortCallbacks() { m_mapSortFunc[0] = &ByName; }

BOOL TestRoom::GetEntityKey(CString& key, ENTITY* entity) {
  if (!entity) return FALSE;
  key = entity->m_szName;
  return TRUE;
}

BOOL TestRoom::IsEntityInCategory(ENTITY* entity, CString categoryKey) {
  // Only the key "!" holds anything: "!b" is in it, "b" is not, and any other key gives FALSE for
  // every entity.
  return categoryKey == L"!" && entity && entity->m_szName[0] == L'!' ? TRUE : FALSE;
}

// Logs "make", runs the test's hook, writes to the entity, logs "made" and reports it ready, so
// each entity's make comes before its made in the log.
int TestRoom::CreateThumbnail(ENTITY* entity) {
  Record(std::wstring(L"make ") + entity->m_szName);
  if (onCreateThumbnail) onCreateThumbnail(entity);
  // Touches the entity to the end, so a worker on a freed entity shows.
  entity->m_nInUse += 1;
  Record(std::wstring(L"made ") + entity->m_szName);
  OnThumbnailReady(entity);
  return 1;
}

std::vector<std::wstring> TestRoom::Log() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

void TestRoom::ClearLog() {
  std::lock_guard lock(logMutex_);
  log_.clear();
}

void TestRoom::Record(std::wstring line) {
  std::lock_guard lock(logMutex_);
  log_.push_back(std::move(line));
}

RoomFixture::RoomFixture() {
  // The skin folder and the missing-tag handler are set before the layout is made, so its skin
  // lookups already use them.
  SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
  CTessellor::SetMissingTagHandler([](const CString& skin, const CString& tag) {
    ADD_FAILURE() << "missing skin tag " << WideToUtf8(tag.View()) << " in " << WideToUtf8(skin.View());
  });
  layout = std::make_unique<CTessellor>();
  const CRect rect(10, 20, 410, 320);
  room = std::make_unique<TestRoom>(&host.MainWindow(), layout.get(), rect);
  EXPECT_TRUE(room->Create(&host.MainWindow(), rect));
  room->SetItemMetrics(100, 80, 24, 22, CRect(8, 6, 96, 72), CRect(0, 0, 160, 90));
  room->MoveRoom(&rect, TRUE, 0);
  // The host's record is cleared after the room is built, so the messages of creation and moving
  // are not counted by tests.
  host.MainWindow().Clear();
}

RoomFixture::~RoomFixture() {
  // The room goes before the layout it was given, and the handler and skin folder are reset last.
  room.reset();
  layout.reset();
  CTessellor::SetMissingTagHandler(nullptr);
  SetSkinFolder(CString());
}

}  // namespace library_frame_test
