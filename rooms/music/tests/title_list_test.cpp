// The song list on its own: rows with song records, the composable-first
// order, the selection it reports to its owner and its skinned scroll bar.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_support/host/test_host.h"
#include "host_sdk/ui/skin.h"
#include "rooms/music/harmovel_title_list.h"

namespace {

// Each test builds one bare song list inside the host's main window, so the selection messages it
// sends land in that window's record, which Reported counts.
class TitleListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    list_ = std::make_unique<CHarmovelTitleListCtrl>();
    // Made with the song list's own ID, which the owner later gets back as the message's wParam
    // (checked below).
    ASSERT_TRUE(list_->Create(CRect(8, 100, 260, 300), &host_.MainWindow(), IDC_HARMOVEL_SONG_LIST));
    ASSERT_TRUE(list_->CreateList(CRect(0, 0, 236, 201)));
    TAG_INFO bar;
    bar.hasRect = TRUE;
    bar.rect = CRect(0, 0, 16, 200);
    // The bar is given four null bitmap handles; only its rect and position are set.
    const HBITMAP images[4] = {};
    // 236 is the inner list's width from the line above.
    ASSERT_TRUE(list_->CreateScrollBar(bar, images, 236, 0));
    list_->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The list goes before the skin folder is cleared, the reverse of SetUp.
    list_.reset();
    SetSkinFolder(CString());
  }

  // Rows named by number, composable as given.
  void Fill(const std::vector<int>& composable) {
    // Each row's lParam points into records_, so callers must delete the old rows before
    // refilling.
    records_.clear();
    for (std::size_t i = 0; i < composable.size(); ++i) {
      records_.push_back(std::make_unique<HARMOVEL_SONG_ROW>(HARMOVEL_SONG_ROW{composable[i], static_cast<int>(i)}));
      const CString text = CString(std::to_wstring(i).c_str());
      LVITEM item;
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = static_cast<int>(i);
      // LVITEM takes a non-const text pointer; text stays alive until InsertRow has returned.
      item.pszText = const_cast<LPWSTR>(text.GetString());
      item.lParam = reinterpret_cast<LPARAM>(records_.back().get());
      list_->InsertRow(item);
    }
  }
  std::vector<int> TitleOrder() const {
    std::vector<int> order;
    for (int i = 0; i < list_->GetRowCount(); ++i) order.push_back(list_->GetRowRecord(i)->nTitleIndex);
    return order;
  }
  int Reported() { return static_cast<int>(host_.MainWindow().Messages(WM_HARMOVEL_SONG_SELECTED).size()); }

  test_host::TestHost host_;
  std::unique_ptr<CHarmovelTitleListCtrl> list_;
  std::vector<std::unique_ptr<HARMOVEL_SONG_ROW>> records_;
};

TEST_F(TitleListTest, SortingPutsComposableSongsFirstAndKeepsEachGroupsOrder) {
  struct Case {
    const char* name;
    std::vector<int> composable;
    std::vector<int> order;
  };
  // In "mixed", positions 1, 3 and 4 are composable and come first in their old order, then 0, 2
  // and 5.
  const Case cases[] = {
      {"mixed", {0, 1, 0, 1, 1, 0}, {1, 3, 4, 0, 2, 5}},
      // Two composable songs never trade places, whatever order they had.
      {"all_composable", {1, 1, 1}, {0, 1, 2}},
      {"none_composable", {0, 0, 0}, {0, 1, 2}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows from the previous case go first, as Fill requires.
    list_->DeleteAllRows();
    Fill(c.composable);
    list_->SortRows();
    EXPECT_EQ(TitleOrder(), c.order);
    for (int i = 0; i < list_->GetRowCount(); ++i)
      EXPECT_EQ(list_->GetRowText(i), CString(std::to_wstring(list_->GetRowRecord(i)->nTitleIndex).c_str()));
  }
}

TEST_F(TitleListTest, TheOwnerHearsOfAnotherRowBecomingTheSelectedOne) {
  Fill({1, 0, 0});
  host_.MainWindow().Clear();
  // The last reported row starts at 0: selecting it first is no news.
  list_->SelectOnly(0);
  EXPECT_EQ(Reported(), 0);
  // A change from row 0 to row 2 is the first report; choosing row 2 again adds none.
  list_->SelectOnly(2);
  EXPECT_EQ(Reported(), 1);
  list_->SelectOnly(2);
  EXPECT_EQ(Reported(), 1);
  list_->SelectOnly(0);
  ASSERT_EQ(Reported(), 2);
  const auto sent = host_.MainWindow().Messages(WM_HARMOVEL_SONG_SELECTED);
  EXPECT_EQ(sent.back().wParam, IDC_HARMOVEL_SONG_LIST);
  // The rows are unsorted, so row 0 also holds title 0 and both readings agree here.
  EXPECT_EQ(sent.back().lParam, 0);

  int titleIndex = -1;
  EXPECT_TRUE(list_->GetSelectedTitleIndex(&titleIndex));
  EXPECT_EQ(titleIndex, 0);
  // With nothing selected, GetSelection leaves the row untouched and reports a count of 0, and
  // GetSelectedTitleIndex returns false without writing its output.
  list_->SelectOnly(-1);
  int row = 7, count = -1;
  list_->GetSelection(&row, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(row, 7);
  titleIndex = 9;
  EXPECT_FALSE(list_->GetSelectedTitleIndex(&titleIndex));
  EXPECT_EQ(titleIndex, 9);
}

TEST_F(TitleListTest, TheScrollBarFollowsTheList) {
  CGScrollBar* bar = list_->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  int minimum = -1, maximum = -1;
  // An empty list still gives the bar a range of 0 to 1.
  list_->UpdateScrollBar();
  bar->GetRange(minimum, maximum);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 1);
  EXPECT_EQ(bar->GetPos(), 0);

  // Sixty rows are more than the list shows, so its vertical range grows above 0.
  Fill(std::vector<int>(60, 0));
  list_->UpdateScrollBar();
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(list_->GetList()->GetScrollInfo(SB_VERT, &info, SIF_ALL));
  ASSERT_GT(info.nMax, 0);
  bar->GetRange(minimum, maximum);
  EXPECT_EQ(minimum, info.nMin);
  // The report view's range reaches 5 beyond the list's own.
  EXPECT_EQ(maximum, info.nMax + 5);

  // Moving the bar scrolls the list by whole rows.
  list_->EnsureRowVisible(0);
  bar->SetPos(10);
  // Sent with the inner list's ID, as the bar's move notice arrives.
  list_->SendMessage(WM_SCROLLBAR_MOVED, IDC_HARMOVEL_INNER_LIST, 0);
  EXPECT_EQ(list_->GetList()->GetScrollPos(SB_VERT), 10);
}

}  // namespace
