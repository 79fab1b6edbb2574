#pragma once
// CEffectRoom: the video effects of the host's editing engine. Its loading
// thread prepares the sample pictures, enumerates the engine's effects and
// makes one entity (with its thumbnail, 3D flag and accelerator class) per
// effect; the hover preview renders the effect over the 60 sample pictures.

#include <memory>

#include "rooms/effects/virtual_dsp_room.h"
#include "host_sdk/core/resource_ids.h"

class IDspDescriptor;

class CEffectRoom : public CVirtualDspRoom {
 public:
  static constexpr UINT kRoomId = 1453;
  static constexpr int kSampleFrames = 60;

  CEffectRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CEffectRoom() override;

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved) override;
  BOOL DestroyWindow() override;
  int GetRoomType() override { return ROOM_KIND_EFFECT; }
  void ResizeRoom(RECT* rect) override;
  int GetSelectedCount() override;
  void FillReportRow(int index, ENTITY* entity) override;
  void InitSortCallbacks() override;
  void InitCategories() override;
  void Serialize(CArchive& archive) override;

  // Non-zero greys command 1841 of the room's own menu.
  void SetMenuCommandFlag(BOOL flag) { m_bGrayMenuCommand = flag; }
  BOOL GetMenuCommandFlag() const { return m_bGrayMenuCommand; }

  // --- loading
  void StartLoadThread() override;
  void PrepareResources();
  void EnumerateEffects();
  static void EnumEffectCallback(IDspDescriptor* descriptor);
  BOOL AddEffect(const wchar_t* name, const char* id, int category, int reserved, int acceleratorClass);
  BYTE* RenderThumbnail(const char* id, int* width, int* height, BOOL sizeGiven, int reserved) override;
  EFFECTENTITY* CreateEffectEntity(const wchar_t* name, const char* id, int category, int acceleratorClass);

  // The accelerator class of an effect with these capability bits on a
  // machine with these accelerator bits (0, 1, 2 or 8).
  static int AcceleratorClass(DWORD machine, DWORD capabilities);
  // The plug-in version number shown for an id (6 for plain effects).
  static int ShownPlugInVersion(const char* id);

 protected:
  ItemLook GetItemLook() const override { return {FALSE, FALSE}; }
  DSPENTITY* AsRoomEntity(ENTITY* entity) const override;
  void OnPreviewTimer() override;
  LRESULT OnGetDispInfo(NMLVDISPINFOW* info) override;
  LRESULT OnGetInfoTip(NMLVGETINFOTIPW* tip) override;
  LRESULT OnContextMenu() override;
  UINT CustomListNameId() const override { return IDS_EFFECT_FAVORITES; }
  void DrawAcceleratorSubIcon(CDC& dc, ENTITY* entity) override;

  // The picture a thumbnail or preview frame is rendered from.
  const BYTE* SamplePicture(int frame) const;
  CString DisplayText(int subItem, const EFFECTENTITY* effect);

  std::unique_ptr<BYTE[]> m_pSampleFrames;
  BOOL m_bGrayMenuCommand = FALSE;
  HBITMAP m_hGpuIcon = nullptr;  // the skin owns it
  CRect m_rcGpuSubIcon;
};

// The effect room whose loader the engine's enumeration reaches.
extern CEffectRoom* g_pEffectRoom;
