/*
 * Base for rooms that list DSP engine entities: loading, categories, filtering, the custom list,
 * thumbnails, item drawing and the hover preview. A load runs on a shared background job into a
 * LoadStage. A registry of running loads by thread makes HasId, RegisterCategory and LoadingStage
 * work on that stage when called from the job. Once the stage is finished, AdoptLoad moves its
 * entities and category codes into the room, from the job's completion or from WaitForLoad.
 * RefreshItems filters the room's entities into the shown list. Drawing composes each item from
 * its poster, frames, sub-icons and caption. One static mutex serialises all engine calls.
 */
#include "rooms/effects/virtual_dsp_room.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/dsp/dsp_interfaces.h"
#include "host_sdk/dsp/dsp_thumb_cache.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/core/resource_ids.h"

namespace {

// Vertical room of an item's caption under its icon.
constexpr int kCaptionHeight = 19;
// The frame extends this far past each poster side and is also the stretch border of the frame
// image.
constexpr int kFrameEdge = 6;
// Pictures stay below 2^30 pixels.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t(1) << 30;

// A key that is not a number parses to 0, so it matches category code 0.
int KeyCode(const CString& key) { return _wtoi(key.GetString()); }

}  // namespace

DSPENTITY* AsDspEntity(ENTITY* entity) { return dynamic_cast<DSPENTITY*>(entity); }

// Widens byte by byte without decoding, so each byte keeps its value 0 to 255: "ab" gives L"ab".
// The unsigned char cast keeps bytes above 127 from turning negative. A null id gives an empty
// string.
CString WidenDspId(const char* id) {
  CString wide;
  for (const char* c = id; c && *c; ++c) wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  return wide;
}

CVirtualDspRoom::CVirtualDspRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualRoom(parent, layout, rect, id) {
  m_nCategory = 1;
  m_nViewMode = 0;
  m_nSortColumn = 0;
  // Generated category keys start at 3; ClearEntities resets the counter to the same value.
  m_nNextCategoryKey = 3;
}

CVirtualDspRoom::~CVirtualDspRoom() { CVirtualDspRoom::DestroyWindow(); }

// A function-local static, so every room and thread shares one mutex.
std::mutex& CVirtualDspRoom::EngineLock() {
  static std::mutex lock;
  return lock;
}

BOOL CVirtualDspRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CreateRoomWindow(parent, layout, &rect, id)) return FALSE;
  // Without a given layout the room falls back on the layout manager's.
  m_pLayout = layout ? layout : GetLayoutManager();
  if (windowName) SetWindowTextW(windowName);
  if (!CreateList(className, windowName, style, rect, parent, id, secondId, m_pLayout, reserved, FALSE))
    return FALSE;
  if (CTessellor* skin = GetLayout()) {
    m_h3DIcon = skin->LoadImageTag(L"ROOM_MEDIA_SUBICON_3D");
    skin->GetRectTag(L"IDC_LIBRARY_3D_SUBICON", m_rc3DSubIcon);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Loading

namespace {
// The loads running now, by the thread that runs each. Not thread_local: a
// plug-in's own thread-local block on the host's threads outlives the
// plug-in when the host unloads it.
struct RunningLoad {
  std::thread::id thread;
  CVirtualDspRoom::LoadStage* stage;
  CVirtualDspRoom* room;
};
// Guards g_loads; the entries are read and changed only under it.
std::mutex g_loadsLock;
std::vector<RunningLoad> g_loads;

// The caller must hold g_loadsLock. The returned pointer points into g_loads and is valid only
// until the lock is released, so callers copy a field out first.
const RunningLoad* ThisThreadsLoad() {
  const std::thread::id self = std::this_thread::get_id();
  for (const RunningLoad& load : g_loads)
    if (load.thread == self) return &load;
  return nullptr;
}

// Null on a thread that runs no load, such as the GUI thread.
CVirtualDspRoom::LoadStage* ThisThreadsStage() {
  std::lock_guard lock(g_loadsLock);
  const RunningLoad* load = ThisThreadsLoad();
  return load ? load->stage : nullptr;
}
}  // namespace

CVirtualDspRoom* CVirtualDspRoom::LoadingRoom() {
  std::lock_guard lock(g_loadsLock);
  const RunningLoad* load = ThisThreadsLoad();
  return load ? load->room : nullptr;
}

// Adopted entities were nulled out, so this deletes only the duplicates and the entities of a load
// that was never adopted.
CVirtualDspRoom::LoadStage::~LoadStage() {
  for (ENTITY* entity : entities) delete entity;
}

CVirtualDspRoom::LoadStage* CVirtualDspRoom::LoadingStage() { return ThisThreadsStage(); }

// One load per room: a pending stage or an adopted load makes this a no-op. The job holds its own
// share of the stage, so the stage outlives StopLoad's reset. The completion adopts the load
// unless the job was cancelled.
void CVirtualDspRoom::StartLoader(std::function<void()> body) {
  if (m_pStage || m_bLoadAdopted) return;
  auto stage = std::make_shared<LoadStage>();
  m_pStage = stage;
  host_sdk::BackgroundWork::Shared().Submit(
      this,
      [this, stage, body = std::move(body)](host_sdk::JobContext& job) {
        // The cancel flag is published before the thread registers, so AddTransition can check it
        // from the first call on.
        stage->cancel = &job.CancelFlag();
        {
          std::lock_guard lock(g_loadsLock);
          g_loads.push_back({std::this_thread::get_id(), stage.get(), this});
        }
        body();
        {
          std::lock_guard lock(g_loadsLock);
          const std::thread::id self = std::this_thread::get_id();
          // Removes this thread's entry by thread id; a thread runs one load at a time.
          std::erase_if(g_loads, [self](const RunningLoad& load) { return load.thread == self; });
        }
        // Cleared before the job returns, since the flag belongs to the job context.
        stage->cancel = nullptr;
        // finished is set under the stage lock, so WaitForLoad's predicate cannot miss the
        // wake-up.
        std::lock_guard lock(stage->lock);
        stage->finished = true;
        stage->ended.notify_all();
      },
      [this](bool cancelled) {
        if (!cancelled) AdoptLoad();
      });
}

// TRUE after adoption, FALSE when no load was started, otherwise the stage's flag.
BOOL CVirtualDspRoom::IsLoadFinished() const {
  if (m_bLoadAdopted) return TRUE;
  if (!m_pStage) return FALSE;
  std::lock_guard lock(m_pStage->lock);
  return m_pStage->finished ? TRUE : FALSE;
}

// Returns at once with no load, or on a load thread, where waiting for its own unfinished stage
// would block for ever. Otherwise it blocks until the job finishes, then adopts.
void CVirtualDspRoom::WaitForLoad() {
  if (!m_pStage || ThisThreadsStage()) return;
  {
    std::unique_lock lock(m_pStage->lock);
    m_pStage->ended.wait(lock, [this] { return m_pStage->finished; });
  }
  AdoptLoad();
}

// A no-op without a stage or while the stage runs. Moving the stage out makes a second call a
// no-op and lets the stage free what was not taken. The categories are registered on this thread,
// so they reach m_mapCategory. The custom and 3D categories are added on every adoption.
void CVirtualDspRoom::AdoptLoad() {
  if (!m_pStage) return;
  {
    std::lock_guard lock(m_pStage->lock);
    if (!m_pStage->finished) return;
  }
  const std::shared_ptr<LoadStage> stage = std::move(m_pStage);
  m_bLoadAdopted = true;
  for (ENTITY*& entity : stage->entities) {
    // An id the room took before the load came back stays as it was.
    const DSPENTITY* dsp = AsDspEntity(entity);
    if (dsp && HasId(dsp->m_strId.GetString())) continue;
    m_arrEntity.push_back(entity);
    // Nulled so the stage's destructor does not delete an entity now owned by the room.
    entity = nullptr;
  }
  // What was not adopted goes with the stage.
  for (int code : stage->categories) RegisterCategory(code);
  AddCustomListCategory();
  Add3DCategory();
}

bool CVirtualDspRoom::HasId(const char* id) const {
  const auto has = [id](ENTITY* entity) {
    DSPENTITY* dsp = AsDspEntity(entity);
    return dsp && dsp->m_strId == id;
  };
  // A load thread checks its stage, otherwise the room's list.
  if (LoadStage* stage = ThisThreadsStage()) return std::any_of(stage->entities.begin(), stage->entities.end(), has);
  return std::any_of(m_arrEntity.begin(), m_arrEntity.end(), has);
}

void CVirtualDspRoom::RegisterCategory(int code) {
  // During a load the codes wait in the stage for the GUI thread.
  if (LoadStage* stage = ThisThreadsStage()) {
    // Codes are deduplicated in both places, so each code is registered once per load and once in
    // the room.
    if (std::find(stage->categories.begin(), stage->categories.end(), code) == stage->categories.end())
      stage->categories.push_back(code);
    return;
  }
  for (const auto& [key, entry] : m_mapCategory)
    if (entry.code == code) return;
  _CESSUBCLASS entry;
  entry.code = code;
  LoadCategoryName(code, entry.name);
  // A new code takes the next key: after a reset the first gets 3, the next 4. An unknown code is
  // kept with an empty name.
  m_mapCategory[static_cast<DWORD>(m_nNextCategoryKey++)] = entry;
}

void CVirtualDspRoom::Add3DCategory() {
  // Stored under its own code as key, so adding it again overwrites the entry.
  m_mapCategory[k3DCategory] = _CESSUBCLASS{k3DCategory, LoadResString(IDS_CATEGORY_3D)};
}

void CVirtualDspRoom::AddCustomListCategory() {
  m_mapCategory[kCustomCategory] = _CESSUBCLASS{kCustomCategory, LoadResString(CustomListNameId())};
}

void CVirtualDspRoom::ClearEntities() {
  DeleteAllItems();
  m_mapCategory.clear();
  m_nNextCategoryKey = 3;
}

// The single-code table is searched first, then the three ranges add their offset: code 22 gives
// 22 + 17365 = 17387, code 101 gives 2637. An unknown code empties the name and returns FALSE.
BOOL CVirtualDspRoom::LoadCategoryName(int code, CString& name) {
  UINT id = 0;
  static constexpr std::pair<int, UINT> kSingles[] = {
      {0, IDS_CATEGORY_BASIC},      {1, IDS_CATEGORY_COLOR},           {2, IDS_CATEGORY_ARTISTIC},
      {4, IDS_CATEGORY_DISTORTION}, {5, IDS_CATEGORY_LIGHTING},        {50, IDS_CATEGORY_FADE},
      {51, IDS_CATEGORY_WIPE},      {52, IDS_CATEGORY_SLIDE},          {53, IDS_CATEGORY_PUSH},
      {54, IDS_CATEGORY_ZOOM},      {55, IDS_CATEGORY_ROTATE},         {56, IDS_CATEGORY_SHAPE},
      {57, IDS_CATEGORY_PAGE_TURN}, {58, IDS_CATEGORY_3D_TRANSITIONS}, {300, IDS_CATEGORY_AUDIO_TRANSITIONS}};
  for (const auto& [c, s] : kSingles)
    if (c == code) id = s;
  if (code >= 20 && code <= 29) id = static_cast<UINT>(code + 17365);
  if (code >= 70 && code <= 74) id = static_cast<UINT>(code + 17325);
  if (code >= 100 && code <= 107) id = static_cast<UINT>(code + 2536);
  if (!id) {
    name.Empty();
    return FALSE;
  }
  name = LoadResString(id);
  return TRUE;
}

void CVirtualDspRoom::BuildCategoryList() {
  // Built once; only a cleared vector, as after DestroyWindow, is built again.
  if (!m_vecCategory.empty()) return;
  const _CESSUBCLASS* custom = nullptr;
  std::vector<_CESSUBCLASS> others;
  for (const auto& [key, entry] : m_mapCategory) {
    if (entry.code == kCustomCategory)
      custom = &entry;
    else
      others.push_back(entry);
  }
  // Ordinal, case-sensitive order by name. The stable sort keeps map order among equal names, and
  // the custom category goes first.
  std::stable_sort(others.begin(), others.end(), [](const _CESSUBCLASS& a, const _CESSUBCLASS& b) {
    return std::wstring_view(a.name.GetString()) < std::wstring_view(b.name.GetString());
  });
  if (custom) m_vecCategory.push_back(*custom);
  m_vecCategory.insert(m_vecCategory.end(), others.begin(), others.end());
}

void CVirtualDspRoom::InitCategories() {
  // A list that already shows items is left as it is.
  if (m_pList && m_pList->GetItemCount() > 0) return;
  StartLoadThread();
  // The GUI thread blocks here until the load finishes and is adopted.
  WaitForLoad();
  // The categories-ready message goes out only once per room.
  if (!m_bCategoriesReady) NotifyParent(WM_DSP_ROOM_CATEGORIES_READY, 0);
  m_bCategoriesReady = TRUE;
  SortByColumn(GetSortColumn(), IsSortAscending());
  RefreshItems();
  if (m_pList && m_pList->GetItemCount() > 0) m_pList->EnsureVisible(0, FALSE);
  BuildCategoryList();
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
}

// ---------------------------------------------------------------------------
// Categories and filtering

BOOL CVirtualDspRoom::GetItemInfo(int index, int* code, wchar_t* name, int capacity) {
  // The index counts in BuildCategoryList's order. The name is cut to capacity-1 chars and
  // terminated.
  if (index < 0 || index >= static_cast<int>(m_vecCategory.size())) return FALSE;
  const _CESSUBCLASS& entry = m_vecCategory[static_cast<std::size_t>(index)];
  if (code) *code = entry.code;
  if (name && capacity > 0) {
    const int n = std::min(entry.name.GetLength(), capacity - 1);
    std::wmemcpy(name, entry.name.GetString(), static_cast<std::size_t>(n));
    name[n] = 0;
  }
  return TRUE;
}

BOOL CVirtualDspRoom::GetCategoryName(CString key, CString& name) { return LoadCategoryName(KeyCode(key), name); }

BOOL CVirtualDspRoom::IsEntityInCategory(ENTITY* entity, CString key) {
  DSPENTITY* dsp = AsDspEntity(entity);
  return dsp && dsp->m_nNumericId == KeyCode(key) ? TRUE : FALSE;
}

int CVirtualDspRoom::CountCategoryItems(CString key) {
  const int code = KeyCode(key);
  int count = 0;
  for (ENTITY* entity : m_arrEntity) {
    DSPENTITY* dsp = AsDspEntity(entity);
    if (!dsp) continue;
    // The custom category counts custom-list members and entities with that code. The 3D category
    // also counts engine-flagged entities. Each entity counts at most once.
    if ((code == kCustomCategory && IsInCustomList(dsp->m_strId.GetString())) || dsp->m_nNumericId == code)
      ++count;
    else if (code == k3DCategory && dsp->m_nEngineFlag)
      ++count;
  }
  return count;
}

LRESULT CVirtualDspRoom::RefreshItems() {
  // The shown list is rebuilt from m_arrEntity on each call. The virtual count is set before the
  // sort.
  m_arrListEntity.clear();
  if (m_pList) m_pList->DeleteAllItems();
  const int category = GetCategory();
  for (ENTITY* entity : m_arrEntity) {
    DSPENTITY* dsp = AsDspEntity(entity);
    if (!dsp) continue;
    // Shown when showing all, when the folder view's code matches, or when the entity is filed
    // under the current folder. In the folder view it is also shown for the custom category when
    // in the custom list, and for the 3D category when flagged.
    const bool shown = m_bShowAll || (m_bFolderView && dsp->m_nNumericId == category) ||
                       dsp->HasFolderKey(m_strCurrentFolder) ||
                       (m_bFolderView && category == kCustomCategory && IsInCustomList(dsp->m_strId.GetString())) ||
                       (m_bFolderView && category == k3DCategory && dsp->m_nEngineFlag == 1);
    if (shown) m_arrListEntity.push_back(dsp);
  }
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  SortByColumn(GetSortColumn(), IsSortAscending());
  return CVirtualRoom::RefreshItems();
}

BOOL CVirtualDspRoom::GetEntityKey(CString& key, ENTITY* entity) {
  // Only effect and transition entities have a key, the widened id.
  if (!entity || (entity->m_nRoomKind != ROOM_KIND_EFFECT && entity->m_nRoomKind != ROOM_KIND_TRANSITION))
    return FALSE;
  DSPENTITY* dsp = AsDspEntity(entity);
  if (!dsp) return FALSE;
  key = WidenDspId(dsp->m_strId.GetString());
  return TRUE;
}

// Collects the widened ids of entities filed under folderKey into keys; the entities themselves
// stay. A null keys returns TRUE.
BOOL CVirtualDspRoom::DeleteCategory(CString folderKey, CStringArray* keys) {
  if (!keys) return TRUE;
  for (ENTITY* entity : m_arrEntity)
    if (DSPENTITY* dsp = AsDspEntity(entity); dsp && dsp->HasFolderKey(folderKey))
      keys->Add(WidenDspId(dsp->m_strId.GetString()));
  return TRUE;
}

BOOL CVirtualDspRoom::DeleteEntity(ENTITY* entity) {
  if (!entity) return FALSE;
  RemoveThumbnail(entity);
  // Cleared so m_pLastAdded cannot point at a freed entity. Arrays that still hold the pointer are
  // not touched here.
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  delete entity;  // frees the thumbnail pixels
  return TRUE;
}

// ---------------------------------------------------------------------------
// Look-ups by id

BOOL CVirtualDspRoom::FindEntityById(ENTITY** out, int* outPos, const char* id) {
  if (!m_pList || !out) return FALSE;
  *out = nullptr;
  if (!id) return FALSE;
  WaitForLoad();
  for (std::size_t i = 0; i < m_arrEntity.size(); ++i) {
    ENTITY* entity = m_arrEntity[i];
    if (!entity || (entity->m_nRoomKind != ROOM_KIND_TRANSITION && entity->m_nRoomKind != ROOM_KIND_EFFECT))
      continue;
    DSPENTITY* dsp = AsDspEntity(entity);
    if (!dsp || dsp->m_strId != id) continue;
    *out = dsp;
    if (outPos) *outPos = -static_cast<int>(i);
    return TRUE;
  }
  return FALSE;
}

int CVirtualDspRoom::FindById(const char* id, BOOL inList) {
  // With inList, the answer is a row of the shown list or -1; otherwise it is 1 or 0 for presence
  // in the room. A null id takes the "absent" value.
  if (!id) return inList ? -1 : 0;
  WaitForLoad();
  const auto has = [id](ENTITY* entity) {
    DSPENTITY* dsp = AsDspEntity(entity);
    return dsp && dsp->m_strId == id;
  };
  if (!inList) return HasId(id) ? 1 : 0;
  // Bounded by both the list's count and the shown array, so neither is read past its end.
  const int shown = std::min(GetItemCount(TRUE), static_cast<int>(m_arrListEntity.size()));
  for (int i = 0; i < shown; ++i)
    if (has(m_arrListEntity[static_cast<std::size_t>(i)])) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// The custom list

BOOL CVirtualDspRoom::IsInCustomList(const char* id) {
  if (!id) return FALSE;
  // Stored ids are wide, so the id is widened and compared exactly, with case.
  const CString wide = WidenDspId(id);
  return std::any_of(m_arrCustomIds.begin(), m_arrCustomIds.end(),
                     [&wide](const CString& saved) { return saved == wide; })
             ? TRUE
             : FALSE;
}

// Adding a member or removing a non-member changes nothing. Removal takes the first match. A shown
// custom category is refreshed.
void CVirtualDspRoom::SetCustomListMember(const char* id, BOOL add) {
  if (!id) return;
  const CString wide = WidenDspId(id);
  for (int i = 0; i < m_arrCustomIds.GetSize(); ++i)
    if (m_arrCustomIds[i] == wide) {
      if (!add) m_arrCustomIds.RemoveAt(i);
      add = FALSE;
      break;
    }
  if (add) m_arrCustomIds.Add(wide);
  if (GetCategory() == kCustomCategory) {
    RefreshItems();
    NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  }
}

void CVirtualDspRoom::SetCustomListMemberAt(int index, BOOL add) {
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE)) return;
  if (DSPENTITY* dsp = AsDspEntity(entity)) SetCustomListMember(dsp->m_strId.GetString(), add);
}

void CVirtualDspRoom::SerializeCustomList(CArchive& archive, const wchar_t* tag) {
  // Stored as an optional tag, a DWORD count, then the ids. Loading replaces the current list,
  // reading from the count on.
  if (archive.IsStoring()) {
    if (GetIBasicSetting()->IsTaggedStateFile()) archive << CString(tag);
    archive << static_cast<DWORD>(m_arrCustomIds.GetSize());
    for (const CString& id : m_arrCustomIds) archive << id;
    return;
  }
  m_arrCustomIds.RemoveAll();
  DWORD count = 0;
  archive >> count;
  for (DWORD i = 0; i < count; ++i) {
    CString id;
    archive >> id;
    m_arrCustomIds.Add(id);
  }
}

// ---------------------------------------------------------------------------
// The engine, pictures and the cache

BOOL CVirtualDspRoom::Is3DDsp(const char* id) {
  if (!m_pDspEngine || !id) return FALSE;
  std::lock_guard<std::mutex> lock(EngineLock());
  IDspObject* dsp = nullptr;
  if (!m_pDspEngine->CreateDsp(id, &dsp) || !dsp) return FALSE;
  const BOOL is3D = dsp->Is3D() ? TRUE : FALSE;
  m_pDspEngine->ReleaseDsp(dsp);
  return is3D;
}

// Four bytes per pixel: 160 x 90 gives 14400 pixels and 57600 bytes. Sizes of 0 or less, or of
// 2^30 pixels and more, give 0. 64-bit math keeps the product from overflowing.
std::size_t CVirtualDspRoom::PictureBytes() const {
  const std::int64_t width = PosterWidth();
  const std::int64_t height = PosterHeight();
  if (width <= 0 || height <= 0) return 0;
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels >= kMaxPicturePixels) return 0;
  return static_cast<std::size_t>(pixels * 4);
}

std::unique_ptr<BYTE[]> CVirtualDspRoom::NewPicture() const {
  const std::size_t bytes = PictureBytes();
  if (!bytes) return nullptr;
  // Zero-filled by the (). Null when the size is 0 or the allocation fails.
  return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[bytes]());
}

bool CVirtualDspRoom::HasThumbnailCache() {
  // Without the host's data folder the cache path would be relative: the
  // thumbnails would land in whatever folder the host was started from.
  return !WAGetApplicationDataPath().IsEmpty();
}

// The loaded bitmap is deleted whether or not it was a hit.
BOOL CVirtualDspRoom::ReadCachedThumbnail(const char* id, int kind, BYTE* picture) const {
  CString path;
  if (!picture || !HasThumbnailCache() || !GetDSPThumbCacheFilePath(path, id, kind)) return FALSE;
  HBITMAP cached = LTLoadDIBFromFile(path);
  if (!cached) return FALSE;
  BITMAP info{};
  BOOL hit = FALSE;
  // A picture of another size (another skin, a damaged file) is a miss: it is
  // rendered again rather than copied into a buffer it does not fit.
  if (GetObject(cached, sizeof(info), &info) && info.bmWidth == PosterWidth() && info.bmHeight == PosterHeight())
    hit = GetDIBitsInRGBA(cached, picture);
  DeleteObject(cached);
  return hit;
}

void CVirtualDspRoom::SaveThumbnailToCache(const CString& id, int width, int height, BYTE* rgba, int kind) {
  if (!HasThumbnailCache()) return;
  CreateDir(GetDSPThumbCacheFolder(1, kind));
  CString path;
  GetDSPThumbCacheFilePath(path, ConvertWCToMB(id).GetString(), kind);
  if (!rgba || path.IsEmpty() || width <= 0 || height <= 0) return;
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  // Sets byte 3 of each 4-byte pixel, so a 2 x 2 picture gets bytes 3, 7, 11 and 15. This also
  // changes the caller's buffer.
  for (std::uint64_t i = 0; i < pixels; ++i) rgba[i * 4 + 3] = 255;
  SaveDSPThumbCacheFile(rgba, width, height, path);
}

// Each parameter is read into a buffer of at least one byte and written back. Keyed rooms with
// keys get begin values at key 0 and end values at key frameCount-1, which is 14 for 15 frames.
// Other rooms get the defaults.
void CVirtualDspRoom::ApplyDefaultParameters(IDspObject* dsp, int frameCount, BOOL keyed) {
  if (!dsp) return;
  dsp->Prepare();
  const auto apply = [dsp](BOOL (IDspObject::*get)(int, void*)) {
    for (int i = 0; i < dsp->GetParamCount(); ++i) {
      const int size = dsp->GetParamSize(i);
      std::vector<BYTE> buffer(static_cast<std::size_t>(std::max(size, 1)));
      (dsp->*get)(i, buffer.data());
      dsp->SetParam(i, buffer.data());
    }
  };
  if (keyed && dsp->HasKeys()) {
    apply(&IDspObject::GetParamBegin);
    dsp->SetKeyPosition(0);
    apply(&IDspObject::GetParamEnd);
    dsp->SetKeyPosition(frameCount - 1);
  } else {
    apply(&IDspObject::GetParamDefault);
  }
}

void CVirtualDspRoom::CreatePictureDibs() {
  DeletePictureDibs();
  // With no picture size no DIB is made. The bit pointers stay null, and DrawItem and the preview
  // skip the poster.
  if (!PictureBytes()) return;
  m_hThumbDib = CreateDIBSection32(PosterWidth(), PosterHeight(), &m_pThumbBits);
  m_hPreviewDib = CreateDIBSection32(PosterWidth(), PosterHeight(), &m_pPreviewBits);
}

void CVirtualDspRoom::DeletePictureDibs() {
  for (HBITMAP* dib : {&m_hThumbDib, &m_hPreviewDib}) {
    if (*dib) DeleteObject(*dib);
    *dib = nullptr;
  }
  m_pThumbBits = nullptr;
  m_pPreviewBits = nullptr;
}

// ---------------------------------------------------------------------------
// Drawing

HBITMAP CVirtualDspRoom::GetItemBitmap(int index) {
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE) || !entity) return nullptr;
  // Mode 0 draws the full item, mode 1 a small report icon, and other modes nothing. The caller
  // owns the returned bitmap.
  if (GetViewMode() == 0) return DrawItem(index, nullptr);
  if (GetViewMode() != 1) return nullptr;
  const int width = std::max(m_nSmallIconWidth, 1);
  const int height = std::max(m_nSmallIconHeight, 1);
  HBITMAP bitmap = CreateDIBSection32(width, height);
  CTessellor* skin = GetLayout();
  HBITMAP icon = skin ? skin->LoadImageTag(m_strReportIcon.GetString()) : nullptr;
  // Without the icon the blank bitmap is still returned.
  if (!bitmap || !icon) return bitmap;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  BitBltTransparentHBitmap(dc, 0, 0, width, height, icon, static_cast<COLORREF>(-1));
  dc.SelectObject(old);
  return bitmap;
}

void CVirtualDspRoom::Draw3DSubIcon(HDC dc) {
  if (!m_h3DIcon) return;
  // Placed at the poster's top-left corner, sized by the skin rectangle, with black keyed out.
  BitBltTransparentHBitmap(dc, m_rcPoster.left, m_rcPoster.top, m_rc3DSubIcon.Width(), m_rc3DSubIcon.Height(),
                           m_h3DIcon, RGB(0, 0, 0));
}

void CVirtualDspRoom::DrawPosterFrame(CDC& dc, BOOL selected) {
  HBITMAP frame = selected ? m_hStripSelect : m_hStripShine;
  if (!frame) return;
  CRect around = m_rcPoster;
  // A 120 x 68 poster gets a 132 x 80 frame.
  around.InflateRect(kFrameEdge, kFrameEdge);
  StretchImage(dc, around.left, around.top, around.Width(), around.Height(), frame, kFrameEdge);
}

void CVirtualDspRoom::DrawCaption(CDC& dc, const wchar_t* name) {
  CRect label;
  GetItemLabelRect(&label);
  HGDIOBJ oldFont = nullptr;
  if (HFONT font = GetIBasicSetting()->GetStandardFont()) oldFont = dc.SelectObject(static_cast<HGDIOBJ>(font));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  // DT_NOPREFIX draws '&' literally. The text is cut with an ellipsis to the label.
  dc.DrawText(CString(name), &label, DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (oldFont) dc.SelectObject(oldFont);
}

CString CVirtualDspRoom::CategoryNameOf(const DSPENTITY* dsp) const {
  // A code that was never registered gives an empty name.
  if (!dsp) return CString();
  for (const auto& [key, entry] : m_mapCategory)
    if (entry.code == dsp->m_nNumericId) return entry.name;
  return CString();
}

HBITMAP CVirtualDspRoom::DrawItem(int index, POINT* dragOffset) {
  ENTITY* entity = nullptr;
  if (!m_pList || !GetEntity(index, &entity, TRUE)) return nullptr;
  DSPENTITY* dsp = AsRoomEntity(entity);
  if (!dsp) return nullptr;
  if (dragOffset) {
    CRect icon = m_pList->GetIconRect(0);
    // The drag hot spot is the icon's centre.
    dragOffset->x = icon.Width() / 2;
    dragOffset->y = icon.Height() / 2;
  }
  // Selected or hot items are lit. The frame's layer comes from GetItemLook, and because selected
  // is passed as FALSE, lit items get the shine frame.
  const BOOL lit = (m_pList->GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) || index == GetHotItem();
  const ItemLook look = GetItemLook();
  PosterFrame frame = PosterFrame::kNone;
  if (lit) frame = look.frameOverPoster ? PosterFrame::kOver : PosterFrame::kUnder;
  HBITMAP thumbnail = nullptr;
  // All items share one thumbnail DIB. PaintItemImage copies it into a new bitmap at once, so the
  // next item may overwrite it.
  if (dsp->m_pThumbnail && m_pThumbBits && m_hThumbDib) {
    std::memcpy(m_pThumbBits, dsp->m_pThumbnail.get(), PictureBytes());
    thumbnail = m_hThumbDib;
  }
  return PaintItemImage(dsp, thumbnail, look.smoothPoster, frame, FALSE);
}

CSize CVirtualDspRoom::CellSize() const {
  // The icon plus 19 px of caption, at least 1 x 1.
  return CSize(std::max(m_nIconWidth, 1), std::max(m_nIconHeight + kCaptionHeight, 1));
}

// Layers from bottom to top: base strip, frame under, shadow, poster, frame over, accelerator
// icon, 3D icon, caption. The caller owns the new bitmap.
HBITMAP CVirtualDspRoom::PaintItemImage(DSPENTITY* dsp, HBITMAP poster, BOOL smooth, PosterFrame frame,
                                        BOOL selected) {
  const CSize cell = CellSize();
  HBITMAP bitmap = CreateDIBSection32(cell.cx, cell.cy);
  if (!bitmap) return nullptr;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  if (m_hStripBase) StretchBltHBitmap(dc, 0, 0, cell.cx, cell.cy, m_hStripBase, SRCCOPY);
  if (frame == PosterFrame::kUnder) DrawPosterFrame(dc, selected);
  DrawThumbnailShadow(dc, m_rcPoster.left, m_rcPoster.top, m_rcPoster.Width(), m_rcPoster.Height());
  if (poster) {
    if (smooth)
      StretchBitImage(dc, m_rcPoster.left, m_rcPoster.top, m_rcPoster.Width(), m_rcPoster.Height(), poster,
                      kStretchSmooth);
    else
      StretchBltHBitmap(dc, m_rcPoster.left, m_rcPoster.top, m_rcPoster.Width(), m_rcPoster.Height(), poster,
                        SRCCOPY);
  }
  if (frame == PosterFrame::kOver) DrawPosterFrame(dc, selected);
  DrawAcceleratorSubIcon(dc, dsp);
  if (dsp->m_nEngineFlag) Draw3DSubIcon(dc);
  DrawCaption(dc, dsp->m_szName);
  dc.SelectObject(old);
  return bitmap;
}

void CVirtualDspRoom::PaintPreviewItem(int index) {
  ENTITY* entity = nullptr;
  if (!m_pList || !GetEntity(index, &entity, TRUE) || !entity) return;
  DSPENTITY* dsp = AsDspEntity(entity);
  if (!dsp) return;
  const BOOL selected = (m_pList->GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) ? TRUE : FALSE;
  // Draws the preview DIB as the poster, with the select frame when the item is selected. The
  // bitmap is deleted once drawn into the list.
  HBITMAP bitmap =
      PaintItemImage(dsp, m_hPreviewDib, GetItemLook().smoothPoster, PosterFrame::kUnder, selected);
  if (!bitmap) return;
  const CSize cell = CellSize();
  m_pList->DrawItemIcon(index, bitmap, 0, 0, cell.cx, cell.cy, GetDefaultSetting()->GetItemIconOption(), nullptr);
  DeleteObject(bitmap);
}

// ---------------------------------------------------------------------------
// Hover preview

void CVirtualDspRoom::StopPreview() {
  if (m_nPreviewTimer) KillTimer(m_nPreviewTimer);
  m_nPreviewTimer = 0;
  m_nPreviewFrame = 0;
  // The instance is closed and released under the engine lock. The stopping state lasts only until
  // the idle state at the end.
  if (m_nPreviewState == kPreviewRunning || m_pPreviewDsp) {
    m_nPreviewState = kPreviewStopping;
    if (m_pPreviewDsp && m_pDspEngine) {
      std::lock_guard<std::mutex> lock(EngineLock());
      m_pPreviewDsp->Close();
      m_pDspEngine->ReleaseDsp(m_pPreviewDsp);
    }
    m_pPreviewDsp = nullptr;
  }
  m_nPreviewState = kPreviewIdle;
}

LRESULT CVirtualDspRoom::OnListHover() {
  const int hot = GetHotItem();
  // A new hot item stops the old preview before its own starts.
  if (hot != m_nPreviewItem) {
    m_nPreviewItem = hot;
    StopPreview();
  }
  // The list reports a rest once; a pointer that stays still sees the
  // preview start from that one report.
  if (hot >= 0 && !m_nPreviewTimer)
    if (SetTimer(kPreviewTimerId, kPreviewTimerMs)) m_nPreviewTimer = kPreviewTimerId;
  return 0;
}

// ---------------------------------------------------------------------------
// Keys, drags and messages

LRESULT CVirtualDspRoom::OnKeyDown(WPARAM key) {
  // Only Delete is handled. 0 is returned for the folder case alone, so WindowProc swallows only
  // that; the custom-list case still returns -1.
  if (key != VK_DELETE) return -1;
  // Outside show-all, inside a folder, the selected items leave that folder and the list
  // refreshes.
  if (!m_bShowAll && !m_strCurrentFolder.IsEmpty()) {
    NotifyParent(WM_ROOM_LEAVING_FOLDER, 0);
    RemoveSelectedFromFolder(m_strCurrentFolder);
    RefreshItems();
    SetListRedraw(TRUE);
    NotifyParent(WM_ROOM_ITEMS_CHANGED, 0);
    return 0;
  }
  if (GetCategory() == kCustomCategory && GetSelectedCount() > 0) {
    NotifyParent(WM_DSP_ROOM_CUSTOM_DELETING, 0);
    // The ids first: removing one refills the list and moves the others.
    std::vector<CString> ids;
    ENTITY* entity = nullptr;
    for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
      if (DSPENTITY* dsp = AsDspEntity(entity)) ids.push_back(WidenDspId(dsp->m_strId.GetString()));
    for (const CString& id : ids)
      for (int i = 0; i < m_arrCustomIds.GetSize(); ++i)
        if (m_arrCustomIds[i] == id) {
          // Only the first match of each id is removed.
          m_arrCustomIds.RemoveAt(i);
          break;
        }
    RefreshItems();
    NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  }
  return -1;
}

LRESULT CVirtualDspRoom::OnBeginDrag(const NMLISTVIEW* drag) {
  if (!drag) return 0;
  m_nDragItem = drag->iItem;
  GetCursorPos(&m_ptDrag);
  // Without a selection the drag is recorded but not announced.
  if (GetSelectedCount() > 0) {
    if (m_pList) m_pList->KillAniTimer();
    NotifyParent(WM_ROOM_DRAG_BEGUN, 0);
  }
  return 0;
}

void CVirtualDspRoom::LayoutColumns(const std::vector<int>& percents, BOOL lastTakesRest) {
  if (!m_pList) return;
  m_pList->SetRedraw(FALSE);
  const DWORD oldView = m_pList->GetStyle() & LVS_TYPEMASK;
  // Report style is set while the widths are applied, then the old view returns with redraw off
  // throughout.
  m_pList->ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  CRect client;
  m_pList->GetClientRect(&client);
  const int width = client.Width();
  int used = 0;
  for (std::size_t i = 0; i < percents.size(); ++i) {
    int share = width * percents[i] / 100;
    // With lastTakesRest, a 500 px list with {65, 35} gets 325 and 175 px, and 501 px gets 325 and
    // 176 px.
    if (i + 1 == percents.size() && lastTakesRest) share = width - used;
    m_pList->SetColumnWidth(static_cast<int>(i), share);
    used += share;
  }
  m_pList->ModifyStyle(LVS_TYPEMASK, oldView);
  m_pList->SetRedraw(TRUE);
  m_pList->Invalidate(TRUE);
  if (CHeaderCtrl* header = m_pList->GetHeaderCtrl()) header->Invalidate(TRUE);
}

BOOL CVirtualDspRoom::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only notifications from the room's own list are taken. Handled codes return TRUE with their
  // answer, and all others go to the base.
  if (m_pList && header && header->hwndFrom == m_pList->GetSafeHwnd()) {
    LRESULT answer = 0;
    bool handled = true;
    switch (header->code) {
      case LVN_BEGINDRAG:
        answer = OnBeginDrag(reinterpret_cast<const NMLISTVIEW*>(lParam));
        break;
      case NM_RCLICK:
        answer = OnContextMenu();
        break;
      case LVN_GETINFOTIPW:
        answer = OnGetInfoTip(reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
        break;
      case LVN_GETDISPINFOW:
        answer = OnGetDispInfo(reinterpret_cast<NMLVDISPINFOW*>(lParam));
        break;
      case NM_HOVER:
        answer = OnListHover();
        break;
      case LVN_KEYDOWN:
        // A focused list reports its keys here, not as WM_KEYDOWN to the room.
        OnKeyDown(reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey);
        break;
      default:
        handled = false;
    }
    if (handled) {
      if (result) *result = answer;
      return TRUE;
    }
  }
  return CVirtualRoom::OnNotify(wParam, lParam, result);
}

LRESULT CVirtualDspRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && m_nPreviewTimer && static_cast<UINT_PTR>(wParam) == m_nPreviewTimer) {
    // The preview's timer shares id 1 with the room base's thumbnail timer,
    // which these rooms do not use.
    OnPreviewTimer();
    // Skips CVirtualRoom's handling so its thumbnail timer code does not also run for this id.
    return CGBaseWnd::WindowProc(message, wParam, lParam);
  }
  // Only a Delete handled in a folder stops the message here.
  if (message == WM_KEYDOWN && OnKeyDown(wParam) == 0) return 0;
  return CVirtualRoom::WindowProc(message, wParam, lParam);
}

void CVirtualDspRoom::StopLoad() {
  // Nothing of a load runs against this room again.
  host_sdk::BackgroundWork::Shared().CancelOwner(this, true);
  // The job keeps its own share of the stage. m_bLoadAdopted is left as it is, so an adopted room
  // does not load again.
  m_pStage.reset();
}

BOOL CVirtualDspRoom::DestroyWindow() {
  StopLoad();
  StopPreview();
  DeletePictureDibs();
  m_mapCategory.clear();
  m_vecCategory.clear();
  // The skin loaded it, so it is dropped, not deleted.
  m_h3DIcon = nullptr;
  return CVirtualRoom::DestroyWindow();
}
