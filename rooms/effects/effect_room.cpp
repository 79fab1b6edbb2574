/*
 * Lists the host engine's video effects in a room. A loader job prepares the accelerator sub-icon
 * and the 60-picture sample strip, asks the engine to enumerate, and turns each video-effect
 * descriptor into an EFFECTENTITY with a rendered or cached thumbnail. Thumbnail renders and the
 * hover preview both hold EngineLock while they use the engine, and both take their input from
 * m_pSampleFrames, so PrepareResources has to run before either of them. The list's display-info,
 * tip, sort and context-menu handlers build their texts from the entity fields set when each
 * entity is created.
 */
#include "rooms/effects/effect_room.h"

#include <algorithm>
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

// Set by Create and cleared by the destructor only while it still points at that room.
// EnumEffectCallback uses it when the loading room is not an effect room.
CEffectRoom* g_pEffectRoom = nullptr;

namespace {

// Ids are copied into a buffer of this many chars, so an id longer than 259 characters is cut to
// 259 and stays terminated.
constexpr int kIdCapacity = 260;
// Compared case-sensitively, so "ces_plugin_7" does not match and counts as a plain effect.
constexpr char kPlugInPrefix[] = "CES_PlugIn_";
// Command ids in submenu 20 that OnContextMenu greys or enables.
constexpr int kMenuCommandHost = 1841;
constexpr int kMenuAddCustom = 1842;
constexpr int kMenuRemoveCustom = 2474;

// dynamic_cast gives null both for a null entity and for one of another kind, so one null check by
// the caller covers both cases.
EFFECTENTITY* AsEffect(ENTITY* entity) { return dynamic_cast<EFFECTENTITY*>(entity); }

// The digit after the plug-in prefix (its character value less '0'), else 0.
int PlugInVersion(const char* id) {
  // sizeof counts the terminator, so the prefix is 12 - 1 = 11 characters and the version
  // character is id[11].
  const std::size_t prefix = sizeof(kPlugInPrefix) - 1;
  if (!id || std::strncmp(id, kPlugInPrefix, prefix) != 0) return 0;
  // The character is not checked to be a digit. "CES_PlugIn_0x" gives 0, and a bare prefix gives
  // '\0' - '0', which is negative; ShownPlugInVersion maps both to 6.
  return id[prefix] - '0';
}

// Copies at most capacity - 1 characters and always terminates. For example, a 10-character text
// with capacity 4 copies 3 characters and writes the zero at index 3. A null buffer or a capacity
// of zero or less writes nothing.
void CopyText(const CString& text, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  const int n = std::min(text.GetLength(), capacity - 1);
  std::wmemcpy(buffer, text.GetString(), static_cast<std::size_t>(n));
  buffer[n] = 0;
}

}  // namespace

// Only sets the report icon tag; the window and the list exist only after Create.
CEffectRoom::CEffectRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualDspRoom(parent, layout, rect, id) {
  m_strReportIcon = L"ROOM_REPORT_ICON_EFFECT";
}

CEffectRoom::~CEffectRoom() {
  // Stops the loader and the preview before the members they read are destroyed.
  CEffectRoom::DestroyWindow();
  // Rooms can overlap: the fixture builds a new room before the old one is destroyed. This check
  // keeps the newer room registered when the older one goes.
  if (g_pEffectRoom == this) g_pEffectRoom = nullptr;
}

BOOL CEffectRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                         UINT id, UINT secondId, CTessellor* layout, int reserved) {
  // If the base fails, the function returns before g_pEffectRoom is set, so a room without a
  // window is never the enumeration fallback.
  if (!CVirtualDspRoom::Create(className, windowName, style, rect, parent, id, secondId, layout, reserved))
    return FALSE;
  g_pEffectRoom = this;
  m_pList->EnableFadeIn(FALSE);
  // The list stays multi-select only when the value loads and equals exactly 1. A missing value,
  // or any other value, gives single selection.
  BoolReg multiSelect(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableEffectMultSelect", FALSE);
  if (!multiSelect.Load() || static_cast<BOOL>(multiSelect) != 1) m_pList->ModifyStyle(0, LVS_SINGLESEL);
  m_pList->SetDrawItemCallback(&CVirtualRoom::ItemBitmapCallback, this);
  // These widths are provisional; the ResizeRoom call below replaces them with the 34/33/33 share
  // of the list width.
  m_pList->InsertColumn(0, LoadResString(IDS_EFFECT_COL_NAME).GetString(), LVCFMT_LEFT, 350);
  m_pList->InsertColumn(1, LoadResString(IDS_EFFECT_COL_CATEGORY).GetString(), LVCFMT_CENTER, 185);
  m_pList->InsertColumn(2, LoadResString(IDS_EFFECT_COL_VERSION).GetString(), LVCFMT_CENTER, 185);
  // Copied because ResizeRoom takes a mutable pointer and rect is const.
  RECT area = rect;
  ResizeRoom(&area);
  // Runs only when the entity array is already filled at creation; a room created empty leaves
  // category setup to a later InitCategories call.
  if (!m_arrEntity.empty()) {
    ClearEntities();
    InitCategories();
  }
  return TRUE;
}

BOOL CEffectRoom::DestroyWindow() {
  // The loader and the preview are stopped before the sample frames are freed, because both read
  // those frames.
  StopLoad();
  StopPreview();
  m_pSampleFrames.reset();
  return CVirtualDspRoom::DestroyWindow();
}

void CEffectRoom::ResizeRoom(RECT* rect) {
  // A null rectangle is ignored entirely, including the column layout.
  if (!rect) return;
  // The base places the room window itself, so it gets the rectangle as given.
  CVirtualRoom::ResizeRoom(rect);
  // Percentages of the list width; the tests check that column 0 equals width * 34 / 100 and
  // column 2 equals width * 33 / 100.
  LayoutColumns({34, 33, 33}, FALSE);
}

// Counts by walking LVNI_SELECTED from -1 until GetNextItem returns -1. OnContextMenu greys the
// custom-list commands when this is 2 or more.
int CEffectRoom::GetSelectedCount() {
  if (!m_pList) return 0;
  int count = 0;
  for (int i = m_pList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pList->GetNextItem(i, LVNI_SELECTED))
    ++count;
  return count;
}

// ---------------------------------------------------------------------------
// Loading

void CEffectRoom::StartLoadThread() {
  // The resources are prepared before enumerating, because each entity's thumbnail is rendered
  // during enumeration from SamplePicture(0).
  StartLoader([this] {
    PrepareResources();
    EnumerateEffects();
  });
}

void CEffectRoom::PrepareResources() {
  // The first matching bit picks the sub-icon. Bit 1 also needs the bHardwareEffectIcon setting;
  // with the setting off, bits 2 and 8 are tried next.
  const DWORD hw = GetHardWareSupportEffectType();
  if (m_pLayout) {
    const wchar_t* image = nullptr;
    const wchar_t* area = nullptr;
    if ((hw & 1) && GetIBasicSetting()->GetSettingRecord().bHardwareEffectIcon) {
      image = L"IDC_EFFECT_CUDA_ICON";
      area = L"IDC_LIBRARY_SUBICON";
    } else if (hw & 2) {
      image = L"IDC_EFFECT_ATI_ICON";
      area = L"IDC_LIBRARY_ATI_SUBICON";
    } else if (hw & 8) {
      image = L"IDC_EFFECT_INTEL_CM_ICON";
      area = L"IDC_LIBRARY_INTEL_CM_SUBICON";
    }
    // With no image chosen, m_hGpuIcon stays null, and DrawAcceleratorSubIcon then draws nothing
    // for any item.
    if (image) {
      m_hGpuIcon = m_pLayout->LoadImageTag(image);
      m_pLayout->GetRectTag(area, m_rcGpuSubIcon);
    }
  }
  // With PictureBytes zero, no sample frames are made, so SamplePicture returns null and
  // thumbnails and previews get no input.
  const std::size_t bytes = PictureBytes();
  if (bytes) {
    // The trailing () zero-fills the buffer and nothrow gives null on failure. With 120 x 90
    // posters that is 43,200 bytes per frame and 2,592,000 bytes for 60 frames.
    m_pSampleFrames.reset(new (std::nothrow) BYTE[bytes * kSampleFrames]());
    CTessellor* skin = GetLayout();
    HBITMAP strip = skin ? skin->LoadImageTag(L"ROOM_EFFECT_EFXTHUMBNAIL_LARGE") : nullptr;
    BITMAP info{};
    // Only a strip of exactly 60 poster-sized pictures is copied in.
    if (m_pSampleFrames && strip && GetObject(strip, sizeof(info), &info) && info.bmWidth == PosterWidth() &&
        info.bmHeight == PosterHeight() * kSampleFrames)
      GetDIBitsInRGBA(strip, m_pSampleFrames.get());
  }
  // Runs whether or not the strip was copied, so the picture DIBs exist even when the frames are
  // all zero.
  CreatePictureDibs();
}

void CEffectRoom::EnumerateEffects() {
  // The callback is static, so it finds its room through LoadingRoom or g_pEffectRoom rather than
  // through this.
  if (m_pDspEngine) m_pDspEngine->Enumerate(&CEffectRoom::EnumEffectCallback);
}

// The first rule that applies decides the result. Example: machine 0x6 with caps 0x40 fails the
// 0x40, 1, 2 and 8 rules, then matches the shared rule through 0x4 and 0x40. Of the machine's
// bits, 1 is absent and 2 is present, so the result is 2.
int CEffectRoom::AcceleratorClass(DWORD hw, DWORD caps) {
  if ((hw & 0x40) && (caps & 0x400)) return 0;
  if ((hw & 1) && (caps & 0x6)) return 1;
  if ((hw & 2) && (caps & 0x18)) return 2;
  if ((hw & 8) && (caps & 0x180)) return 8;
  if (((hw & 4) && (caps & 0x60)) || ((hw & 0x10) && (caps & 0x600)) || ((hw & 0x40) && (caps & 0x200))) {
    if (hw & 1) return 1;
    if (hw & 2) return 2;
    if (hw & 8) return 8;
  }
  // Also reached when a shared rule matches but the machine has none of bits 1, 2 or 8; for
  // example, machine 0x40 with caps 0x200 gives 0.
  return 0;
}

void CEffectRoom::EnumEffectCallback(IDspDescriptor* descriptor) {
  // The room whose loader is running comes first; the global is the fallback.
  auto* room = dynamic_cast<CEffectRoom*>(LoadingRoom());
  if (!room) room = g_pEffectRoom;
  // Descriptors of any other kind are skipped; the transition entries of the test catalogues never
  // become effects.
  if (!descriptor || !room || descriptor->GetKind() != DSP_KIND_VIDEO_EFFECT) return;
  const wchar_t* name = descriptor->GetName();
  char id[kIdCapacity] = {};
  // The buffer starts zeroed and strncpy copies at most 259 characters, so the last byte stays a
  // terminator.
  if (const char* given = descriptor->GetId()) std::strncpy(id, given, kIdCapacity - 1);
  const int accelerator = AcceleratorClass(GetHardWareSupportEffectType(), descriptor->GetCapabilities());
  const int category = descriptor->GetCategory();
  // AddEffect also returns TRUE for a duplicate id, so the category is registered again for it;
  // only a cancelled load skips registration.
  if (room->AddEffect(name, id, category, 0, accelerator)) room->RegisterCategory(category);
}

BOOL CEffectRoom::AddEffect(const wchar_t* name, const char* id, int category, int, int acceleratorClass) {
  // A stage exists only on the loader job. A cancelled stage returns FALSE at once, and the caller
  // then does not register the category.
  LoadStage* stage = LoadingStage();
  if (stage && stage->cancel && stage->cancel->load()) return FALSE;
  // A call from outside the loader first waits for any running load, so the duplicate check below
  // sees the loaded list.
  if (!stage) WaitForLoad();
  if (HasId(id)) return TRUE;
  if (EFFECTENTITY* effect = CreateEffectEntity(name, id, category, acceleratorClass))
    (stage ? stage->entities : m_arrEntity).push_back(effect);
  return TRUE;
}

EFFECTENTITY* CEffectRoom::CreateEffectEntity(const wchar_t* name, const char* id, int category,
                                              int acceleratorClass) {
  // With nothrow, a failed allocation gives null instead of throwing, and AddEffect then adds
  // nothing.
  auto* effect = new (std::nothrow) EFFECTENTITY();
  if (!effect) return nullptr;
  effect->m_nRoomKind = ROOM_KIND_EFFECT;
  int width = 0;
  int height = 0;
  // The thumbnail is rendered or read from the cache synchronously for each entity. The size
  // outputs are not used here, since every thumbnail is poster-sized.
  effect->m_pThumbnail.reset(RenderThumbnail(id, &width, &height, FALSE, 0));
  effect->m_nAccelClass = acceleratorClass;
  effect->m_strId = id ? id : "";
  // The engine's category code is kept here; category filtering and CompareByCategoryCode read it.
  effect->m_nNumericId = category;
  effect->m_nEngineFlag = Is3DDsp(id);
  // A null name becomes empty, and the name is cut to kEditObjectNameLength - 1 characters before
  // it is copied.
  CopyEditObjectName(effect->m_szName, CString(name ? name : L"").Left(kEditObjectNameLength - 1).GetString());
  // For a code with no string, such as 42 in the tests, the key is left empty.
  LoadCategoryName(category, effect->m_strLastFolderKey);
  return effect;
}

// The frame index is not range-checked. Callers pass 0, or a preview frame already reduced modulo
// 60. Frame 7 starts at 7 * 43,200 bytes with test-sized posters.
const BYTE* CEffectRoom::SamplePicture(int frame) const {
  if (!m_pSampleFrames) return nullptr;
  return m_pSampleFrames.get() + PictureBytes() * static_cast<std::size_t>(frame);
}

BYTE* CEffectRoom::RenderThumbnail(const char* id, int* width, int* height, BOOL, int) {
  // A null id or a room without an engine yields no picture at all, so the entity's thumbnail
  // stays null.
  if (!id || !m_pDspEngine) return nullptr;
  // The host's asks wait for the load, whose own renders run on its job.
  if (!LoadingStage()) WaitForLoad();
  if (width) *width = PosterWidth();
  if (height) *height = PosterHeight();
  // Made before the lock and released on every later path. The caller always owns the result, even
  // when nothing was rendered.
  std::unique_ptr<BYTE[]> picture = NewPicture();
  // One lock covers the cache read, the object's creation, the render and the release, so a hover
  // preview cannot use the engine in between.
  std::lock_guard<std::mutex> lock(EngineLock());
  // A cache hit returns without the engine ever being asked to create an object.
  if (ReadCachedThumbnail(id, DSP_THUMB_CACHE_EFFECTS, picture.get())) return picture.release();
  IDspObject* dsp = nullptr;
  // An id the engine cannot make still gets the unrendered picture, and nothing is cached for it.
  if (!m_pDspEngine->CreateDsp(id, &dsp) || !dsp) return picture.release();
  bool rendered = false;
  // Rendering needs a successful Open, a picture and sample frame 0; otherwise the picture is
  // returned as it was made.
  if (dsp->Open(PosterWidth(), PosterHeight(), DSP_FORMAT_DIB32, 0, 0, 0) && picture && SamplePicture(0)) {
    std::memset(picture.get(), 0, PictureBytes());
    // The input is sample frame 0, rendered at time 0.0.
    rendered = dsp->SetInput(0, SamplePicture(0), 0, 0) && dsp->Render(0.0f, picture.get());
    // A failed render leaves no half picture behind.
    if (!rendered) std::memset(picture.get(), 0, PictureBytes());
  }
  dsp->Close();
  m_pDspEngine->ReleaseDsp(dsp);
  // Only a successful render is saved, so a failed id never leaves a cache file behind.
  if (rendered)
    SaveThumbnailToCache(WidenDspId(id), PosterWidth(), PosterHeight(), picture.get(), DSP_THUMB_CACHE_EFFECTS);
  return picture.release();
}

// ---------------------------------------------------------------------------
// Showing

void CEffectRoom::InitCategories() {
  // Read before the base call, so the sub-icon rectangle and the 2109 notice go out only on the
  // first showing; the tests see one 2109 after two calls.
  const BOOL first = !m_bCategoriesReady;
  CVirtualDspRoom::InitCategories();
  if (!first) return;
  if (m_pList) m_pList->SetSubIconRect(m_rcGpuSubIcon, 0);
  for (std::size_t i = 0; i < m_vecCategory.size(); ++i)
    if (m_vecCategory[i].code == 21) {
      NotifyParent(2109, static_cast<LPARAM>(i));
      break;
    }
}

void CEffectRoom::DrawAcceleratorSubIcon(CDC& dc, ENTITY* entity) {
  EFFECTENTITY* effect = AsEffect(entity);
  if (!effect || !m_hGpuIcon) return;
  const int accelerator = effect->m_nAccelClass;
  // Only classes 1, 2 and 8 get the sub-icon; class 0 is drawn without it.
  if (accelerator != 1 && accelerator != 2 && accelerator != 8) return;
  // The icon is drawn at the poster's bottom-left corner, with magenta as the transparent colour.
  BitBltTransparentHBitmap(dc, m_rcPoster.left, m_rcPoster.bottom - m_rcGpuSubIcon.Height(), m_rcGpuSubIcon.Width(),
                           m_rcGpuSubIcon.Height(), m_hGpuIcon, RGB(255, 0, 255));
}

DSPENTITY* CEffectRoom::AsRoomEntity(ENTITY* entity) const { return AsEffect(entity); }

// ---------------------------------------------------------------------------
// Hover preview

void CEffectRoom::OnPreviewTimer() {
  const int hot = GetHotItem();
  // No hot item, or any view mode other than 0, means no preview; the tests see report mode 1 stay
  // idle.
  if (hot < 0 || GetViewMode() != 0) return;
  // A new start happens when idle, or when running without an object; the running-but-no-object
  // case lets a released object be made again.
  if (m_nPreviewState == kPreviewIdle || (m_nPreviewState == kPreviewRunning && !m_pPreviewDsp)) {
    m_nPreviewState = kPreviewStarting;
    m_nPreviewFrame = 0;
    ENTITY* entity = nullptr;
    // The hot index refers to the shown list, hence TRUE.
    DSPENTITY* dsp = GetEntity(hot, &entity, TRUE) ? AsDspEntity(entity) : nullptr;
    if (m_pDspEngine && dsp) {
      std::lock_guard<std::mutex> lock(EngineLock());
      m_pDspEngine->CreateDsp(dsp->m_strId.GetString(), &m_pPreviewDsp);
      if (m_pPreviewDsp) m_pPreviewDsp->Open(PosterWidth(), PosterHeight(), DSP_FORMAT_DIB32, 0, 0, 0);
    }
    // Without an object the preview stays "starting" until another item is
    // hovered, so the engine is not asked again on every tick.
    if (m_pPreviewDsp) m_nPreviewState = kPreviewRunning;
    return;
  }
  // A tick arriving in the starting or drawing state does nothing.
  if (m_nPreviewState != kPreviewRunning) return;
  // The drawing state makes a timer tick that arrives during the render return early.
  m_nPreviewState = kPreviewDrawing;
  // The frame advances before drawing, so the first drawn frame is 1 and the cycle runs 1 to 59,
  // then 0.
  m_nPreviewFrame = (m_nPreviewFrame + 1) % kSampleFrames;
  if (m_pPreviewBits) {
    std::lock_guard<std::mutex> lock(EngineLock());
    if (const BYTE* sample = SamplePicture(m_nPreviewFrame))
      m_pPreviewDsp->SetInput(m_nPreviewFrame, sample, 0, 0);
    // Time runs from 0.0 at frame 0 to 1.0 at frame 59.
    m_pPreviewDsp->Render(static_cast<float>(m_nPreviewFrame / 59.0), static_cast<BYTE*>(m_pPreviewBits));
  }
  // The item is repainted even when there are no preview bits to render into.
  PaintPreviewItem(hot);
  m_nPreviewState = kPreviewRunning;
}

// ---------------------------------------------------------------------------
// Texts, sorting and the menu

int CEffectRoom::ShownPlugInVersion(const char* id) {
  const int version = PlugInVersion(id);
  // Examples: "QV_VE_Negative" gives 0 and shows 6; "CES_PlugIn_5" shows 6; "CES_PlugIn_7Glow"
  // gives 7 and shows 8.
  return version <= 5 ? 6 : version + 1;
}

CString CEffectRoom::DisplayText(int subItem, const EFFECTENTITY* effect) {
  switch (subItem) {
    case 0: {
      // In view mode 1 the name is fitted to column 0's width; in other modes it is fitted to the
      // icon width.
      const int width = GetViewMode() == 1 && m_pList ? m_pList->GetColumnWidth(0) : m_nIconWidth;
      CString fitted;
      StringFitWidth(fitted, CString(effect->m_szName), width, TRUE);
      return fitted;
    }
    case 1:
      return CategoryNameOf(effect);
    case 2: {
      CString text;
      // The text is the column title followed by the number, for example "<version title> 6" for a
      // plain effect.
      text.Format(L"%s %d", LoadResString(IDS_EFFECT_COL_VERSION),
                  ShownPlugInVersion(effect->m_strId.GetString()));
      return text;
    }
    default:
      return CString();
  }
}

void CEffectRoom::FillReportRow(int index, ENTITY* entity) {
  EFFECTENTITY* effect = AsEffect(entity);
  // A stale index, or an entity of another kind, leaves the row untouched.
  if (!m_pList || !effect || index < 0 || index >= m_pList->GetItemCount()) return;
  // Only the name and category columns are set here; the version column's text comes from
  // OnGetDispInfo.
  m_pList->SetItemText(index, 0, DisplayText(0, effect).GetString());
  m_pList->SetItemText(index, 1, DisplayText(1, effect).GetString());
}

LRESULT CEffectRoom::OnGetDispInfo(NMLVDISPINFOW* info) {
  // Requests for anything but text are answered without a lookup.
  if (!info || !(info->item.mask & LVIF_TEXT)) return 0;
  ENTITY* entity = nullptr;
  EFFECTENTITY* effect = GetEntity(info->item.iItem, &entity, TRUE) ? AsEffect(entity) : nullptr;
  if (!effect) return 0;
  // Sub-items other than 0, 1 and 2 get an empty string.
  CopyText(DisplayText(info->item.iSubItem, effect), info->item.pszText, info->item.cchTextMax);
  return 0;
}

LRESULT CEffectRoom::OnGetInfoTip(NMLVGETINFOTIPW* tip) {
  if (!tip) return 0;
  ENTITY* entity = nullptr;
  EFFECTENTITY* effect = GetEntity(tip->iItem, &entity, TRUE) ? AsEffect(entity) : nullptr;
  // For an item with no effect, all items are redrawn and the tip buffer is left as it was.
  if (!effect) {
    RedrawAllItems();
    return 0;
  }
  CString text;
  text.Format(L"%s: %s\n", LoadResString(IDS_EFFECT_COL_NAME), CString(effect->m_szName));
  CString line;
  line.Format(L"%s: %s", LoadResString(IDS_EFFECT_COL_CATEGORY), CategoryNameOf(effect));
  text += line;
  // The 3D line appears only for entities whose engine flag is non-zero.
  if (effect->m_nEngineFlag) {
    line.Format(L"\n%s: %s", LoadResString(IDS_EFFECT_TIP_KIND), LoadResString(IDS_EFFECT_TIP_3D));
    text += line;
  }
  // Classes other than 1, 2 and 8 add no accelerator line.
  const UINT accelerator = effect->m_nAccelClass == 1   ? IDS_EFFECT_ACCELERATED_GPU
                           : effect->m_nAccelClass == 2 ? IDS_EFFECT_ACCELERATED_HARDWARE
                           : effect->m_nAccelClass == 8 ? IDS_EFFECT_ACCELERATED_3D
                                                        : 0;
  CString acceleratorText;
  // If the string fails to load, the line is dropped rather than shown empty.
  if (accelerator && LoadResString(accelerator, acceleratorText)) {
    line.Format(L"\n%s", acceleratorText);
    text += line;
  }
  // The tip is capped at 1023 characters, then at cchTextMax - 1 by CopyText.
  CopyText(text.Left(1023), tip->pszText, tip->cchTextMax);
  return 0;
}

void CEffectRoom::InitSortCallbacks() {
  // Names are compared with StrCmpLogicalW, which orders digit runs by value, so "Blur2" sorts
  // before "Blur10".
  m_mapSortFunc[0] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) -> int {
    EFFECTENTITY* first = AsEffect(a);
    EFFECTENTITY* second = AsEffect(b);
    if (!first || !second || !list) return 0;
    return list->SortAscending() ? StrCmpLogicalW(first->m_szName, second->m_szName)
                                 : StrCmpLogicalW(second->m_szName, first->m_szName);
  };
  m_mapSortFunc[1] = &CompareByCategoryCode<EFFECTENTITY>;
  m_mapSortFunc[2] = [](ENTITY* a, ENTITY* b, CLibListCtrl* list) -> int {
    EFFECTENTITY* first = AsEffect(a);
    EFFECTENTITY* second = AsEffect(b);
    if (!first || !second || !list) return 0;
    const int x = ShownPlugInVersion(first->m_strId.GetString());
    const int y = ShownPlugInVersion(second->m_strId.GetString());
    // Returns 1 only when the first version is strictly greater in the chosen direction, and 0
    // otherwise.
    return list->SortAscending() ? (x > y ? 1 : 0) : (y > x ? 1 : 0);
  };
}

LRESULT CEffectRoom::OnContextMenu() {
  // Pending selection notices go out before the menu, so the parent sees the current selection.
  FlushSelectionNotify();
  if (m_pNotifyWnd) NotifyParent(WM_ROOM_CONTEXT_MENU, 0);
  ENTITY* entity = nullptr;
  const int first = GetNextSelected(-1, &entity);
  // No menu appears without a selection, or when the first selected entity is not a DSP entity.
  if (first < 0 || !AsDspEntity(entity)) return 0;
  CGMenu menu;
  if (!menu.LoadSubMenu(20, 0)) return 0;
  menu.EnableMenuItem(kMenuCommandHost, MF_BYCOMMAND | (m_bGrayMenuCommand ? MF_GRAYED : MF_ENABLED));
  // Only the first selected item decides whether the item counts as already in the list.
  const bool inList = IsInCustomList(AsDspEntity(entity)->m_strId.GetString());
  const bool several = GetSelectedCount() >= 2;
  // Add is greyed for a multiple selection or an item already in the list; Remove is greyed for a
  // multiple selection or an item not in the list.
  menu.EnableMenuItem(kMenuAddCustom, MF_BYCOMMAND | (several || inList ? MF_GRAYED : MF_ENABLED));
  menu.EnableMenuItem(kMenuRemoveCustom, MF_BYCOMMAND | (several || !inList ? MF_GRAYED : MF_ENABLED));
  // The menu is shown only when there is a notify window, and its commands go to the parent
  // window.
  if (m_pNotifyWnd) {
    POINT cursor{};
    GetCursorPos(&cursor);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, GetParent());
  }
  return 0;
}

// When the host's tagged-state setting is on, the block is tagged "EffectRoom"; the byte tests
// show both the tagged and the untagged form.
void CEffectRoom::Serialize(CArchive& archive) { SerializeCustomList(archive, L"EffectRoom"); }
