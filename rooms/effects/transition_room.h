#pragma once
// CTransitionRoom: the engine's video transitions plus two audio transitions
// the room adds itself. Thumbnails and the hover preview render the
// transition between two sample pictures; the audio transitions show skin
// pictures and an animation strip instead.

#include <memory>

#include "rooms/effects/virtual_dsp_room.h"
#include "host_sdk/core/resource_ids.h"

class IDspDescriptor;

inline constexpr char kAudioTransitionLinear[] = "ZELMAR_AudTr_LinearFade";
inline constexpr char kAudioTransitionExponential[] = "ZELMAR_AudTr_Exponential";

class CTransitionRoom : public CVirtualDspRoom {
 public:
  static constexpr UINT kRoomId = 1454;
  static constexpr int kPreviewFrames = 15;

  CTransitionRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CTransitionRoom() override;

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved) override;
  BOOL DestroyWindow() override;
  int GetRoomType() override { return ROOM_KIND_TRANSITION; }
  void ResizeRoom(RECT* rect) override;
  int GetSelectedCount() override;
  void FillReportRow(int index, ENTITY* entity) override;
  void InitSortCallbacks() override;
  void Serialize(CArchive& archive) override;

  // A random video transition of the list; never an audio one.
  BOOL GetRandomEntity(ENTITY** out, int* outIndex) override;
  // TRUE when the room holds no video transition at all (whatever the list shows).
  BOOL HasNoTransitions();

  // --- loading
  void StartLoadThread() override;
  void EnumerateTransitions();
  static void EnumTransitionCallback(IDspDescriptor* descriptor);
  void AddAudioTransition(const wchar_t* name, const char* id);
  BOOL AddTransition(const wchar_t* name, const char* id, int category, int reserved);
  BYTE* RenderThumbnail(const char* id, int* width, int* height, BOOL sizeGiven, int reserved) override;
  TRANSITIONENTITY* CreateTransitionEntity(const wchar_t* name, const char* id, int category);

 protected:
  ItemLook GetItemLook() const override { return {TRUE, TRUE}; }
  DSPENTITY* AsRoomEntity(ENTITY* entity) const override;
  void OnPreviewTimer() override;
  LRESULT OnGetDispInfo(NMLVDISPINFOW* info) override;
  LRESULT OnGetInfoTip(NMLVGETINFOTIPW* tip) override;
  LRESULT OnContextMenu() override;
  UINT CustomListNameId() const override { return IDS_TRANSITION_FAVORITES; }

  void PrepareSamples();
  // The poster-sized frame of the audio animation strip into the preview DIB.
  void ShowAudioPreviewFrame(const DSPENTITY* dsp, int hot);

  std::unique_ptr<BYTE[]> m_pSampleA;
  std::unique_ptr<BYTE[]> m_pSampleB;
  HBITMAP m_hAudioPreview = nullptr;  // the skin owns it
};

// The transition room whose loader the engine's enumeration reaches.
extern CTransitionRoom* g_pTransitionRoom;
