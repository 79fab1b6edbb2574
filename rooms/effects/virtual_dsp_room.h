#pragma once
// CVirtualDspRoom: the common base of the video effect and transition rooms.
// Both list the DSPs of the host's editing engine by id, group them in the
// engine's categories, keep a favourites list of ids (the custom list,
// category 99) that the state file stores, show each DSP with a thumbnail
// rendered from sample pictures (cached as one PNG per id) and animate the
// item under the mouse (the hover preview).
//
// Threads: each room's load runs as a job of the background-work pool and
// fills a stage of its own (entities and category codes); the GUI thread
// adopts the stage into m_arrEntity and the category map, in the job's finish
// or at once in WaitForLoad. The worker never touches the room's arrays, and
// every host-facing look-up waits for the load first, so none reads a list
// being filled or answers "none" while it is. Every use of the engine, from
// either room and any thread, holds one lock, so a thumbnail the host asks
// for never runs beside the loader's or the preview's.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/types.h"
#include "library_frame/room_base.h"

class IDspEngine;
class IDspObject;

// Messages of these rooms to the panel (wParam: the room's id).
inline constexpr UINT WM_DSP_ROOM_CUSTOM_DELETING = 2081;
inline constexpr UINT WM_DSP_ROOM_CATEGORIES_READY = 2134;

class CVirtualDspRoom : public CVirtualRoom {
 public:
  static constexpr int kCustomCategory = 99;
  static constexpr int k3DCategory = 1000;
  static constexpr int kAudioTransitionCategory = 300;
  static constexpr UINT kPreviewTimerMs = 100;
  static constexpr UINT_PTR kPreviewTimerId = 1;

  // A category: the engine's code and its display name.
  struct _CESSUBCLASS {
    int code = 0;
    CString name;
  };
  // Preview states.
  enum { kPreviewIdle = 0, kPreviewRunning = 1, kPreviewStarting = 2, kPreviewStopping = 3, kPreviewDrawing = 4 };

  CVirtualDspRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CVirtualDspRoom() override;

  // The room window and its list; also loads the 3D badge and its rectangle.
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, UINT secondId, CTessellor* layout, int reserved);
  void SetDspContext(IDspEngine* engine) { m_pDspEngine = engine; }
  IDspEngine* GetDspContext() const { return m_pDspEngine; }
  // Community packs are not offered to these rooms.
  virtual int AddCommunityPack(int, int, int, int, int) { return 0; }
  // Starts the room's loading thread once; later calls do nothing.
  virtual void StartLoadThread() = 0;
  virtual void ApplyDefaultParameters(IDspObject* dsp, int frameCount, BOOL keyed);
  virtual void SaveThumbnailToCache(const CString& id, int width, int height, BYTE* rgba, int kind);
  // The id's thumbnail at the largest poster size, new[]'d for the caller
  // (width and height receive the size); null without an engine, for an id
  // the engine cannot make, or while the loader runs on another thread.
  virtual BYTE* RenderThumbnail(const char* id, int* width, int* height, BOOL sizeGiven, int reserved) = 0;

  // --- overrides of the room base
  BOOL GetItemInfo(int index, int* code, wchar_t* name, int capacity) override;
  BOOL GetCategoryName(CString key, CString& name) override;
  BOOL IsEntityInCategory(ENTITY* entity, CString key) override;
  int CountCategoryItems(CString key) override;
  BOOL GetEntityKey(CString& key, ENTITY* entity) override;
  BOOL DeleteEntity(ENTITY* entity) override;
  LRESULT RefreshItems() override;
  void InitCategories() override;
  HBITMAP GetItemBitmap(int index) override;
  // The icon-view image: strip, shadow, thumbnail, the frame when selected
  // or hot, badges and caption, in the room's look.
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  BOOL DestroyWindow() override;
  BOOL DeleteCategory(CString folderKey, CStringArray* keys) override;

  // --- look-ups by id; they wait for a load that runs.
  // position: the negated array index (0, -1, -2, ...).
  BOOL FindEntityById(ENTITY** out, int* outPos, const char* id);
  // inList: the list position (-1 none); else 1 or 0 for presence.
  int FindById(const char* id, BOOL inList);

  // --- the custom list
  CStringArray& GetSavedIds() { return m_arrCustomIds; }
  BOOL IsInCustomList(const char* id);
  void SetCustomListMember(const char* id, BOOL add);
  void SetCustomListMemberAt(int index, BOOL add);

  BOOL Is3DDsp(const char* id);
  static BOOL LoadCategoryName(int code, CString& name);
  void Add3DCategory();
  void BuildCategoryList();
  // Enters an engine category under the next free key unless its code is there.
  void RegisterCategory(int code);

  // --- state for the panel and tests
  BOOL IsLoadStarted() const { return m_pStage || m_bLoadAdopted ? TRUE : FALSE; }
  // TRUE once the load's work has ended (adopted or not yet).
  BOOL IsLoadFinished() const;
  // Waits for a started load and adopts what it found; at once when none
  // runs. On the GUI thread only.
  void WaitForLoad();
  const std::vector<_CESSUBCLASS>& GetCategoryList() const { return m_vecCategory; }
  const std::map<DWORD, _CESSUBCLASS>& GetCategoryMap() const { return m_mapCategory; }
  int GetPreviewState() const { return m_nPreviewState; }
  int GetPreviewFrame() const { return m_nPreviewFrame; }
  UINT_PTR GetPreviewTimer() const { return m_nPreviewTimer; }
  const BYTE* GetPreviewBits() const { return static_cast<const BYTE*>(m_pPreviewBits); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  // The lock of every engine use (both rooms, every thread).
  static std::mutex& EngineLock();
  // Bytes of a picture of the largest poster size; 0 when none can be made
  // (an empty size, or 2^30 pixels and more).
  std::size_t PictureBytes() const;
  int PosterWidth() const { return m_rcMaxPoster.Width(); }
  int PosterHeight() const { return m_rcMaxPoster.Height(); }
  // A zero-filled picture, or null.
  std::unique_ptr<BYTE[]> NewPicture() const;
  // TRUE when the cached PNG of the id has the poster size; its pixels go to picture.
  BOOL ReadCachedThumbnail(const char* id, int kind, BYTE* picture) const;
  // Whether thumbnails are cached at all: only in the host's data folder.
  static bool HasThumbnailCache();
 public:
  // What a load found, filled on a pool thread; the GUI thread adopts it.
  struct LoadStage {
    ~LoadStage();
    std::vector<ENTITY*> entities;  // owned until adopted
    std::vector<int> categories;    // engine codes in order of first use
    const std::atomic<bool>* cancel = nullptr;
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
  };

 protected:
  // The stage of the load running on the calling thread, or null.
  static LoadStage* LoadingStage();
  // The room whose load runs on the calling thread, or null.
  static CVirtualDspRoom* LoadingRoom();
  // Whether the id is among the entities of the stage (or, without one, the room's).
  bool HasId(const char* id) const;
  // Starts body as the room's load job once; body runs with LoadingStage() set.
  void StartLoader(std::function<void()> body);
  // Moves a finished stage into the room's arrays (GUI thread); idempotent.
  void AdoptLoad();
  // Cancels a running load and waits until none of it runs.
  void StopLoad();
  void CreatePictureDibs();
  void DeletePictureDibs();
  void StopPreview();

  // --- handlers shared by both rooms
  LRESULT OnListHover();
  virtual void OnPreviewTimer() = 0;
  LRESULT OnKeyDown(WPARAM key);
  void Draw3DSubIcon(HDC dc);
  // The frame of a selected or hot item around the poster.
  void DrawPosterFrame(CDC& dc, BOOL selected);
  void DrawCaption(CDC& dc, const wchar_t* name);
  // How the rooms' item images differ: the transition room stretches its
  // posters smoothly and draws the hot frame over the poster.
  struct ItemLook {
    BOOL smoothPoster = FALSE;
    BOOL frameOverPoster = FALSE;
  };
  virtual ItemLook GetItemLook() const = 0;
  // The room's own kind of entity (an effect or a transition), or null.
  virtual DSPENTITY* AsRoomEntity(ENTITY* entity) const = 0;
  enum class PosterFrame { kNone, kUnder, kOver };
  // An item image's size: the icon and its caption.
  CSize CellSize() const;
  // A new item image with the poster picture in the poster rectangle (none: left empty).
  HBITMAP PaintItemImage(DSPENTITY* dsp, HBITMAP poster, BOOL smooth, PosterFrame frame, BOOL selected);
  // The hot item with the current preview frame as its poster, straight into the list.
  void PaintPreviewItem(int index);
  virtual void DrawAcceleratorSubIcon(CDC&, ENTITY*) {}
  virtual LRESULT OnGetDispInfo(NMLVDISPINFOW* info) = 0;
  virtual LRESULT OnGetInfoTip(NMLVGETINFOTIPW* tip) = 0;
  virtual LRESULT OnContextMenu() = 0;
  LRESULT OnBeginDrag(const NMLISTVIEW* drag);
  // The display name of the entity's engine category; empty when unknown.
  CString CategoryNameOf(const DSPENTITY* dsp) const;
  // Sorts by the engine's category code (unsigned), for the room's own kind of entity.
  template <class Entity>
  static int CompareByCategoryCode(ENTITY* a, ENTITY* b, CLibListCtrl* list) {
    auto* first = dynamic_cast<Entity*>(a);
    auto* second = dynamic_cast<Entity*>(b);
    if (!first || !second || !list) return 0;
    const auto x = static_cast<unsigned>(first->m_nNumericId);
    const auto y = static_cast<unsigned>(second->m_nNumericId);
    return list->SortAscending() ? (y < x ? 1 : 0) : (x < y ? 1 : 0);
  }
  // The room's custom-list category name (strings 945 / 957).
  virtual UINT CustomListNameId() const = 0;
  void AddCustomListCategory();
  // Empties entities and categories (before a second create).
  void ClearEntities();
  // Report view: the columns get these shares of the list width (in
  // percent, truncated); with lastTakesRest the last one gets what is left.
  void LayoutColumns(const std::vector<int>& percents, BOOL lastTakesRest);

  IDspEngine* m_pDspEngine = nullptr;  // not owned
  IDspObject* m_pPreviewDsp = nullptr;
  HBITMAP m_hThumbDib = nullptr;
  void* m_pThumbBits = nullptr;
  HBITMAP m_hPreviewDib = nullptr;
  void* m_pPreviewBits = nullptr;
  int m_nPreviewFrame = 0;
  int m_nPreviewItem = -1;
  HBITMAP m_h3DIcon = nullptr;  // the skin owns it
  CRect m_rc3DSubIcon;
  UINT_PTR m_nPreviewTimer = 0;
  std::shared_ptr<LoadStage> m_pStage;
  bool m_bLoadAdopted = false;
  int m_nNextCategoryKey = 0;
  CStringArray m_arrCustomIds;
  std::map<DWORD, _CESSUBCLASS> m_mapCategory;
  std::vector<_CESSUBCLASS> m_vecCategory;
  int m_nPreviewState = kPreviewIdle;

  // Storing: the tag (when wanted), the count and the ids; loading: the
  // count and the ids into an emptied custom list.
  void SerializeCustomList(CArchive& archive, const wchar_t* tag);

};

// The DSP entity of a list entity, or null.
DSPENTITY* AsDspEntity(ENTITY* entity);
// Ids are 8-bit texts; the lists and folder files keep them wide.
CString WidenDspId(const char* id);
