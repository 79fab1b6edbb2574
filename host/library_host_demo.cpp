#include "host/library_host_demo.h"

#include <algorithm>

#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/storage/settings.h"

namespace library_host {

namespace {

// The demo's own commands.
constexpr UINT kCmdIconView = 40001;
constexpr UINT kCmdReportView = 40002;
constexpr UINT kCmdSortName = 40003;
constexpr UINT kCmdSortColour = 40004;
constexpr UINT kCmdRename = 40005;
constexpr UINT kCmdDelete = 40006;

// Panel and room controls of the skins.
constexpr UINT kRoomScrollBar = 5240;
constexpr UINT kFolderButton = 16282;
constexpr UINT kFilterCombo = 1981;
constexpr UINT kFolderCombo = 16226;
constexpr UINT kMediaRoomButton = 1982;
constexpr UINT kSortButton = 1949;
constexpr UINT kAddMediaButton = 11167;
constexpr int kCaptionHeight = 19;

CRect Tag(CTessellor* layout, LPCWSTR name) {
  CRect r;
  if (layout) layout->GetRectTag(name, r);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// DemoRoom

DemoRoom::DemoRoom(CTessellor* manager, CWnd* parent, const RECT& rect) : manager_(manager) {
  CreateSkinned(manager, L"skin_VirtualRoom.xml", parent, 5395, rect, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
  const wchar_t* names[] = {L"Sunrise", L"Harbour", L"Moss",    L"Slate",  L"Amber", L"Lagoon", L"Orchid",
                            L"Coral",   L"Pine",    L"Storm",   L"Sand",   L"Ink",   L"Rose",   L"Glacier",
                            L"Clay",    L"Meadow",  L"Dusk",    L"Lemon",  L"Plum",  L"Steel",  L"Copper",
                            L"Fern",    L"Berry",   L"Mist",    L"Ember",  L"Tide",  L"Olive",  L"Lilac"};
  const COLORREF colours[] = {RGB(0xF4, 0x9A, 0x3C), RGB(0x2E, 0x6F, 0x95), RGB(0x5C, 0x8A, 0x3A),
                              RGB(0x6B, 0x72, 0x80), RGB(0xE8, 0xB3, 0x2E), RGB(0x1F, 0xA8, 0xA0),
                              RGB(0xB0, 0x5C, 0xC8), RGB(0xF0, 0x6E, 0x5C), RGB(0x2F, 0x6B, 0x45),
                              RGB(0x45, 0x52, 0x6B), RGB(0xD8, 0xC2, 0x8E), RGB(0x22, 0x27, 0x3A),
                              RGB(0xE3, 0x7B, 0x9A), RGB(0x9C, 0xD3, 0xE8)};
  for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
    const COLORREF c = colours[i % std::size(colours)];
    const int shade = i / static_cast<int>(std::size(colours));
    boards_.push_back(Board{names[i], shade ? RGB(GetRValue(c) * 3 / 4, GetGValue(c) * 3 / 4, GetBValue(c) * 3 / 4)
                                            : c});
  }

  const CRect iconTag = Tag(manager_, L"IDC_LIBRARY_ICONVIEW_ICON");
  icon_ = iconTag.Size();
  poster_ = Tag(manager_, L"IDC_LIBRARY_POSTER");
  const CRect small = Tag(manager_, L"IDC_LIBRARY_REPORTVIEW_ICON");
  normal_.Create(icon_.cx, icon_.cy, ILC_COLOR32, 0, 1);
  small_.Create(small.Width(), small.Height(), ILC_COLOR32, 0, 1);

  list_.Create(WS_CHILD | WS_VISIBLE | LVS_OWNERDATA | LVS_AUTOARRANGE | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
               Tag(GetLayout(), L"ROOMLIST"), this, kListId);
  list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  list_.SetTextColor(RGB(0xFF, 0xFF, 0xFF));
  list_.SetFont(GetIBasicSetting()->GetStandardFont(), FALSE);
  list_.SetImageList(&normal_, LVSIL_NORMAL);
  list_.SetImageList(&small_, LVSIL_SMALL);
  list_.SetIconRect(0, 0, icon_.cx, icon_.cy, 0);
  list_.SetIconRect(0, 0, small.Width(), small.Height(), 1);
  list_.SetJitterHitTest(icon_.cx, icon_.cy + kCaptionHeight);
  list_.SetItemTextStatus(CRect(poster_.left, poster_.bottom + 4, poster_.right, poster_.bottom + 4 + kCaptionHeight), 1);
  list_.SetDrawItemCallback(&DemoRoom::ItemPicture, this);
  list_.InsertColumn(0, L"Name", LVCFMT_LEFT, 180);
  list_.InsertColumn(1, L"Red", LVCFMT_RIGHT, 70);
  list_.InsertColumn(2, L"Green", LVCFMT_RIGHT, 70);
  list_.InsertColumn(3, L"Blue", LVCFMT_RIGHT, 70);
  list_.SetSortArrow(0, TRUE);
  list_.SetItemCount(static_cast<int>(boards_.size()));
  // Boards added later fade in; the first fill shows at once.
  list_.EnableFadeIn(TRUE);
  if (auto* folder = GetCtrl<CGButton>(kFolderButton)) folder->SetTooltip(L"Choose a folder");
  Layout();
}

DemoRoom::~DemoRoom() { DestroyWindow(); }

BOOL DemoRoom::ItemPicture(int item, HBITMAP* bitmap, CWnd* room) {
  auto* self = dynamic_cast<DemoRoom*>(room);
  if (!self || !bitmap || item < 0 || item >= static_cast<int>(self->boards_.size())) return FALSE;
  *bitmap = self->DrawBoard(item);
  return *bitmap != nullptr;
}

HBITMAP DemoRoom::DrawBoard(int item) {
  const Board& board = boards_[static_cast<std::size_t>(item)];
  if (list_.GetViewType() == LVS_REPORT) {
    const CSize size = small_.GetImageSize();
    HBITMAP swatch = CreateDIBSection32(size.cx, size.cy);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(swatch));
    dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(0x17, 0x19, 0x1D));
    dc.FillSolidRect(4, 3, size.cx - 8, size.cy - 6, board.color);
    dc.SelectObject(old);
    return swatch;
  }
  const int width = icon_.cx;
  const int height = icon_.cy + kCaptionHeight;
  HBITMAP picture = CreateDIBSection32(width, height);
  if (!picture) return nullptr;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(picture));
  host_sdk::StretchBitmap(dc, manager_->LoadImageTag(L"ROOM_STRIPBITMAP_BASE"), CRect(0, 0, width, height));
  const bool selected = list_.GetItemState(item, LVIS_SELECTED) != 0;
  if (selected || list_.GetHotItem() == item) {
    HBITMAP frame = manager_->LoadImageTag(selected ? L"ROOM_STRIPBITMAP_SELECT" : L"ROOM_STRIPBITMAP_SHINE");
    StretchImage(dc.GetSafeHdc(), poster_.left - 4, poster_.top - 4, poster_.Width() + 8, poster_.Height() + 8, frame,
                 6);
  }
  DrawThumbnailShadow(dc.GetSafeHdc(), poster_.left, poster_.top, poster_.Width(), poster_.Height());
  dc.FillSolidRect(&poster_, board.color);
  if (list_.GetEditingItem() != item) {
    const CRect caption(poster_.left, poster_.bottom + 4, poster_.right, poster_.bottom + 4 + kCaptionHeight);
    host_sdk::DrawControlText(dc, board.name, caption, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX,
                              GetIBasicSetting()->GetStandardFont(), RGB(0xF2, 0xF3, 0xF5));
  }
  dc.SelectObject(old);
  return picture;
}

void DemoRoom::Layout() {
  if (!list_.m_hWnd) return;
  const CRect area = Tag(GetLayout(), L"ROOMLIST");
  list_.MoveWindow(area);
  // Columns that fit the width; the spare room spread between them.
  const int w = std::max<int>(icon_.cx, 1);
  const int columns = std::max(1, static_cast<int>(area.Width()) / w);
  int spare = static_cast<int>(area.Width()) % w;
  if (spare / columns < 3) spare += w;
  list_.SetIconSpacing(w + spare / columns, icon_.cy + 27);
  HBITMAP background = CreateDIBSection32(std::max<int>(area.Width(), 1), std::max<int>(area.Height(), 1));
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(background));
    host_sdk::TileBitmap(dc, GetLayout()->LoadImageTag(L"ROOM_BK"), CRect(0, 0, area.Width(), area.Height()));
    dc.SelectObject(old);
  }
  list_.SetBackGroundBitmap(background);
  UpdateScrollBar();
}

void DemoRoom::UpdateScrollBar() {
  auto* bar = GetCtrl<CGScrollBar>(kRoomScrollBar);
  if (!bar || !list_.m_hWnd) return;
  SCROLLINFO si;
  list_.GetScrollInfo(SB_VERT, &si);
  if (si.nMax <= 0 || si.nPage == 0 || list_.GetItemCount() == 0) {
    bar->SetRange(0, 100);
    bar->SetThumbLength(1, 1);
    bar->SetPos(0);
    return;
  }
  if (list_.GetViewType() == LVS_REPORT) {
    bar->SetRange(si.nMin, si.nMax + 1);
    bar->SetThumbLength(si.nMax - si.nMin + 1, static_cast<int>(si.nPage));
    bar->SetStepSize(1);
  } else {
    bar->SetRange(si.nMin, si.nMax);
    bar->SetThumbLength(si.nMax - si.nMin, static_cast<int>(si.nPage));
    bar->SetStepSize(icon_.cy + kCaptionHeight);
  }
  bar->SetPos(si.nPos);
}

void DemoRoom::SetViewMode(int mode) {
  list_.CancelEditLabel();
  list_.ModifyStyle(LVS_TYPEMASK, mode == 1 ? LVS_REPORT : LVS_ICON);
  list_.SendMessage(WM_SIZE);
  list_.SetSortArrow(sortColumn_, ascending_ ? TRUE : FALSE);
  list_.Invalidate();
  UpdateScrollBar();
}

void DemoRoom::SortBy(int column, bool ascending) {
  sortColumn_ = column;
  ascending_ = ascending;
  auto key = [column](const Board& b) -> long {
    switch (column) {
      case 1:
        return GetRValue(b.color);
      case 2:
        return GetGValue(b.color);
      case 3:
        return GetBValue(b.color);
      default:
        return 0;
    }
  };
  std::stable_sort(boards_.begin(), boards_.end(), [&](const Board& a, const Board& b) {
    const int c = column == 0 ? StrCmpLogicalW(a.name, b.name) : (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0);
    return ascending ? c < 0 : c > 0;
  });
  list_.SetSortArrow(column, ascending ? TRUE : FALSE);
  list_.RedrawItems(0, list_.GetItemCount());
}

int DemoRoom::FirstSelected() const { return list_.GetNextItem(-1, LVNI_SELECTED); }

void DemoRoom::ShowContextMenu() {
  const bool one = list_.GetSelectedCount() == 1;
  CGMenu menu;
  menu.AppendMenu(MF_STRING | (one ? 0 : MF_GRAYED), kCmdRename, L"Rename");
  menu.AppendMenu(MF_STRING | (list_.GetSelectedCount() ? 0 : MF_GRAYED), kCmdDelete, L"Delete");
  menu.AppendMenu(MF_SEPARATOR);
  const bool report = list_.GetViewType() == LVS_REPORT;
  menu.AppendMenu(MF_STRING | (report ? 0 : MF_CHECKED), kCmdIconView, L"Icon view");
  menu.AppendMenu(MF_STRING | (report ? MF_CHECKED : 0), kCmdReportView, L"Details");
  POINT cursor;
  GetCursorPos(&cursor);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

LRESULT DemoRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT r = CGBaseWnd::WindowProc(message, wParam, lParam);
      Layout();
      return r;
    }
    case WM_LIST_SCROLLCHANGED:
      UpdateScrollBar();
      return 0;
    case WM_SCROLLBAR_MOVED:
      if (auto* bar = GetCtrl<CGScrollBar>(kRoomScrollBar)) {
        const int delta = bar->GetPos() - list_.GetScrollPos(SB_VERT);
        if (list_.GetViewType() == LVS_REPORT) {
          RECT row;
          if (list_.GetItemCount() > 0 && list_.GetItemRect(0, &row, LVIR_BOUNDS))
            list_.Scroll(CSize(0, delta * (row.bottom - row.top)));
        } else {
          list_.Scroll(CSize(0, delta));
        }
      }
      return 0;
    case WM_LIST_MOUSELEAVE:
      list_.RedrawItems(0, list_.GetItemCount());
      return 0;
    default:
      return CGBaseWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL DemoRoom::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header || header->idFrom != kListId) return CGBaseWnd::OnNotify(wParam, lParam, result);
  *result = 0;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      const int item = info->item.iItem;
      if (item < 0 || item >= static_cast<int>(boards_.size())) return TRUE;
      const Board& b = boards_[static_cast<std::size_t>(item)];
      if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
        CString text;
        switch (info->item.iSubItem) {
          case 1:
            text.Format(L"%d", GetRValue(b.color));
            break;
          case 2:
            text.Format(L"%d", GetGValue(b.color));
            break;
          case 3:
            text.Format(L"%d", GetBValue(b.color));
            break;
          default:
            text = b.name;
            break;
        }
        const int n = std::min(text.GetLength(), info->item.cchTextMax - 1);
        std::copy_n(text.GetString(), n, info->item.pszText);
        info->item.pszText[n] = 0;
      }
      if (info->item.mask & LVIF_PARAM) info->item.lParam = item;
      return TRUE;
    }
    case LVN_GETINFOTIPW: {
      auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
      if (tip->iItem >= 0 && tip->iItem < static_cast<int>(boards_.size())) {
        const Board& b = boards_[static_cast<std::size_t>(tip->iItem)];
        CString text;
        text.Format(L"%s: red %d, green %d, blue %d", b.name.GetString(), GetRValue(b.color), GetGValue(b.color),
                    GetBValue(b.color));
        const int n = std::min(text.GetLength(), tip->cchTextMax - 1);
        std::copy_n(text.GetString(), n, tip->pszText);
        tip->pszText[n] = 0;
      }
      return TRUE;
    }
    case LVN_ENDLABELEDITW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      const int item = info->item.iItem;
      if (info->item.pszText && item >= 0 && item < static_cast<int>(boards_.size())) {
        CString name(info->item.pszText);
        name.Trim();
        if (!name.IsEmpty()) boards_[static_cast<std::size_t>(item)].name = name.Left(79);
        list_.Update(item);
      }
      return TRUE;
    }
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem;
      SortBy(column, column == sortColumn_ ? !ascending_ : true);
      return TRUE;
    }
    case LVN_ITEMCHANGED:
    case LVN_HOTTRACK:
      return TRUE;
    case NM_RCLICK:
      ShowContextMenu();
      return TRUE;
    case NM_DBLCLK: {
      const int item = reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem;
      if (item < 0 || item >= static_cast<int>(boards_.size())) return TRUE;
      const Board& b = boards_[static_cast<std::size_t>(item)];
      CString text;
      text.Format(L"%s\nRed %d, green %d, blue %d", b.name.GetString(), GetRValue(b.color), GetGValue(b.color),
                  GetBValue(b.color));
      DumpMessageBox(text, MB_OK | MB_ICONINFORMATION, L"Colour board");
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL DemoRoom::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kCmdIconView:
      SetViewMode(0);
      return TRUE;
    case kCmdReportView:
      SetViewMode(1);
      return TRUE;
    case kCmdSortName:
      SortBy(0, sortColumn_ == 0 ? !ascending_ : true);
      return TRUE;
    case kCmdSortColour:
      SortBy(1, sortColumn_ == 1 ? !ascending_ : true);
      return TRUE;
    case kCmdRename:
      if (const int item = FirstSelected(); item >= 0) {
        list_.EnsureVisible(item, FALSE);
        list_.SetFocus();
        list_.EditLabel(item);
      }
      return TRUE;
    case kCmdDelete: {
      const UINT count = list_.GetSelectedCount();
      if (!count) return TRUE;
      CString question;
      question.Format(L"Delete %u colour board(s)?", count);
      if (DumpMessageBox(question, MB_YESNO | MB_ICONQUESTION, L"Colour boards") != IDYES) return TRUE;
      for (int i = list_.GetItemCount() - 1; i >= 0; --i) {
        if (!list_.GetItemState(i, LVIS_SELECTED)) continue;
        boards_.erase(boards_.begin() + i);
        list_.DeleteItem(i);
      }
      UpdateScrollBar();
      return TRUE;
    }
    case kFolderButton: {
      CGFolderDialog dialog(this, GetDefaultSetting()->GetDefaultFolder());
      if (dialog.DoModal() == IDOK) {
        CString text = L"Chosen folder:\n" + dialog.GetFolderPath();
        if (dialog.GetRecursive()) text += L"\n(with its sub-folders)";
        DumpMessageBox(text, MB_OK | MB_ICONINFORMATION, L"Folder");
      }
      return TRUE;
    }
    default:
      return CGBaseWnd::OnCommand(wParam, lParam);
  }
}

// ---------------------------------------------------------------------------
// DemoPanel

DemoPanel::DemoPanel(CTessellor* manager, CWnd* parent, const RECT& rect) {
  CreateSkinned(manager, L"skin_Library.xml", parent, 5394, rect, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
  constexpr COLORREF kLightText = RGB(0xE6, 0xE8, 0xEB);
  if (auto* filter = GetCtrl<CGComboBox>(kFilterCombo)) {
    filter->SetTextColor(kLightText);
    for (const wchar_t* s : {L"All Media", L"Video Files", L"Image Files", L"Audio Files"}) filter->AddString(s);
    filter->SetCurSel(0);
  }
  if (auto* folders = GetCtrl<CGComboBox>(kFolderCombo)) {
    folders->SetTextColor(kLightText);
    for (const wchar_t* s : {L"All Items", L"Color Boards", L"Backgrounds"}) folders->AddString(s);
    folders->SetCurSel(1);
  }
  if (auto* media = GetCtrl<CGButton>(kMediaRoomButton)) media->SetCheck(BST_CHECKED);
  room_ = std::make_unique<DemoRoom>(manager, this, Tag(GetLayout(), L"ROOMLIST"));
}

DemoPanel::~DemoPanel() { DestroyWindow(); }

void DemoPanel::PlaceRoom() {
  if (room_ && room_->m_hWnd) room_->MoveWindowPos(Tag(GetLayout(), L"ROOMLIST"), TRUE);
}

LRESULT DemoPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    const LRESULT r = CGBaseWnd::WindowProc(message, wParam, lParam);
    PlaceRoom();
    return r;
  }
  return CGBaseWnd::WindowProc(message, wParam, lParam);
}

BOOL DemoPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kSortButton: {
      CGMenu menu;
      menu.AppendMenu(MF_STRING, kCmdIconView, L"Icon view");
      menu.AppendMenu(MF_STRING, kCmdReportView, L"Details");
      menu.AppendMenu(MF_SEPARATOR);
      menu.AppendMenu(MF_STRING, kCmdSortName, L"Sort by name");
      menu.AppendMenu(MF_STRING, kCmdSortColour, L"Sort by red");
      CRect button;
      GetDlgItem(kSortButton)->GetWindowRect(&button);
      menu.TrackPopupMenu(TPM_LEFTALIGN, button.left, button.bottom, room_.get());
      return TRUE;
    }
    case kAddMediaButton: {
      CGFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                          L"Image Files|*.png;*.jpg;*.bmp|All Files|*.*||", this);
      if (dialog.DoModal() == IDOK) {
        CString text;
        text.Format(L"%d file(s) chosen, the first:\n%s", static_cast<int>(dialog.GetPathNames().size()),
                    dialog.GetPathName().GetString());
        DumpMessageBox(text, MB_OK | MB_ICONINFORMATION, L"Add media");
      }
      return TRUE;
    }
    default:
      return CGBaseWnd::OnCommand(wParam, lParam);
  }
}

// ---------------------------------------------------------------------------
// HostMainWnd

HostMainWnd::~HostMainWnd() { DestroyWindow(); }

BOOL HostMainWnd::CreateMain(CTessellor* manager, const RECT& rect) {
  if (!Create(L"LibraryHost", L"Library host", WS_VISIBLE | WS_CLIPCHILDREN, rect, nullptr, 0)) return FALSE;
  host_sdk::RegisterTopWindow(this);
  CRect client;
  GetClientRect(&client);
  panel_ = std::make_unique<DemoPanel>(manager, this, client);
  return TRUE;
}

LRESULT HostMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE && panel_ && panel_->m_hWnd) {
    CRect client;
    GetClientRect(&client);
    panel_->MoveWindowPos(client, TRUE);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void HostMainWnd::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0x20, 0x23, 0x29));
}

}  // namespace library_host
