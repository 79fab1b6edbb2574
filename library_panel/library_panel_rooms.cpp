// The panel's rooms: creation and teardown, the preparation of a room that
// is about to show, and the interface operations that reach one room class
// in particular.

#include <memory>

#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/window.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/skin.h"
#include "library_panel/library_panel.h"
#include "online/community/pv_room.h"
#include "rooms/colour_boards/colour_board_room.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"
#include "rooms/media/media_room.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/pip_object_room.h"
#include "rooms/templates/text_room.h"

namespace {

// Every room window is created as a visible child of the panel; HandOutBitmaps and
// CreateCommunityRoom then hide every room except the media room.
constexpr DWORD kRoomStyle = WS_CHILD | WS_VISIBLE;

// Strip bitmap slots of m_stripBitmaps.
enum StripSlot { kShadow16x9 = 0, kShadow4x3, kBase, kShine, kSelect, kBackground };

// This is an unchecked downcast, so the caller must know which class the member holds. An empty
// member yields nullptr, which the effects-room test in CreateRoomWindows relies on.
template <class Room>
Room* As(const std::unique_ptr<CVirtualRoom>& room) {
  return static_cast<Room*>(room.get());
}

// Converts a host id to the rooms' narrow text for the duration of a call.
CStringA NarrowId(const wchar_t* id) { return id ? ConvertWCToMB(CString(id)) : CStringA(); }

}  // namespace

// --- creation ---------------------------------------------------------------

BOOL CLibrary_imp::CreateRooms(const CRect& roomRect) {
  // The unique_ptr member owns the room, while m_rooms[index].room is a non-owning alias used for
  // lookups by index. Both are set together here, and DestroyRooms clears the alias before it
  // resets the owner.
  auto place = [this](int index, std::unique_ptr<CVirtualRoom>& member, CVirtualRoom* room) {
    member.reset(room);
    m_rooms[index].room = room;
  };
  place(kRoomMedia, m_pMediaRoom, new CMediaRoom(this, m_pLayoutMgr, &roomRect, CMediaRoom::kRoomId));
  place(kRoomColorBoards, m_pColorBoardRoom,
        new CColorBoardRoom(this, m_pLayoutMgr, &roomRect, CColorBoardRoom::kRoomId));
  // The effects room is only built when IsEffectRoomWanted() holds. Otherwise m_pEffectRoom and
  // its slot keep whatever they held, and later code tests the pointer before using it.
  if (IsEffectRoomWanted())
    place(kRoomEffects, m_pEffectRoom, new CEffectRoom(this, m_pLayoutMgr, &roomRect, CEffectRoom::kRoomId));
  auto* titles = new CTextRoom(this, m_pLayoutMgr, &roomRect, CTextRoom::kRoomId);
  place(kRoomTitles, m_pTextRoom, titles);
  // A title template stored earlier by SetTitleTemplate is handed on now that the room exists.
  // SetTitleTemplate handles the opposite order, where the room already exists.
  if (m_pTitleTemplate) titles->SetTitleTemplate(m_pTitleTemplate);
  place(kRoomTransitions, m_pTransitionRoom,
        new CTransitionRoom(this, m_pLayoutMgr, &roomRect, CTransitionRoom::kRoomId));
  place(kRoomPiPObjects, m_pPiPObjectRoom,
        new CPiPObjectRoom(this, m_pLayoutMgr, &roomRect, CPiPObjectRoom::kRoomId));
  place(kRoomParticles, m_pParticleRoom,
        new CParticleRoom(this, m_pLayoutMgr, &roomRect, CParticleRoom::kRoomId));
  // These slot fields are reset only for the rooms named here; the other slots keep their current
  // values.
  m_rooms[kRoomMedia].OPEN = 0;
  m_rooms[kRoomColorBoards].OPEN = 0;
  for (int index : {kRoomTitles, kRoomPiPObjects, kRoomParticles}) m_rooms[index].SELECTIDX = 0;
  // Returns TRUE unless the effects room is wanted and m_pEffectRoom is still empty. When the
  // effects room is not wanted, the result is always TRUE.
  return !IsEffectRoomWanted() || m_pEffectRoom != nullptr;
}

// CreateRooms must have run first, because every room except effects is dereferenced without a
// check. The first failing Create returns FALSE and leaves the later rooms without windows. The
// transition room gets its metrics early but its window is created last.
BOOL CLibrary_imp::CreateRoomWindows(const CRect& roomRect) {
  // The colour boards room gets an empty maximum-poster rectangle; every other room gets
  // m_rcMaxPoster.
  auto metrics = [this](CVirtualRoom* room, BOOL colourBoards) {
    room->SetItemMetrics(m_iconSize.cx, m_iconSize.cy, m_reportIconSize.cx, m_reportIconSize.cy, m_rcPoster,
                         colourBoards ? CRect() : m_rcMaxPoster);
  };
  CMediaRoom* media = As<CMediaRoom>(m_pMediaRoom);
  metrics(media, FALSE);
  // Only the media, titles, PiP object and particle rooms receive the host context as their image
  // manager.
  media->SetImageManager(m_pHostContext);
  if (!media->Create(L"", L"MediaRoom", kRoomStyle, roomRect, this, CMediaRoom::kRoomId, 1456, m_pLayoutMgr,
                     0))
    return FALSE;

  CColorBoardRoom* boards = As<CColorBoardRoom>(m_pColorBoardRoom);
  metrics(boards, TRUE);
  if (!boards->Create(L"", L"ColorBoardRoom", kRoomStyle, roomRect, this, CColorBoardRoom::kRoomId, 1460,
                      m_pLayoutMgr, 0))
    return FALSE;

  // When no effects room was created, As returns nullptr, so this block is skipped and does not
  // count as a failure.
  if (CEffectRoom* effects = As<CEffectRoom>(m_pEffectRoom)) {
    metrics(effects, FALSE);
    if (!effects->Create(L"", L"EffectRoom", kRoomStyle, roomRect, this, CEffectRoom::kRoomId, 1458,
                         m_pLayoutMgr, 0))
      return FALSE;
  }
  CTextRoom* titles = As<CTextRoom>(m_pTextRoom);
  metrics(titles, FALSE);
  titles->SetImageManager(m_pHostContext);
  if (!titles->Create(L"", L"TextRoom", kRoomStyle, roomRect, this, CTextRoom::kRoomId, 1457, m_pLayoutMgr,
                      0))
    return FALSE;

  CTransitionRoom* transitions = As<CTransitionRoom>(m_pTransitionRoom);
  metrics(transitions, FALSE);
  CPiPObjectRoom* pip = As<CPiPObjectRoom>(m_pPiPObjectRoom);
  metrics(pip, FALSE);
  pip->SetImageManager(m_pHostContext);
  if (!pip->Create(L"", L"PiPObjRoom", kRoomStyle, roomRect, this, CPiPObjectRoom::kRoomId, 10556,
                   m_pLayoutMgr, 0))
    return FALSE;
  CParticleRoom* particles = As<CParticleRoom>(m_pParticleRoom);
  metrics(particles, FALSE);
  particles->SetImageManager(m_pHostContext);
  if (!particles->Create(L"", L"ParticleRoom", kRoomStyle, roomRect, this, CParticleRoom::kRoomId, 16876,
                         m_pLayoutMgr, 0))
    return FALSE;
  // The transition window is created last, and its Create result becomes the result of the whole
  // function.
  return transitions->Create(L"", L"TransitionRoom", kRoomStyle, roomRect, this, CTransitionRoom::kRoomId,
                             1459, m_pLayoutMgr, 0);
}

// Without a layout, m_stripBitmaps is left untouched. This must run before HandOutBitmaps and
// CreateCommunityRoom, which read these slots.
void CLibrary_imp::LoadStripBitmaps() {
  CTessellor* layout = GetLayout();
  if (!layout) return;
  m_stripBitmaps[kBase] = layout->LoadImageTag(L"ROOM_STRIPBITMAP_BASE");
  m_stripBitmaps[kShine] = layout->LoadImageTag(L"ROOM_STRIPBITMAP_SHINE");
  m_stripBitmaps[kSelect] = layout->LoadImageTag(L"ROOM_STRIPBITMAP_SELECT");
  m_stripBitmaps[kShadow16x9] = layout->LoadImageTag(L"ROOM_STRIPBITMAP_SHADOW16_9");
  m_stripBitmaps[kShadow4x3] = layout->LoadImageTag(L"ROOM_STRIPBITMAP_SHADOW4_3");
  m_stripBitmaps[kBackground] = layout->LoadImageTag(L"ROOM");
}

// Rooms that were never created are skipped. The media room, however, is used without a check and
// is the only room left visible with its drag-and-drop state unchanged.
void CLibrary_imp::HandOutBitmaps() {
  auto give = [this](CVirtualRoom* room) {
    room->SetRoomBackground(m_stripBitmaps[kBackground]);
    // SetStripBitmaps takes the 4:3 shadow before the 16:9 shadow, which is the reverse of their
    // StripSlot order.
    room->SetStripBitmaps(m_stripBitmaps[kBase], m_stripBitmaps[kShine], m_stripBitmaps[kSelect],
                          m_stripBitmaps[kShadow4x3], m_stripBitmaps[kShadow16x9]);
  };
  give(m_pMediaRoom.get());
  // The panel passes itself as the owner, so MediaHandOver receives this panel back through its
  // owner argument.
  As<CMediaRoom>(m_pMediaRoom)->SetOwnerCallback(
      [](CMediaRoom* room, CStringArray* paths, void* owner) { MediaHandOver(room, paths, owner); }, this);
  for (CVirtualRoom* room : {m_pColorBoardRoom.get(), m_pEffectRoom.get(), m_pTextRoom.get(),
                             m_pPiPObjectRoom.get(), m_pParticleRoom.get(), m_pTransitionRoom.get()}) {
    if (!room) continue;
    give(room);
    DragAcceptFiles(room->m_hWnd, FALSE);
    room->ShowWindow(SW_HIDE);
  }
}

// The room is created lazily, on first use. Any index other than kRoomCommunityA selects page B. A
// later call does not retry creation; it only reports whether the existing room has a window.
// After a failed Create it therefore keeps returning FALSE.
BOOL CLibrary_imp::CreateCommunityRoom(int index) {
  std::unique_ptr<CVirtualRoom>& member = index == kRoomCommunityA ? m_pCommunityRoomA : m_pCommunityRoomB;
  if (member) return member->m_hWnd != nullptr;
  CRect rect;
  // With no layout, the rect is not read from the ROOMLIST tag.
  if (CTessellor* layout = GetLayout()) layout->GetRectTag(L"ROOMLIST", rect);
  const bool pageA = index == kRoomCommunityA;
  // Page A gets kPageAId and 0 as its last argument; page B gets kPageBId and 1.
  auto* room =
      new CPVRoom(this, m_pLayoutMgr, &rect, pageA ? CPVRoom::kPageAId : CPVRoom::kPageBId, pageA ? 0 : 1);
  member.reset(room);
  m_rooms[index].room = room;
  room->SetItemMetrics(m_iconSize.cx, m_iconSize.cy, m_reportIconSize.cx, m_reportIconSize.cy, m_rcPoster,
                       CRect());
  room->SetImageMgr(m_pHostContext);
  if (!room->Create(L"", L"", kRoomStyle, rect, this, CPVRoom::kListId, CPVRoom::kSecondListId, m_pLayoutMgr,
                    0))
    return FALSE;
  room->SetRoomBackground(m_stripBitmaps[kBackground]);
  room->SetStripBitmaps(m_stripBitmaps[kBase], m_stripBitmaps[kShine], m_stripBitmaps[kSelect],
                        m_stripBitmaps[kShadow4x3], m_stripBitmaps[kShadow16x9]);
  DragAcceptFiles(room->m_hWnd, FALSE);
  room->ShowWindow(SW_HIDE);
  // The room is moved into place only after its bitmaps are set and it is hidden.
  room->MoveRoom(&rect, TRUE, 0);
  return TRUE;
}

// Called with the room about to show and the room it replaces. The media and colour boards indices
// both switch the single media room object, by passing it that index as its type.
void CLibrary_imp::PrepareRoom(int index, int oldIndex) {
  switch (index) {
    case kRoomMedia:
    case kRoomColorBoards:
      if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->SetMediaRoomType(index);
      break;
    case kRoomEffects:
    case kRoomTransitions:
      if (CVirtualRoom* room = RoomAt(index)) room->InitCategories();
      break;
    case kRoomTitles:
      // Blocks until the title list started by StartBackgroundLoading is ready, so that
      // InitCategories reads a complete list.
      m_templates.WaitForTitleList();
      if (m_pTextRoom) m_pTextRoom->InitCategories();
      break;
    case kRoomCommunityA:
      if (!CreateCommunityRoom(index)) break;
      // The content type follows the previous room. For example, leaving kRoomParticles for
      // kRoomCommunityA sets kParticles before the categories are built. Coming from any other
      // room leaves the type unchanged.
      if (oldIndex == kRoomParticles)
        CommunitySetContentType(CPVRoom::kParticles);
      else if (oldIndex == kRoomPiPObjects)
        CommunitySetContentType(CPVRoom::kPiPObjects);
      m_pCommunityRoomA->InitCategories();
      break;
    case kRoomCommunityB:
      // Page B never has its content type set; it only builds its categories once it exists.
      if (CreateCommunityRoom(index)) m_pCommunityRoomB->InitCategories();
      break;
    default:
      break;
  }
}

void CLibrary_imp::DestroyRooms() {
  // Empty members are skipped. A second call therefore finds everything empty and does nothing,
  // and afterwards every slot that pointed at a destroyed room holds nullptr.
  for (std::unique_ptr<CVirtualRoom>* member :
       {&m_pMediaRoom, &m_pColorBoardRoom, &m_pEffectRoom, &m_pTextRoom, &m_pPiPObjectRoom, &m_pParticleRoom,
        &m_pCommunityRoomA, &m_pCommunityRoomB, &m_pTransitionRoom}) {
    if (!*member) continue;
    // The room leaves its slot first: what it sends the panel while it goes
    // must not reach a room destroyed before it, nor itself.
    for (LibraryRoomSlot& slot : m_rooms)
      if (slot.room == member->get()) slot.room = nullptr;
    (*member)->DestroyWindow();
    // The room object is deleted only after its window has been destroyed.
    member->reset();
  }
}

void CLibrary_imp::StopRoomLoaders() {
  // The loaders fill the rooms' lists; nothing may read those lists (the
  // folder files are saved next) until they have ended.
  for (const auto* room : {&m_pEffectRoom, &m_pTransitionRoom})
    if (*room) As<CVirtualDspRoom>(*room)->WaitForLoad();
  // The effect and transition loaders are waited on until they finish, whereas the PiP object and
  // particle loaders are told to stop.
  for (const auto* room : {&m_pPiPObjectRoom, &m_pParticleRoom})
    if (*room) As<CObjectTemplateRoom>(*room)->StopLoadThread();
}

// --- typed helpers used by the panel core -----------------------------------

void CLibrary_imp::MediaSetRoomType(int type) {
  // Each typed helper below does nothing, or returns a neutral value, when its room was never
  // created.
  if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->SetMediaRoomType(type);
}

// Reports type 0 when there is no media room.
int CLibrary_imp::MediaGetRoomType() const {
  return m_pMediaRoom ? As<CMediaRoom>(m_pMediaRoom)->GetMediaRoomType() : 0;
}

int CLibrary_imp::MediaViewKind() const {
  // With no media room, reports the file view.
  return m_pMediaRoom ? As<CMediaRoom>(m_pMediaRoom)->GetMediaView() : CMediaRoom::kFileView;
}

int CLibrary_imp::MediaDeleteAllEntities(int flag) {
  return m_pMediaRoom ? As<CMediaRoom>(m_pMediaRoom)->ClearMedia(flag) : 0;
}

int CLibrary_imp::MediaRemoveItemAt(int index, int flag) {
  return m_pMediaRoom ? As<CMediaRoom>(m_pMediaRoom)->DeleteListItem(index, flag) : 0;
}

void CLibrary_imp::MediaShowFileList() {
  if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->SwitchView(CMediaRoom::kFileView, nullptr);
}

int CLibrary_imp::MediaRemoveMissingFiles() {
  return m_pMediaRoom ? As<CMediaRoom>(m_pMediaRoom)->RemoveMissingFiles() : 0;
}

void CLibrary_imp::MediaSetShadowState(const CString& path, BOOL ready, BOOL clear) {
  if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->SetShadowStateByFile(path, ready, clear);
}

// This is an unchecked cast, so the caller must pass a template room. FALSE is always passed as
// the second argument of RemoveItemAt.
int CLibrary_imp::TemplateRemoveItemAt(CVirtualRoom* room, int index) {
  return static_cast<CVirtualTemplateRoom*>(room)->RemoveItemAt(index, FALSE);
}

BOOL CLibrary_imp::IsSelectedCustomTemplate(int room) {
  // Because dynamic_cast is used, an empty slot or a room that is not a template room gives FALSE.
  auto* templates = dynamic_cast<CVirtualTemplateRoom*>(RoomAt(room));
  return templates && templates->IsSelectedCustom() ? TRUE : FALSE;
}

// Only page A's content type is ever changed.
void CLibrary_imp::CommunitySetContentType(int type) {
  if (m_pCommunityRoomA) As<CPVRoom>(m_pCommunityRoomA)->SetContentType(type);
}

// --- interface operations of one room class ---------------------------------

void CLibrary_imp::SetMediaRoomCallback(MediaHostCallback callback, int value1, int value2) {
  if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->SetImportProgressCallback(callback, value1, value2);
}

int CLibrary_imp::SetDspRoomContext(IDspEngine* engine) {
  // The effects room gets the engine only while it is wanted; the transition room gets it whenever
  // it exists. The return value is always 0.
  if (m_pEffectRoom && IsEffectRoomWanted()) As<CEffectRoom>(m_pEffectRoom)->SetDspContext(engine);
  if (m_pTransitionRoom) As<CTransitionRoom>(m_pTransitionRoom)->SetDspContext(engine);
  return 0;
}

BOOL CLibrary_imp::SetMediaMarkByPath(const wchar_t* path, int value) {
  // The && short-circuits, so the result is FALSE without calling anything when there is no media
  // room.
  return m_pMediaRoom && As<CMediaRoom>(m_pMediaRoom)->SetVideoModeByFile(path, value);
}

BOOL CLibrary_imp::SetMediaMarkByPathEx(const wchar_t* path, int x, int y) {
  return m_pMediaRoom && As<CMediaRoom>(m_pMediaRoom)->SetDisplayAspectByFile(path, x, y);
}

void CLibrary_imp::UpdateMediaItemByPath(int value, const wchar_t* path, int value1, int value2) {
  if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->SetStereoModeByFile(value, path, value1, value2);
}

void CLibrary_imp::GetMediaEntities(std::vector<ENTITY*>* entities, BOOL* bothKinds) {
  if (m_pMediaRoom && entities) As<CMediaRoom>(m_pMediaRoom)->CollectMediaEntities(entities, bothKinds);
}

void CLibrary_imp::GetSelectedMediaEntities(std::vector<ENTITY*>* entities, BOOL* bothKinds) {
  if (m_pMediaRoom && entities)
    As<CMediaRoom>(m_pMediaRoom)->CollectSelectedMediaEntities(entities, bothKinds);
}

int CLibrary_imp::GetMediaClipCount() {
  // Returns -1 when there is no media room, which keeps that case distinct from an empty room's
  // count of 0.
  return m_pMediaRoom ? As<CMediaRoom>(m_pMediaRoom)->GetMediaCount() : -1;
}

void CLibrary_imp::CallMediaRoomHandler(const CStringArray& paths) {
  if (!m_pMediaRoom) return;
  // HandOver takes a non-const pointer, so it receives a copy and the caller's array stays
  // unchanged.
  CStringArray copy = paths;
  As<CMediaRoom>(m_pMediaRoom)->HandOver(&copy);
}

BOOL CLibrary_imp::RemoveMediaByPath(const wchar_t* path, int value) {
  return m_pMediaRoom && As<CMediaRoom>(m_pMediaRoom)->RemoveEntitiesByFile(path, value);
}

void CLibrary_imp::SetEffectRoomValue(int value) {
  // The value is stored even without a room, because ApplySortViewStates reads it to grey command
  // 1818.
  m_nEffectRoomValue = value;
  if (m_pEffectRoom) As<CEffectRoom>(m_pEffectRoom)->SetMenuCommandFlag(value);
}

void CLibrary_imp::SetTitleRoomValue(int value) {
  // Stored for ApplySortViewStates, which greys command 1823 while this value is non-zero.
  m_nTitleRoomValue = value;
  if (m_pTextRoom) As<CTextRoom>(m_pTextRoom)->SetMenuValue(value);
}

void CLibrary_imp::SetMediaRoomValueA(int value) {
  if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->SetHostValueA(value);
}

void CLibrary_imp::SetMediaRoomValueB(int value) {
  if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->SetHostValueB(value);
}

BOOL CLibrary_imp::FindTransitionById(const char* id) {
  return m_pTransitionRoom && As<CTransitionRoom>(m_pTransitionRoom)->IsInCustomList(id) ? TRUE : FALSE;
}

int CLibrary_imp::MediaRoomLookup(const MEDIA_IN_USE_RECORD* records, int count) {
  return m_pMediaRoom ? As<CMediaRoom>(m_pMediaRoom)->SetInUseMark(records, count) : 0;
}

// Starts loaders only in rooms that exist. StopRoomLoaders is the counterpart, and PrepareRoom
// waits on the title-list wait started here.
int CLibrary_imp::StartBackgroundLoading() {
  for (CVirtualRoom* room : {m_pEffectRoom.get(), m_pTransitionRoom.get()})
    if (room) static_cast<CVirtualDspRoom*>(room)->StartLoadThread();
  for (CVirtualRoom* room : {m_pPiPObjectRoom.get(), m_pParticleRoom.get()})
    if (room) static_cast<CVirtualTemplateRoom*>(room)->StartLoadThread();
  return m_templates.StartTitleListWait();
}

void CLibrary_imp::SetTitleTemplate(CTitleTemplate* titleTemplate) {
  // A null template is stored too, but only a non-null one is passed to an existing room.
  // CreateRooms passes the stored value to a room built later.
  m_pTitleTemplate = titleTemplate;
  if (titleTemplate && m_pTextRoom) As<CTextRoom>(m_pTextRoom)->SetTitleTemplate(titleTemplate);
}

void CLibrary_imp::GetTransitionValue(CStringArray** ids) {
  // *ids is left untouched when either the pointer or the room is missing. On success it points at
  // the array GetSavedIds returns by reference, not at a copy.
  if (ids && m_pTransitionRoom) *ids = &As<CTransitionRoom>(m_pTransitionRoom)->GetSavedIds();
}

void CLibrary_imp::SelectTitleByKey(int templateIndex) {
  if (m_pTextRoom) As<CTextRoom>(m_pTextRoom)->EnsureTemplateVisible(templateIndex);
}

BOOL CLibrary_imp::GetMediaKindText(int code, CString* text, int kind) {
  // A null text pointer gives FALSE without any lookup.
  return text && GetMediaFormatText(code, text, kind) ? TRUE : FALSE;
}

BOOL CLibrary_imp::GetTypeText(int code, CString* text) {
  return text && GetVideoCodecText(code, text) ? TRUE : FALSE;
}

void CLibrary_imp::ResetMediaRoomValue() {
  if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->SetFolderTagMode(0);
}

ENTITY* CLibrary_imp::FindMediaEntity(const wchar_t* path, int value1, int value2) {
  return m_pMediaRoom ? As<CMediaRoom>(m_pMediaRoom)->FindVideoByFile(path, value1, value2) : nullptr;
}

BOOL CLibrary_imp::GetRandomTransition(ENTITY** entity, int* index) {
  // Returns FALSE when the transition room was never created.
  return m_pTransitionRoom ? m_pTransitionRoom->GetRandomEntity(entity, index) : FALSE;
}

BOOL CLibrary_imp::FindDspEntityById(ENTITY** entity, int* position, const CStringA& id, int room) {
  // ResolveRoom turns the room argument into a room index. Only the effects and transitions
  // indices are accepted, which is what makes the static_cast to CVirtualDspRoom below hold.
  const int index = ResolveRoom(room);
  if (index != kRoomEffects && index != kRoomTransitions) return FALSE;
  CVirtualRoom* target = RoomAt(index);
  return target ? static_cast<CVirtualDspRoom*>(target)->FindEntityById(entity, position, id.GetString())
                : FALSE;
}

int CLibrary_imp::FindColorBoard(COLORREF colour, BOOL listFlag, int room) {
  // The not-found result depends on listFlag, -1 when it is set and 0 otherwise; the Find methods
  // below share this convention.
  if (ResolveRoom(room) != kRoomColorBoards || !m_pColorBoardRoom) return listFlag ? -1 : 0;
  return As<CColorBoardRoom>(m_pColorBoardRoom)->FindColor(colour, listFlag);
}

int CLibrary_imp::FindEffectById(const wchar_t* id, BOOL listFlag, int room) {
  if (ResolveRoom(room) != kRoomEffects || !m_pEffectRoom || !id) return listFlag ? -1 : 0;
  // The temporary narrow string lives until the end of the full expression, so the pointer from
  // GetString is valid only during this call.
  return As<CEffectRoom>(m_pEffectRoom)->FindById(NarrowId(id).GetString(), listFlag);
}

int CLibrary_imp::FindTitles(const wchar_t* name, BOOL listFlag, int room) {
  if (ResolveRoom(room) != kRoomTitles || !m_pTextRoom) return listFlag ? -1 : 0;
  // A null name is searched as an empty string.
  return As<CTextRoom>(m_pTextRoom)->FindTemplateByName(name ? name : L"", listFlag);
}

int CLibrary_imp::FindTransitionIndex(const wchar_t* id, BOOL listFlag, int room) {
  if (ResolveRoom(room) != kRoomTransitions || !m_pTransitionRoom || !id) return listFlag ? -1 : 0;
  return As<CTransitionRoom>(m_pTransitionRoom)->FindById(NarrowId(id).GetString(), listFlag);
}

int CLibrary_imp::FindMediaByName(const wchar_t* path) {
  // Returns 0 both when there is no media room and when the path is null.
  if (!m_pMediaRoom || !path) return 0;
  return As<CMediaRoom>(m_pMediaRoom)->FindEntityIndexByFile(path, TRUE);
}

BYTE* CLibrary_imp::SelectDspById(const wchar_t* id, int* width, int* height, BOOL flag1, BOOL flag2,
                                  int room) {
  const int index = ResolveRoom(room);
  // Returns nullptr for rooms other than effects and transitions, and for a null id.
  if ((index != kRoomEffects && index != kRoomTransitions) || !id) return nullptr;
  CVirtualRoom* target = RoomAt(index);
  if (!target) return nullptr;
  return static_cast<CVirtualDspRoom*>(target)->RenderThumbnail(NarrowId(id).GetString(), width, height,
                                                                flag1, flag2);
}

void CLibrary_imp::UpdateMediaFrameRanges() {
  if (m_pMediaRoom) As<CMediaRoom>(m_pMediaRoom)->ConvertFrameRate();
}

// Sets the file's shadow state to not ready with the clear flag set.
void CLibrary_imp::MarkMediaUsed(const CString& path) { MediaSetShadowState(path, FALSE, TRUE); }

BOOL CLibrary_imp::GetTransitionCount() {
  // TRUE means the transition room exists and reports that it has no transitions; a missing room
  // gives FALSE.
  return m_pTransitionRoom && As<CTransitionRoom>(m_pTransitionRoom)->HasNoTransitions() ? TRUE : FALSE;
}
