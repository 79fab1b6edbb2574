/*
 * Lists the DSP engine's video transitions plus two audio transitions, fills them on the base's
 * background load, and draws and animates their posters. Create registers the room in
 * g_pTransitionRoom and prepares two sample pictures. The load job runs EnumerateTransitions; the
 * engine then calls the static EnumTransitionCallback, which finds its room through the thread's
 * registered load or the global and goes through AddTransition. AddTransition builds each entity,
 * with a thumbnail rendered over the samples, into the load's stage, which the base later adopts.
 * Engine work on any thread holds the base's shared EngineLock.
 */
#include "rooms/effects/transition_room.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host_sdk/core/resources.h"
#include "host_sdk/dsp/dsp_interfaces.h"
#include "host_sdk/dsp/dsp_thumb_cache.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/core/resource_ids.h"

// Set by Create. The destructor clears it only while it still names that room.
// EnumTransitionCallback falls back on it when the calling thread runs no registered load.
CTransitionRoom* g_pTransitionRoom = nullptr;

namespace {

// Size of the callback's id buffer with its terminator, so an id is cut to 259 chars.
constexpr int kIdCapacity = 260;
// Command ids of the context menu's two custom-list items; OnContextMenu enables exactly one of
// them.
constexpr int kMenuAddCustom = 1846;
constexpr int kMenuRemoveCustom = 2477;

// Null for any entity that is not a transition; callers treat that as "not ours".
TRANSITIONENTITY* AsTransition(ENTITY* entity) { return dynamic_cast<TRANSITIONENTITY*>(entity); }

// Copies at most capacity-1 chars and always terminates: capacity 4 and "Fade" give "Fad". A null
// buffer or capacity of 0 or less writes nothing.
void CopyText(const CString& text, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  const int n = std::min(text.GetLength(), capacity - 1);
  std::wmemcpy(buffer, text.GetString(), static_cast<std::size_t>(n));
  buffer[n] = 0;
}

// Pixels of a skin picture of exactly width x height into picture.
void CopySkinPicture(CTessellor* skin, const wchar_t* tag, int width, int height, BYTE* picture) {
  // On a missing skin, image or size mismatch the buffer is left as it was; NewPicture buffers
  // stay zero-filled.
  HBITMAP image = skin && picture ? skin->LoadImageTag(tag) : nullptr;
  BITMAP info{};
  if (image && GetObject(image, sizeof(info), &info) && info.bmWidth == width && info.bmHeight == height)
    GetDIBitsInRGBA(image, picture);
}

}  // namespace

// The report icon tag is what the base's GetItemBitmap draws in report view.
CTransitionRoom::CTransitionRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualDspRoom(parent, layout, rect, id) {
  m_strReportIcon = L"ROOM_REPORT_ICON_TRANSITION";
}

// Load and preview stop before the samples go. The global is cleared only if it still names this
// room, so a newer room stays registered.
CTransitionRoom::~CTransitionRoom() {
  CTransitionRoom::DestroyWindow();
  if (g_pTransitionRoom == this) g_pTransitionRoom = nullptr;
}

BOOL CTransitionRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CVirtualDspRoom::Create(className, windowName, style, rect, parent, id, secondId, layout, reserved))
    return FALSE;
  // Published only after the base window exists, so the callback never reaches a half-created
  // room.
  g_pTransitionRoom = this;
  m_pList->EnableFadeIn(FALSE);
  m_pList->ModifyStyle(0, LVS_SINGLESEL);
  m_pList->SetDrawItemCallback(&CVirtualRoom::ItemBitmapCallback, this);
  m_pList->InsertColumn(0, LoadResString(IDS_TRANSITION_COL_NAME).GetString(), LVCFMT_LEFT, 350);
  m_pList->InsertColumn(1, LoadResString(IDS_TRANSITION_COL_CATEGORY).GetString(), LVCFMT_CENTER, 185);
  // The samples must exist before any thumbnail renders, because RenderThumbnail feeds them to the
  // engine; the load itself starts later in InitCategories.
  PrepareSamples();
  CreatePictureDibs();
  // A copy, since ResizeRoom takes a writable pointer.
  RECT area = rect;
  ResizeRoom(&area);
  // A room that already holds entities drops its categories and key counter, then InitCategories
  // refills the list from the loaded entities.
  if (!m_arrEntity.empty()) {
    ClearEntities();
    InitCategories();
  }
  return TRUE;
}

// Both samples are poster-sized. A skin picture of another size leaves its sample zero-filled. A
// zero PictureBytes leaves both null, and RenderThumbnail then renders nothing.
void CTransitionRoom::PrepareSamples() {
  m_pSampleA = NewPicture();
  m_pSampleB = NewPicture();
  CTessellor* skin = GetLayout();
  CopySkinPicture(skin, L"ROOM_TRANSITION_TRTHUMBNAILA", PosterWidth(), PosterHeight(), m_pSampleA.get());
  CopySkinPicture(skin, L"ROOM_TRANSITION_TRTHUMBNAILB", PosterWidth(), PosterHeight(), m_pSampleB.get());
}

// The load is cancelled before the samples are freed, because its job renders thumbnails from
// them; the preview also reads them.
BOOL CTransitionRoom::DestroyWindow() {
  StopLoad();
  StopPreview();
  m_pSampleA.reset();
  m_pSampleB.reset();
  return CVirtualDspRoom::DestroyWindow();
}

void CTransitionRoom::ResizeRoom(RECT* rect) {
  if (!rect) return;
  // The base places the room window itself, so it gets the rectangle as given.
  CVirtualRoom::ResizeRoom(rect);
  // With the last column taking the rest, a 501 px wide list gets 325 and 176 px, with no gap left
  // by rounding.
  LayoutColumns({65, 35}, TRUE);
}

int CTransitionRoom::GetSelectedCount() {
  int count = 0;
  // Walks selection from -1 until GetNextSelected returns a negative index.
  for (int i = GetNextSelected(-1, nullptr); i >= 0; i = GetNextSelected(i, nullptr)) ++count;
  return count;
}

// ---------------------------------------------------------------------------
// Loading

void CTransitionRoom::StartLoadThread() { StartLoader([this] { EnumerateTransitions(); }); }

// Runs on the load job. The engine reports each descriptor to EnumTransitionCallback. The two
// audio transitions are then added when this thread's load belongs to this room or a room is
// registered globally.
void CTransitionRoom::EnumerateTransitions() {
  if (m_pDspEngine) m_pDspEngine->Enumerate(&CTransitionRoom::EnumTransitionCallback);
  if (LoadingRoom() == this || g_pTransitionRoom) {
    AddAudioTransition(LoadResString(IDS_AUDIO_TRANSITION_LINEAR).GetString(), kAudioTransitionLinear);
    AddAudioTransition(LoadResString(IDS_AUDIO_TRANSITION_EXPONENTIAL).GetString(),
                       kAudioTransitionExponential);
  }
}

// A static callback gets no room, so it takes the room of the thread's running load, else the
// global. Other kinds are ignored. The id is copied into a zeroed buffer, so a null id becomes
// empty.
void CTransitionRoom::EnumTransitionCallback(IDspDescriptor* descriptor) {
  auto* room = dynamic_cast<CTransitionRoom*>(LoadingRoom());
  if (!room) room = g_pTransitionRoom;
  if (!descriptor || !room || descriptor->GetKind() != DSP_KIND_TRANSITION) return;
  char id[kIdCapacity] = {};
  if (const char* given = descriptor->GetId()) std::strncpy(id, given, kIdCapacity - 1);
  const int category = descriptor->GetCategory();
  // AddTransition also returns TRUE for a duplicate; RegisterCategory ignores a code it already
  // has.
  if (room->AddTransition(descriptor->GetName(), id, category, 0)) room->RegisterCategory(category);
}

void CTransitionRoom::AddAudioTransition(const wchar_t* name, const char* id) {
  if (AddTransition(name, id, kAudioTransitionCategory, 0)) RegisterCategory(kAudioTransitionCategory);
}

// On the load thread, a cancelled job returns FALSE so no category is registered. Off it, the load
// is first awaited and adopted, so HasId sees the full list. A known id returns TRUE without
// adding, and so does a failed allocation. The last parameter is unused.
BOOL CTransitionRoom::AddTransition(const wchar_t* name, const char* id, int category, int) {
  LoadStage* stage = LoadingStage();
  if (stage && stage->cancel && stage->cancel->load()) return FALSE;
  if (!stage) WaitForLoad();
  if (HasId(id)) return TRUE;
  if (TRANSITIONENTITY* transition = CreateTransitionEntity(name, id, category))
    (stage ? stage->entities : m_arrEntity).push_back(transition);
  return TRUE;
}

TRANSITIONENTITY* CTransitionRoom::CreateTransitionEntity(const wchar_t* name, const char* id, int category) {
  auto* transition = new (std::nothrow) TRANSITIONENTITY();
  if (!transition) return nullptr;
  transition->m_nRoomKind = ROOM_KIND_TRANSITION;
  int width = 0;
  int height = 0;
  // Rendered here on the adding thread; on the load job that is inside the job.
  transition->m_pThumbnail.reset(RenderThumbnail(id, &width, &height, FALSE, 0));
  transition->m_strId = id ? id : "";
  // m_nNumericId holds the category code that the base's category filters and counts compare.
  transition->m_nNumericId = category;
  // Is3DDsp creates and releases an engine instance under EngineLock.
  transition->m_nEngineFlag = Is3DDsp(id);
  LoadCategoryName(category, transition->m_strLastFolderKey);
  CopyEditObjectName(transition->m_szName,
                     CString(name ? name : L"").Left(kEditObjectNameLength - 1).GetString());
  // Only the audio category changes the type; HasNoTransitions and the random pick look for
  // EDIT_OBJECT_TRANSITION.
  if (category == kAudioTransitionCategory) transition->SetType(EDIT_OBJECT_AUDIO_TRANSITION);
  return transition;
}

// Returns a new[] buffer the caller owns, or null. Audio ids get a skin picture. Other ids try the
// cache, then open an engine instance at poster size, feed it sample A and sample B, and render
// one frame. The size is reported even when null is returned later. The BOOL and int parameters
// are unused.
BYTE* CTransitionRoom::RenderThumbnail(const char* id, int* width, int* height, BOOL, int) {
  if (!id || !m_pDspEngine) return nullptr;
  // The host's asks wait for the load, whose own renders run on its job.
  if (!LoadingStage()) WaitForLoad();
  if (width) *width = PosterWidth();
  if (height) *height = PosterHeight();
  std::unique_ptr<BYTE[]> picture = NewPicture();
  // Exact string matches against the two audio ids.
  const bool linear = std::strcmp(id, kAudioTransitionLinear) == 0;
  if (linear || std::strcmp(id, kAudioTransitionExponential) == 0) {
    CopySkinPicture(GetLayout(), linear ? L"IDC_STATIC_CONSTANT_GAIN" : L"IDC_STATIC_CONSTANT_POWER", PosterWidth(),
                    PosterHeight(), picture.get());
    return picture.release();
  }
  // Held across cache read, creation, render and release, serialising with Is3DDsp and the hover
  // preview on other threads.
  std::lock_guard<std::mutex> lock(EngineLock());
  if (ReadCachedThumbnail(id, DSP_THUMB_CACHE_TRANSITIONS, picture.get())) return picture.release();
  IDspObject* dsp = nullptr;
  // A failed creation frees the picture and returns null.
  if (!m_pDspEngine->CreateDsp(id, &dsp) || !dsp) return nullptr;
  bool rendered = false;
  if (dsp->Open(PosterWidth(), PosterHeight(), DSP_FORMAT_DIB32, 0, 0, 0)) {
    ApplyDefaultParameters(dsp, kPreviewFrames, FALSE);
    if (picture && m_pSampleA && m_pSampleB) {
      rendered = dsp->SetInput(5, m_pSampleA.get(), 0, 0) && dsp->SetInput(5, m_pSampleB.get(), 1, 0) &&
                 dsp->RenderAt(5, picture.get());
      // A failed render returns a zeroed picture instead of a partial one.
      if (!rendered) std::memset(picture.get(), 0, PictureBytes());
    }
  }
  dsp->Close();
  m_pDspEngine->ReleaseDsp(dsp);
  // Only real renders are cached, so a failed one is tried again on the next render.
  if (rendered)
    SaveThumbnailToCache(WidenDspId(id), PosterWidth(), PosterHeight(), picture.get(),
                         DSP_THUMB_CACHE_TRANSITIONS);
  return picture.release();
}

// ---------------------------------------------------------------------------
// The random pick

BOOL CTransitionRoom::HasNoTransitions() {
  // Asked while the room loads, the answer is the loaded list's, not an
  // empty list's (nor a list being filled).
  WaitForLoad();
  // An audio-only room answers TRUE.
  return std::none_of(m_arrEntity.begin(), m_arrEntity.end(),
                      [](ENTITY* entity) { return entity && entity->GetType() == EDIT_OBJECT_TRANSITION; })
             ? TRUE
             : FALSE;
}

// *out is null on every FALSE. The result is a row of the shown list, reported in *outIndex.
BOOL CTransitionRoom::GetRandomEntity(ENTITY** out, int* outIndex) {
  if (!out) return FALSE;
  *out = nullptr;
  WaitForLoad();
  // HasNoTransitions waits again, which is a no-op once the load is adopted.
  if (HasNoTransitions()) return FALSE;
  // Asked before the room was first shown, its list is filled from the
  // loaded transitions now, as showing it would.
  if (m_pList && m_pList->GetItemCount() == 0) InitCategories();
  const int first = FindFirstItemOfRoomType();
  const int count = m_pList ? m_pList->GetItemCount() : 0;
  // FindFirstItemOfRoomType may return a row outside the list; that is treated as no candidates.
  if (first < 0 || first >= count) return FALSE;
  // Only shown video transitions are candidates, so a list showing audio
  // transitions alone answers at once instead of drawing for ever.
  std::vector<int> candidates;
  for (int i = first; i < count; ++i) {
    ENTITY* entity = nullptr;
    if (GetEntity(i, &entity, TRUE) && entity && entity->GetType() == EDIT_OBJECT_TRANSITION)
      candidates.push_back(i);
  }
  if (candidates.empty()) return FALSE;
  // A uniform draw over the collected rows: with 3 candidates and rand() = 7, 7 % 3 = 1 picks
  // candidates[1].
  const int index = candidates[static_cast<std::size_t>(std::rand()) % candidates.size()];
  GetEntity(index, out, TRUE);
  if (outIndex) *outIndex = index;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Drawing and the preview

DSPENTITY* CTransitionRoom::AsRoomEntity(ENTITY* entity) const { return AsTransition(entity); }

// The skin strip holds frames side by side, each one poster wide. A 1200 px strip with 120 px
// posters has 10 frames, and frame 3 is read from x = 360. The strip is reloaded each tick; the
// skin owns it, so it is not deleted.
void CTransitionRoom::ShowAudioPreviewFrame(const DSPENTITY* dsp, int hot) {
  CTessellor* skin = GetLayout();
  const bool linear = dsp->m_strId == kAudioTransitionLinear;
  m_hAudioPreview = skin ? skin->LoadImageTag(linear ? L"AUDIO_TRANS_CONSTANT_GAIN_ANI"
                                                     : L"AUDIO_TRANS_CONSTANT_POWER_ANI")
                         : nullptr;
  BITMAP info{};
  if (!m_hAudioPreview || !m_hPreviewDib || PosterWidth() <= 0 || !GetObject(m_hAudioPreview, sizeof(info), &info))
    return;
  const std::int64_t frames = static_cast<std::int64_t>(info.bmWidth) / PosterWidth();
  // A strip narrower than one poster holds no frame: no preview.
  if (frames < 1) return;
  // A counter left beyond this strip's frames by an earlier preview starts over.
  if (m_nPreviewFrame >= frames) m_nPreviewFrame = 0;
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(m_hPreviewDib));
    // 64-bit so a wide strip cannot overflow the offset.
    const std::int64_t x = static_cast<std::int64_t>(PosterWidth()) * m_nPreviewFrame;
    StretchBitImage(dc, 0, 0, PosterWidth(), PosterHeight(), m_hAudioPreview, static_cast<int>(x), 0,
                    PosterWidth(), PosterHeight(), kStretchNearest);
    // The DIB is deselected before PaintPreviewItem, because a GDI bitmap can be selected into
    // only one DC at a time.
    dc.SelectObject(old);
  }
  PaintPreviewItem(hot);
  // Wraps after the last frame: with 10 frames, 9 goes back to 0.
  m_nPreviewFrame = static_cast<int>((m_nPreviewFrame + 1) % frames);
}

// Runs per timer tick for the hot item in view mode 0; anything else resets the frame. Video
// transitions go idle, then starting, then running. The first tick only creates and opens the
// engine instance. Each later tick passes through drawing and back to running, rendering the next
// frame.
void CTransitionRoom::OnPreviewTimer() {
  const int hot = GetHotItem();
  if (hot < 0 || GetViewMode() != 0) {
    m_nPreviewFrame = 0;
    return;
  }
  ENTITY* entity = nullptr;
  DSPENTITY* dsp = GetEntity(hot, &entity, TRUE) ? AsDspEntity(entity) : nullptr;
  if (!dsp) return;
  if (dsp->GetType() == EDIT_OBJECT_AUDIO_TRANSITION) {
    ShowAudioPreviewFrame(dsp, hot);
    return;
  }
  if (dsp->GetType() != EDIT_OBJECT_TRANSITION) return;
  // A running state without an instance is rebuilt as if idle.
  if (m_nPreviewState == kPreviewIdle || (m_nPreviewState == kPreviewRunning && !m_pPreviewDsp)) {
    m_nPreviewState = kPreviewStarting;
    m_nPreviewFrame = 0;
    if (m_pDspEngine && !dsp->m_strId.IsEmpty()) {
      std::lock_guard<std::mutex> lock(EngineLock());
      m_pDspEngine->CreateDsp(dsp->m_strId.GetString(), &m_pPreviewDsp);
      if (m_pPreviewDsp) {
        m_pPreviewDsp->Open(PosterWidth(), PosterHeight(), DSP_FORMAT_DIB32, 0, 0, 0);
        ApplyDefaultParameters(m_pPreviewDsp, kPreviewFrames, TRUE);
      }
    }
    // A failed creation returns to idle, so the next tick tries again.
    m_nPreviewState = m_pPreviewDsp ? kPreviewRunning : kPreviewIdle;
    return;
  }
  if (m_nPreviewState != kPreviewRunning) return;
  m_nPreviewState = kPreviewDrawing;
  // After a start the first drawn frame is 1, up to 14, then 0 again.
  m_nPreviewFrame = (m_nPreviewFrame + 1) % kPreviewFrames;
  if (m_pPreviewBits) {
    std::lock_guard<std::mutex> lock(EngineLock());
    if (m_pSampleA) m_pPreviewDsp->SetInput(m_nPreviewFrame, m_pSampleA.get(), 0, 0);
    if (m_pSampleB) m_pPreviewDsp->SetInput(m_nPreviewFrame, m_pSampleB.get(), 1, 0);
    // Frame / 14 spans 0.0 to 1.0 over the 15 frames: frame 7 renders at 0.5. The output is the
    // preview DIB's bits, which PaintPreviewItem draws.
    m_pPreviewDsp->Render(static_cast<float>(m_nPreviewFrame / 14.0), static_cast<BYTE*>(m_pPreviewBits));
  }
  PaintPreviewItem(hot);
  m_nPreviewState = kPreviewRunning;
}

// ---------------------------------------------------------------------------
// Texts, sorting and the menu

void CTransitionRoom::FillReportRow(int index, ENTITY* entity) {
  TRANSITIONENTITY* transition = AsTransition(entity);
  if (!m_pList || !transition || index < 0 || index >= m_pList->GetItemCount()) return;
  // In view mode 1 the name fits the name column, otherwise the icon width.
  const int width = GetViewMode() == 1 ? m_pList->GetColumnWidth(0) : m_nIconWidth;
  CString fitted;
  StringFitWidth(fitted, CString(transition->m_szName), width, TRUE);
  m_pList->SetItemText(index, 0, fitted.GetString());
  m_pList->SetItemText(index, 1, CategoryNameOf(transition).GetString());
}

LRESULT CTransitionRoom::OnGetDispInfo(NMLVDISPINFOW* info) {
  // Only text requests are answered. Sub-item 0 is the name, 1 the category, and any other
  // sub-item is empty.
  if (!info || !(info->item.mask & LVIF_TEXT)) return 0;
  ENTITY* entity = nullptr;
  TRANSITIONENTITY* transition = GetEntity(info->item.iItem, &entity, TRUE) ? AsTransition(entity) : nullptr;
  if (!transition) return 0;
  const CString text = info->item.iSubItem == 0   ? CString(transition->m_szName)
                       : info->item.iSubItem == 1 ? CategoryNameOf(transition)
                                                  : CString();
  CopyText(text, info->item.pszText, info->item.cchTextMax);
  return 0;
}

LRESULT CTransitionRoom::OnGetInfoTip(NMLVGETINFOTIPW* tip) {
  if (!tip) return 0;
  ENTITY* entity = nullptr;
  TRANSITIONENTITY* transition = GetEntity(tip->iItem, &entity, TRUE) ? AsTransition(entity) : nullptr;
  // A row that is no transition leaves the tip untouched and repaints the list.
  if (!transition) {
    RedrawAllItems();
    return 0;
  }
  CString text;
  // Two lines, "<name column>: <name>" and "<category column>: <category>", cut to the tip's
  // capacity.
  text.Format(L"%s: %s\n", LoadResString(IDS_TRANSITION_COL_NAME), CString(transition->m_szName));
  CString line;
  line.Format(L"%s: %s\n", LoadResString(IDS_TRANSITION_COL_CATEGORY), CategoryNameOf(transition));
  text += line;
  CopyText(text, tip->pszText, tip->cchTextMax);
  return 0;
}

void CTransitionRoom::InitSortCallbacks() {
  // Logical order puts "Wipe 2" before "Wipe 10". Descending swaps the operands. A pair with
  // anything but two transitions compares equal.
  m_mapSortFunc[0] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) -> int {
    TRANSITIONENTITY* first = AsTransition(a);
    TRANSITIONENTITY* second = AsTransition(b);
    if (!first || !second || !list || first->m_nRoomKind != ROOM_KIND_TRANSITION ||
        second->m_nRoomKind != ROOM_KIND_TRANSITION)
      return 0;
    return list->SortAscending() ? StrCmpLogicalW(first->m_szName, second->m_szName)
                                 : StrCmpLogicalW(second->m_szName, first->m_szName);
  };
  m_mapSortFunc[1] = &CompareByCategoryCode<TRANSITIONENTITY>;
}

LRESULT CTransitionRoom::OnContextMenu() {
  FlushSelectionNotify();
  ENTITY* entity = nullptr;
  // Only the first selected item decides the menu.
  if (GetNextSelected(-1, &entity) < 0) return 0;
  DSPENTITY* dsp = AsDspEntity(entity);
  // Audio transitions get no menu.
  if (!dsp || dsp->GetType() == EDIT_OBJECT_AUDIO_TRANSITION) return 0;
  CGMenu menu;
  if (!menu.LoadSubMenu(22, 0)) return 0;
  const bool inList = IsInCustomList(dsp->m_strId.GetString());
  // Add is enabled only for ids not in the custom list, Remove only for ids in it.
  menu.EnableMenuItem(kMenuAddCustom, MF_BYCOMMAND | (inList ? MF_GRAYED : MF_ENABLED));
  menu.EnableMenuItem(kMenuRemoveCustom, MF_BYCOMMAND | (inList ? MF_ENABLED : MF_GRAYED));
  // Without a notify window the menu is loaded but not shown. Its commands go to the parent
  // window.
  if (m_pNotifyWnd) {
    NotifyParent(WM_ROOM_CONTEXT_MENU, 0);
    POINT cursor{};
    GetCursorPos(&cursor);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, GetParent());
  }
  return 0;
}

// The tag names this room in tagged state files.
void CTransitionRoom::Serialize(CArchive& archive) { SerializeCustomList(archive, L"TransitionRoom"); }
