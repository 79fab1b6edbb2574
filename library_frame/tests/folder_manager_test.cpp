/*
 * Drives the library folder manager inside a test host and checks what it shows and what it sends
 * to its owner window. Each test builds a skin layout and a manager in SetUp. The main window
 * records every message the manager sends, and the scripted modal presenter answers message boxes
 * and context menus in place of a user. The tests cover the ordering of built-in and user folders,
 * selection states, the two rename paths, removal, drag moves, info tips and clicks. TearDown also
 * fails a test whose scripted answers were left unused or went wrong.
 */
#include "library_frame/folder_manager.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "test_support/host/test_host.h"
#include "host_sdk/gdi/gdi_paint_tree.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/skin.h"

namespace {

// Builds one folder record for insertion. The defaults give an unprotected user folder with an
// empty key and a zero item count.
CFolderData Folder(const wchar_t* name, int isProtected = 0, const wchar_t* key = L"", int count = 0) {
  CFolderData d;
  std::wcsncpy(d.m_szName, name, 259);
  std::wcsncpy(d.m_szKey, key, 259);
  d.m_bProtected = isProtected;
  d.m_nEntityCount = count;
  return d;
}

// Holds copies of the rename notification's fields, taken while the message is being delivered, so
// a test can inspect them after the send has returned.
struct Renamed {
  int byCommand;
  CString oldName;
  CString newName;
};

class FolderMgrTest : public ::testing::Test {
 protected:
  // The skin folder must be set before CTessellor is built, because the layout is constructed from
  // GetSkinFolder(). The handler it replaces is saved so that TearDown can restore it.
  void SetUp() override {
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    previousMissing_ = CTessellor::SetMissingTagHandler([](const CString& file, const CString& tag) {
      ADD_FAILURE() << "missing tag " << WideToUtf8(tag.GetString()) << " in " << WideToUtf8(file.GetString());
    });
    // The lParam points at a FOLDER_RENAME_INFO that is only read inside this capture, so its
    // fields are copied out into a Renamed value.
    host_.MainWindow().SetMessageCapture(WM_FOLDER_RENAMED, [](WPARAM, LPARAM lParam) {
      const auto* info = reinterpret_cast<const FOLDER_RENAME_INFO*>(lParam);
      return std::any(Renamed{info->bByCommand, info->strOldName, info->strNewName});
    });
    layout_ = std::make_unique<CTessellor>(GetSkinFolder());
    mgr_ = std::make_unique<CLibraryFolderMgr>(&host_.MainWindow(), layout_.get(), CRect(0, 0, 1024, 768));
  }
  // The manager is destroyed before the layout it was given a pointer to. The missing-tag handler
  // is restored only after both are gone, so it still catches anything reported during their
  // destruction.
  void TearDown() override {
    mgr_.reset();
    layout_.reset();
    CTessellor::SetMissingTagHandler(previousMissing_);
    EXPECT_TRUE(presenter_.Failures().empty());
    EXPECT_EQ(presenter_.Pending(), 0u);
  }

  // Two built-in folders on top, then three user folders.
  void Fill() {
    // Favourites is requested at index 3, yet the tests expect it first: Favourites, Recent,
    // Holiday, Work, Trips. Clear() drops the messages sent while filling, so each test sees only
    // its own.
    mgr_->InsertFolder(Folder(L"Recent", 1, L"7", 3), -1);
    mgr_->InsertFolder(Folder(L"Holiday", 0, L"", 4), -1);
    mgr_->InsertFolder(Folder(L"Work", 0, L"", 1), -1);
    mgr_->InsertFolder(Folder(L"Trips", 0, L"", 2), -1);
    mgr_->InsertFolder(Folder(L"Favourites", 1, L"99", 5), 3);
    host_.MainWindow().Clear();
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> out;
    for (int i = 0; i < mgr_->GetFolderCount(); ++i) {
      out.emplace_back(mgr_->GetFolderText(i)->m_szName);
      // Each name read from a record must also match the text that the list control shows in the
      // same row.
      EXPECT_EQ(mgr_->GetList()->GetItemText(i, 0), CString(mgr_->GetFolderText(i)->m_szName));
    }
    return out;
  }
  // Returns the lParam of every recorded message of one kind, and checks that each one carries the
  // manager's id in wParam.
  std::vector<LPARAM> Sent(UINT message) {
    std::vector<LPARAM> out;
    for (const auto& m : host_.MainWindow().Messages(message)) {
      EXPECT_EQ(m.wParam, kFolderMgrId);
      out.push_back(m.lParam);
    }
    return out;
  }
  std::vector<UINT> SentOrder() {
    std::vector<UINT> out;
    for (const auto& m : host_.MainWindow().Received())
      if (!m.isNotify && m.message >= WM_FOLDER_SELECT && m.message <= WM_FOLDER_MOVED) out.push_back(m.message);
    return out;
  }
  // Tests read the pair as: (0,1) for two protected rows at the top, (0,-1) for a single one at
  // row 0, and (-1,-1) for none.
  std::pair<int, int> ProtectedRange() const {
    int first = 0, last = 0;
    mgr_->GetList()->GetProtectedRange(first, last);
    return {first, last};
  }

  test_host::TestHost host_;
  ScriptedModalPresenter presenter_;
  // Declared after presenter_ so that it is built after the presenter it installs, and destroyed
  // before it.
  ScopedModalPresenter scoped_{&presenter_};
  std::unique_ptr<CTessellor> layout_;
  CTessellor::MissingTagHandler previousMissing_;
  std::unique_ptr<CLibraryFolderMgr> mgr_;
};

TEST_F(FolderMgrTest, ConstructionChoosesAllItemsAndTellsTheOwner) {
  // The starting state is -1, the all-items choice: the owner hears it once, Add is enabled and
  // Remove is not.
  EXPECT_EQ(Sent(WM_FOLDER_SELECT), std::vector<LPARAM>{-1});
  EXPECT_EQ(mgr_->GetSelectionState(), -1);
  EXPECT_TRUE(mgr_->GetCtrl(kFolderAddId)->IsWindowEnabled());
  EXPECT_FALSE(mgr_->GetCtrl(kFolderRemoveId)->IsWindowEnabled());
  CString caption;
  mgr_->GetCtrl(kFolderRadio2Id)->GetWindowTextW(caption);
  EXPECT_EQ(caption, L"Colour Boards");
  ASSERT_NE(mgr_->GetList(), nullptr);
  EXPECT_EQ(mgr_->GetList()->GetDlgCtrlID(), static_cast<int>(kFolderListId));
}

// The list sits on the dark skin: its scroll strip wears the rooms' scroll
// bar pictures, not the plain light control look.
TEST_F(FolderMgrTest, ScrollStripIsDrawnInTheSkinsLook) {
  // Sixty folders are more than the list can show, so the scroll bar gets a thumb that can be
  // sampled.
  for (int i = 0; i < 60; ++i) mgr_->InsertFolder(Folder((L"Folder " + std::to_wstring(i)).c_str()), -1);
  CGScrollBar* bar = mgr_->GetList()->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsWindowVisible());
  int total = 0, visible = 0;
  bar->GetThumbLength(total, visible);
  ASSERT_LT(visible, total) << "the folders must overflow the list for a thumb to show";

  CRect client;
  bar->GetClientRect(&client);
  ASSERT_GT(client.Height(), 0);
  QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
  image.fill(0xFFFF00FF);
  CImageDC dc(image);
  host_sdk::PaintWindowTree(*bar, dc);

  const COLORREF plain[] = {host_sdk::kControlFace, host_sdk::kControlTextDisabled, host_sdk::kControlBorder,
                            host_sdk::kHighlight};
  const CRect thumb = bar->GetThumbRect();
  // Samples the middle of the thumb and a row near the bottom of the strip. Each pixel must match
  // none of the plain control colours and must be dark (grey below 0x80). OR-ing the alpha byte
  // makes the pixel opaque, as qRgb values are.
  for (int y : {thumb.top + thumb.Height() / 2, client.bottom - 2}) {
    const QRgb pixel = image.pixel(client.Width() / 2, y);
    for (COLORREF c : plain)
      EXPECT_NE(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)), pixel | 0xFF000000u) << "row " << y;
    EXPECT_LT(qGray(pixel), 0x80) << "row " << y;
  }
}

TEST_F(FolderMgrTest, TopFolderGoesFirstAndTheProtectedRangeFollowsInsertsAndRemovals) {
  Fill();
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Favourites", L"Recent", L"Holiday", L"Work", L"Trips"}));
  EXPECT_EQ(ProtectedRange(), std::make_pair(0, 1));
  // Removing Favourites leaves Recent as the only protected row, so the range becomes (0,-1).
  // Removing Recent as well leaves (-1,-1).
  mgr_->RemoveFolderAt(0);
  EXPECT_EQ(ProtectedRange(), std::make_pair(0, -1));  // a run of one
  mgr_->RemoveFolderAt(0);
  EXPECT_EQ(ProtectedRange(), std::make_pair(-1, -1));
  // A built-in folder inserted at 2 starts a run of one at that index. HasFolderName then shows
  // that names compare without regard to case but must match in full.
  mgr_->InsertFolder(Folder(L"Builtin", 1, L"3"), 2);
  EXPECT_EQ(ProtectedRange(), std::make_pair(2, -1));
  EXPECT_TRUE(mgr_->HasFolderName(L"WORK"));
  EXPECT_FALSE(mgr_->HasFolderName(L"Wor"));
  mgr_->ClearFolders();
  EXPECT_EQ(mgr_->GetFolderCount(), 0);
  // Once the folders are cleared, an out-of-range index gives null rather than a record.
  EXPECT_EQ(mgr_->GetFolderText(0), nullptr);
}

TEST_F(FolderMgrTest, SelectionStatesDriveTheButtonsAndDrops) {
  Fill();
  struct Case {
    int state;
    bool add, remove, drop;
  };
  // Each case gives a state and the expected Add, Remove and drop flags. -2 and -3 disable
  // everything. Index 0 is a built-in folder, so it allows Add and drops but not Remove. Index 2
  // is a user folder and enables all three. -1 behaves like a built-in for the buttons. Only a
  // non-negative state selects a row.
  for (const Case& c : {Case{-2, false, false, false}, Case{-3, false, false, false}, Case{0, true, false, true},
                        Case{2, true, true, true}, Case{-1, true, false, true}}) {
    SCOPED_TRACE(c.state);
    mgr_->SetSelectionState(c.state);
    EXPECT_EQ(mgr_->GetSelectionState(), c.state);
    EXPECT_EQ(mgr_->GetCtrl(kFolderAddId)->IsWindowEnabled() != FALSE, c.add);
    EXPECT_EQ(mgr_->GetCtrl(kFolderRemoveId)->IsWindowEnabled() != FALSE, c.remove);
    EXPECT_EQ(mgr_->IsDropEnabled() != 0, c.drop);
    EXPECT_EQ(mgr_->GetList()->GetSelectedCount(), c.state >= 0 ? 1u : 0u);
  }
  // Over a folder with drops off nothing is sent; with drops on, the folder's record.
  RECT item;
  mgr_->GetList()->GetItemRect(3, &item, LVIR_BOUNDS);
  CPoint pt(item.left + 5, item.top + 3);
  // DragOverAt and GetFolderAtPoint are given screen coordinates, so the point inside row 3 is
  // converted from client coordinates first.
  mgr_->GetList()->ClientToScreen(&pt);
  mgr_->SetSelectionState(-2);
  mgr_->DragOverAt(pt.x, pt.y);
  EXPECT_TRUE(Sent(WM_FOLDER_DRAGOVER).empty());
  CFolderData* record = nullptr;
  EXPECT_FALSE(mgr_->GetFolderAtPoint(pt.x, pt.y, nullptr, &record));
  mgr_->SetSelectionState(-1);
  mgr_->DragOverAt(pt.x, pt.y);
  // With drops on, the drag-over message carries a pointer to the hovered folder's record as its
  // lParam.
  EXPECT_EQ(Sent(WM_FOLDER_DRAGOVER), std::vector<LPARAM>{reinterpret_cast<LPARAM>(mgr_->GetFolderText(3))});
  EXPECT_TRUE(mgr_->GetFolderAtPoint(pt.x, pt.y, nullptr, &record));
  EXPECT_EQ(record, mgr_->GetFolderText(3));

  host_.MainWindow().Clear();
  // With TRUE the owner is told even of a negative state such as -3.
  mgr_->SelectFolder(-3, TRUE);
  EXPECT_EQ(Sent(WM_FOLDER_SELECT), std::vector<LPARAM>{-3});
}

TEST_F(FolderMgrTest, RadioAndAddButtonsTellTheOwner) {
  Fill();
  for (auto [id, message] : {std::pair<UINT, UINT>{kFolderRadio1Id, WM_FOLDER_RADIO1},
                             {kFolderRadio2Id, WM_FOLDER_RADIO2},
                             {kFolderRadio3Id, WM_FOLDER_RADIO3},
                             {kFolderAddId, WM_FOLDER_ADD}}) {
    // The log is cleared on each pass, so exactly one message with lParam 0 must come from each
    // button click.
    host_.MainWindow().Clear();
    mgr_->SetSelectionState(-1);
    mgr_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    EXPECT_EQ(Sent(message), std::vector<LPARAM>{0}) << id;
  }
}

// InPlace drives the manager's own rename edit through StartRename. LabelEdit uses the list
// control's label editing.
enum class Path { InPlace, LabelEdit };

struct RenameCase {
  const char* what;
  Path path;
  int index;
  const wchar_t* text;
  const wchar_t* refusal;  // the message box text, null when accepted or ignored
  const wchar_t* expected;  // the folder's name afterwards
  bool sent;
};

// Runs every RenameCase against the filled list. Each case renames row 2, Holiday.
class FolderRenameTest : public FolderMgrTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(FolderRenameTest, RenameAcceptsOrRefuses) {
  const RenameCase& c = GetParam();
  Fill();
  // A posted WM_SETTEXT is handled after this point, so the pointer it carries must still be valid
  // then. The static string stays alive for that.
  static std::wstring text;
  text = c.text;
  // A refusal shows one message box, and the script answers it with OK.
  if (c.refusal) presenter_.ExpectMessageBox(IDOK);
  if (c.path == Path::InPlace) {
    CGEdit* edit = mgr_->GetList()->GetRenameEdit();
    ASSERT_NE(edit, nullptr);
    // These messages are queued before StartRename and are handled while it runs: text, then
    // Return, then Escape. When StartRename returns, the edit is hidden, the list is enabled again
    // and no rename is in progress.
    edit->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    edit->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    // A refused name keeps the edit open: Escape ends it then.
    edit->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    mgr_->StartRename(c.index);
    EXPECT_FALSE(mgr_->IsRenaming());
    EXPECT_FALSE(edit->IsWindowVisible());
    EXPECT_TRUE(mgr_->GetList()->IsWindowEnabled());
  } else {
    // The label path works synchronously: the edit opens showing the current name, and Return
    // commits at once.
    CEdit* edit = mgr_->GetList()->EditLabel(c.index);
    ASSERT_NE(edit, nullptr);
    CString shown;
    edit->GetWindowTextW(shown);
    EXPECT_EQ(shown, CString(mgr_->GetFolderText(c.index)->m_szName));
    edit->SetWindowTextW(text.c_str());
    edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  }
  if (c.refusal) {
    ASSERT_EQ(presenter_.Seen().size(), 1u);
    EXPECT_EQ(presenter_.Seen()[0].text, c.refusal);
  }
  EXPECT_EQ(std::wstring(mgr_->GetFolderText(c.index)->m_szName), c.expected);
  EXPECT_EQ(mgr_->GetList()->GetItemText(c.index, 0), c.expected);
  if (c.sent) {
    // An accepted rename first sends RENAME_DONE, then RENAMED with byCommand 0, the old name
    // Holiday and the stored new name.
    EXPECT_EQ(SentOrder(), (std::vector<UINT>{WM_FOLDER_RENAME_DONE, WM_FOLDER_RENAMED}));
    const auto messages = host_.MainWindow().Messages(WM_FOLDER_RENAMED);
    const auto renamed = std::any_cast<Renamed>(messages[0].captured);
    EXPECT_EQ(renamed.byCommand, 0);
    EXPECT_EQ(renamed.oldName, L"Holiday");
    EXPECT_EQ(renamed.newName, c.expected);
  } else {
    EXPECT_TRUE(SentOrder().empty());
  }
}

const std::wstring kLong(100, L'x');

// The two paths disagree on names. In place, a change of case only is accepted, and so is WORK
// even though Work exists; only the exact name Work is refused, while empty or unchanged text is
// dropped without a box. The label path refuses a change of case only and a duplicate in any case,
// and it reports an empty name with a box.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderRenameTest,
    ::testing::Values(
        RenameCase{"InPlaceNew", Path::InPlace, 2, L"Summer", nullptr, L"Summer", true},
        RenameCase{"InPlaceCaseOnly", Path::InPlace, 2, L"holiday", nullptr, L"holiday", true},
        RenameCase{"InPlaceDuplicate", Path::InPlace, 2, L"Work", L"A folder with this name already exists.",
                   L"Holiday", false},
        RenameCase{"InPlaceOtherCaseOfAnother", Path::InPlace, 2, L"WORK", nullptr, L"WORK", true},
        RenameCase{"InPlaceEmpty", Path::InPlace, 2, L"", nullptr, L"Holiday", false},
        RenameCase{"InPlaceUnchanged", Path::InPlace, 2, L"Holiday", nullptr, L"Holiday", false},
        RenameCase{"LabelNew", Path::LabelEdit, 2, L"Summer", nullptr, L"Summer", true},
        RenameCase{"LabelCaseOnly", Path::LabelEdit, 2, L"holiday", L"A folder with this name already exists.",
                   L"Holiday", false},
        RenameCase{"LabelDuplicateOtherCase", Path::LabelEdit, 2, L"work",
                   L"A folder with this name already exists.", L"Holiday", false},
        RenameCase{"LabelEmpty", Path::LabelEdit, 2, L"", L"A folder name cannot be empty.", L"Holiday", false}),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.what); });

TEST_F(FolderMgrTest, LongNamesAreCutTo79Characters) {
  Fill();
  CEdit* edit = mgr_->GetList()->EditLabel(3);
  ASSERT_NE(edit, nullptr);
  // The label edit limits typed text to 79 characters. A 100-character text set directly is still
  // stored cut down to 79.
  EXPECT_EQ(edit->GetLimitText(), 79u);
  // The limit holds for typing; a text set directly is still cut when stored.
  edit->SetWindowTextW(CString(std::wstring(100, L'x').c_str()));
  edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(std::wstring(mgr_->GetFolderText(3)->m_szName), std::wstring(79, L'x'));
}

TEST_F(FolderMgrTest, ProtectedFoldersKeepTheirNames) {
  Fill();
  // No label edit opens on a protected folder, and F2 on one neither starts a rename nor sends
  // anything.
  EXPECT_EQ(mgr_->GetList()->EditLabel(1), nullptr);
  // F2 on a built-in folder does nothing; on a user folder it renames by command.
  mgr_->SetSelectionState(1);
  mgr_->GetList()->SendMessage(WM_KEYDOWN, VK_F2, 0);
  EXPECT_FALSE(mgr_->IsRenaming());
  EXPECT_TRUE(SentOrder().empty());

  mgr_->SetSelectionState(3);
  // Static for the same reason as the rename test: the posted WM_SETTEXT reads this pointer later.
  static const wchar_t kNew[] = L"Office";
  mgr_->GetList()->GetRenameEdit()->PostMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kNew));
  mgr_->GetList()->GetRenameEdit()->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
  // F2 on a user folder opens the rename edit, which consumes the queued text and Return. This
  // route reports byCommand 1, while StartRename reported 0.
  mgr_->GetList()->SendMessage(WM_KEYDOWN, VK_F2, 0);
  EXPECT_EQ(std::wstring(mgr_->GetFolderText(3)->m_szName), L"Office");
  const auto messages = host_.MainWindow().Messages(WM_FOLDER_RENAMED);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(std::any_cast<Renamed>(messages[0].captured).byCommand, 1);
}

TEST_F(FolderMgrTest, RemovingAsksAndRefusesProtectedFolders) {
  Fill();
  mgr_->SetSelectionState(1);
  presenter_.ExpectMessageBox(IDOK);
  // Remove on a built-in folder only shows the "Protected" box, and the count stays at 5.
  mgr_->SendMessage(WM_COMMAND, MAKEWPARAM(kFolderRemoveId, BN_CLICKED), 0);
  ASSERT_EQ(presenter_.Seen().size(), 1u);
  EXPECT_EQ(presenter_.Seen()[0].text, L"Protected");
  EXPECT_EQ(mgr_->GetFolderCount(), 5);

  mgr_->SetSelectionState(3);
  // Answering No to the Delete key's question leaves the folders untouched and sends nothing.
  presenter_.ExpectMessageBox(IDNO);
  mgr_->GetList()->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(mgr_->GetFolderCount(), 5);
  EXPECT_TRUE(SentOrder().empty());

  presenter_.ExpectMessageBox(IDYES);
  mgr_->GetList()->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(presenter_.Seen().back().text, L"Delete the selected folder?");
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Favourites", L"Recent", L"Holiday", L"Trips"}));
  // A confirmed delete sends DELETING with the removed index 3, then SELECT with -1. Remove is
  // disabled afterwards.
  EXPECT_EQ(SentOrder(), (std::vector<UINT>{WM_FOLDER_DELETING, WM_FOLDER_SELECT}));
  EXPECT_EQ(Sent(WM_FOLDER_DELETING), std::vector<LPARAM>{3});
  EXPECT_EQ(Sent(WM_FOLDER_SELECT), std::vector<LPARAM>{-1});
  EXPECT_FALSE(mgr_->GetCtrl(kFolderRemoveId)->IsWindowEnabled());
}

TEST_F(FolderMgrTest, DraggingMovesOnlyBetweenUserFolders) {
  Fill();
  // Sends the drag-switch notification for a drop on row target. The drag source is whichever row
  // is currently selected.
  auto drop = [&](int target) {
    NMLISTVIEW info;
    info.iItem = target;
    host_sdk::SendNotify(*mgr_->GetList(), info.hdr, LVN_LIST_DRAGSWITCH);
  };
  mgr_->SetSelectionState(4);
  // Row 4, Trips, is dragged. A drop onto a built-in folder and a drop onto itself are both
  // ignored.
  drop(1);  // onto a built-in folder
  drop(4);  // onto itself
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Favourites", L"Recent", L"Holiday", L"Work", L"Trips"}));
  EXPECT_TRUE(SentOrder().empty());

  CFolderData* trips = mgr_->GetFolderText(4);
  // Dropping Trips on row 2 moves the same record object up, so the pointer taken beforehand still
  // matches. MOVED carries the new index, and the protected range stays (0,1).
  drop(2);
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Favourites", L"Recent", L"Trips", L"Holiday", L"Work"}));
  EXPECT_EQ(mgr_->GetFolderText(2), trips);
  EXPECT_EQ(Sent(WM_FOLDER_MOVED), std::vector<LPARAM>{2});
  EXPECT_EQ(ProtectedRange(), std::make_pair(0, 1));

  // A built-in folder is never dragged.
  host_.MainWindow().Clear();
  mgr_->SetSelectionState(1);
  drop(3);
  EXPECT_TRUE(SentOrder().empty());
}

TEST_F(FolderMgrTest, InfoTipDescribesTheFolder) {
  Fill();
  wchar_t buffer[260] = {};
  NMLVGETINFOTIPW tip;
  tip.pszText = buffer;
  tip.cchTextMax = 260;
  tip.iItem = 1;
  host_sdk::SendNotify(*mgr_->GetList(), tip.hdr, LVN_GETINFOTIPW);
  // The expected tip has a space after the name, then the folder type and the item count from the
  // record.
  EXPECT_EQ(std::wstring(buffer), L"Name: Recent \nType: Built-in folder\nItems: 3");
}

TEST_F(FolderMgrTest, ClicksChooseAndTheContextMenuRenamesOrDeletes) {
  Fill();
  auto notify = [&](UINT code) {
    NMITEMACTIVATE info;
    host_sdk::SendNotify(*mgr_->GetList(), info.hdr, code);
  };
  mgr_->GetList()->SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  // The notification's own fields are left unset, so the choice comes from the list's selection
  // that was set just above.
  notify(NM_CLICK);
  EXPECT_EQ(Sent(WM_FOLDER_SELECT), std::vector<LPARAM>{3});
  EXPECT_EQ(mgr_->GetSelectionState(), 3);
  EXPECT_TRUE(mgr_->GetCtrl(kFolderRemoveId)->IsWindowEnabled());

  // A built-in folder's menu has both commands greyed.
  host_.MainWindow().Clear();
  mgr_->SetSelectionState(0);
  // A scripted answer of 0 picks no command. The test then checks that the menu offered two items,
  // both greyed.
  presenter_.ExpectMenu(0);
  notify(NM_RCLICK);
  EXPECT_EQ(Sent(WM_FOLDER_SELECT), std::vector<LPARAM>{0});
  const std::vector<ModalRequest> seen = presenter_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(seen[0].menu.size(), 2u);
  for (const MenuItemTemplate& item : seen[0].menu) EXPECT_TRUE(item.flags & MF_GRAYED) << item.id;

  // On a user folder, Delete from the menu asks and removes.
  host_.MainWindow().Clear();
  mgr_->SetSelectionState(4);
  presenter_.ExpectMenu(16015);
  presenter_.ExpectMessageBox(IDYES);
  notify(NM_RCLICK);
  // The right-click first reports the selection, then the chosen Delete is confirmed with Yes,
  // which sends DELETING and a final SELECT.
  EXPECT_EQ(SentOrder(), (std::vector<UINT>{WM_FOLDER_SELECT, WM_FOLDER_DELETING, WM_FOLDER_SELECT}));
  EXPECT_EQ(mgr_->GetFolderCount(), 4);

  // Nothing selected: the owner hears -1 and no menu shows.
  host_.MainWindow().Clear();
  // After the delete nothing is selected. The right-click reports -1, and no menu is scripted for
  // it.
  notify(NM_RCLICK);
  EXPECT_EQ(Sent(WM_FOLDER_SELECT), std::vector<LPARAM>{-1});
}

}  // namespace
