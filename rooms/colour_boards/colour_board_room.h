#pragma once
// CColorBoardRoom: solid colour boards, each one colour the host uses as a
// plain clip. No two boards share a colour; the boards survive in the
// panel's state file (Serialize). No folders, no categories. The commands of
// its context menu go to the panel, which carries them out.

#include "host_sdk/core/types.h"
#include "library_frame/room_base.h"

class CColorBoardRoom : public CVirtualRoom {
 public:
  static constexpr UINT kRoomId = 1455;
  static constexpr int kDefaultBoardCount = 31;

  CColorBoardRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CColorBoardRoom() override;

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved);

  // Adds a board unless one of that colour exists; a null or empty name
  // becomes "r,g,b". Always 1.
  BOOL AddBoard(COLORREF colour, __time64_t created, const wchar_t* name, int reserved);
  // Empties the room and adds the 31 default boards.
  void ResetDefaultBoards();
  // inList: the list position of the board (-1 none); else 1 or 0 for its
  // presence among the boards.
  int FindColor(COLORREF colour, BOOL inList);
  COLORBOARDENTITY* CreateBoardEntity(const COLORREF* colour, __time64_t created, const wchar_t* name);
  BOOL DeleteSelected(int unused) override;

  // Storing writes the tag when the host wants tagged blocks; loading reads
  // no tag (the panel has read it).
  void Serialize(CArchive& archive) override;

  // --- room hooks
  int GetRoomType() override { return ROOM_KIND_COLORBOARD; }
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  LRESULT RefreshItems() override;
  BOOL DeleteEntity(ENTITY* entity) override;
  void InitSortCallbacks() override;
  BOOL DeleteItem(int index) override;
  HBITMAP GetItemBitmap(int index) override;
  void FillReportRow(int index, ENTITY* entity) override;
  void ResizeRoom(RECT* rect) override;

  // The text of a report column for a board: name (fitted to width when
  // width > 0), red, green, blue, date.
  CString ColumnText(const COLORBOARDENTITY* board, int column, int width) const;

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnBeginDrag(const NMLISTVIEW* drag);
  LRESULT OnRightClick();
  LRESULT OnBeginLabelEdit(const NMLVDISPINFO* info);
  LRESULT OnEndLabelEdit(const NMLVDISPINFO* info);
  LRESULT OnGetInfoTip(NMLVGETINFOTIP* tip);
  LRESULT OnGetDispInfo(NMLVDISPINFO* info);
  void OnKeyDown(UINT key);
};
