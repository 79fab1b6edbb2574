#pragma once
// What the demo host shows until it loads the plug-in: the host's main window
// holding a panel of the library's skin with its toolbar, combo boxes and room
// buttons, and a room of colour boards in the owner-data list (icon and
// report views, hover, renaming, a context menu, a scroll bar in step).

#include <memory>
#include <vector>

#include "host_sdk/ui/controls_base.h"
#include "host_sdk/gdi/image_list.h"
#include "host_sdk/ui/list_ctrl.h"

namespace library_host {

class DemoRoom : public CGBaseWnd {
 public:
  static constexpr UINT kListId = 1455;

  DemoRoom(CTessellor* manager, CWnd* parent, const RECT& rect);
  ~DemoRoom() override;

  CLibListCtrl& List() { return list_; }
  void SetViewMode(int mode);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  struct Board {
    CString name;
    COLORREF color;
  };
  static BOOL ItemPicture(int item, HBITMAP* bitmap, CWnd* room);
  HBITMAP DrawBoard(int item);
  void Layout();
  void UpdateScrollBar();
  void SortBy(int column, bool ascending);
  void ShowContextMenu();
  int FirstSelected() const;

  CTessellor* manager_;
  CLibListCtrl list_;
  CImageList normal_;
  CImageList small_;
  std::vector<Board> boards_;
  CSize icon_;
  CRect poster_;
  int sortColumn_ = 0;
  bool ascending_ = true;
};

class DemoPanel : public CGBaseWnd {
 public:
  DemoPanel(CTessellor* manager, CWnd* parent, const RECT& rect);
  ~DemoPanel() override;
  DemoRoom* Room() { return room_.get(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void PlaceRoom();
  std::unique_ptr<DemoRoom> room_;
};

// The host's main window: the panel fills it.
class HostMainWnd : public CWnd {
 public:
  ~HostMainWnd() override;
  BOOL CreateMain(CTessellor* manager, const RECT& rect);
  DemoPanel* Panel() { return panel_.get(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 private:
  std::unique_ptr<DemoPanel> panel_;
};

}  // namespace library_host
