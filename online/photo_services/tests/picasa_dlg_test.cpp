// The album dialog's frame and browsing: steps, the pages' set-up, the
// script calls of the controls and the page commands, through scripted pages.

#include <gtest/gtest.h>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/ui/controls_combo.h"
#include "online/photo_services/tests/picasa_test_support.h"

namespace photo_test {
namespace {

// Without an account the dialog must reach step 3 and close with result 0, having downloaded
// nothing.
TEST_F(PicasaDialogTest, WithoutAccountTheWizardReachesTheSearchWithoutSigningIn) {
  WriteAlbumConfig("https://127.0.0.1:1");  // nothing listens: a sign-in would fail
  // Run shows the dialog modally and calls the lambda once it is on screen; its return is the
  // dialog's end code.
  const INT_PTR result = Run([&](PicasaDlg& dialog) {
    // The account choice starts checked, and the user page has its table sized once during set-up.
    EXPECT_EQ(GetCheck(dialog, IDC_PICASA_WITH_ACCOUNT), 1);
    EXPECT_EQ(CallsTo(L"Picasa_user.htm", L"updateTableWH").size(), 1u);
    // Each page reads its files from the dialog's folder and loaded unable
    // to connect anywhere: the dialog has not named the service yet.
    for (host_sdk::ScriptedPage* page : pages.Pages()) {
      SCOPED_TRACE(WideToUtf8(page->FileName().View()));
      // The folder is compared as UTF-8 so that a failure prints readably: it is the module path
      // followed by system/pages/picasa/.
      EXPECT_EQ(WideToUtf8(page->FileFolder().View()),
                WideToUtf8(WAGetModulePath().View()) + "system/pages/picasa/");
      // This is an engaged optional holding an empty list, not an absent one: the page was loaded
      // with a limit that admits no origin at all.
      EXPECT_EQ(page->ConnectionLimitAtLoad(), std::optional(std::vector<CString>{}));
    }
    Click(dialog, IDC_PICASA_WITHOUT_ACCOUNT);
    Click(dialog, IDC_PICASA_NEXT);
    // ASSERT ends the lambda here if step 2 was not reached, since every later click assumes the
    // agreement page.
    ASSERT_EQ(dialog.m_nStep, 2);
    EXPECT_TRUE(pages.First(L"term of use Picasa.htm")->Visible());
    ExpectAgreeGates(dialog, IDC_PICASA_AGREE, IDC_PICASA_NEXT);
    Click(dialog, IDC_PICASA_AGREE);
    Click(dialog, IDC_PICASA_NEXT);
    ASSERT_EQ(dialog.m_nStep, 3);
    // Only the search source, on show with its controls; the account pages were not asked for albums.
    auto* source = dynamic_cast<CGComboBox*>(dialog.GetDlgItem(IDC_PICASA_SOURCE));
    // A single combo entry: without an account only the search source is offered.
    EXPECT_EQ(source->GetCount(), 1);
    EXPECT_TRUE(pages.First(L"PicasaSearch.htm")->Visible());
    // Once the dialog has named the service, the search page may connect only to the album_feed
    // origin that the fixture's config gives.
    EXPECT_EQ(pages.First(L"PicasaSearch.htm")->ConnectionLimit(),
              std::optional(std::vector<CString>{L"https://albums.invalid"}));
    EXPECT_TRUE(Shown(dialog, IDC_PICASA_SEARCH_TEXT));
    EXPECT_TRUE(CallsTo(L"Picasa_user.htm", L"GetAlbum").empty());
    EXPECT_EQ(CallsTo(L"National.htm", L"GetNationTagList").size(), 2u);
    // at(0) fails the test cleanly, instead of reading past the end, when no call was recorded.
    EXPECT_EQ(CallsTo(L"PicasaSearch.htm", L"setToolTipsFileName").at(0).arguments,
              std::vector<CString>{LoadResString(IDS_DOWNLOAD_FILE_NAME)});
    // A non-zero id means the network watch timer is running; leaving step 3 must stop it and set
    // the id back to 0.
    EXPECT_NE(dialog.m_nTimer, 0u);
    // Back keeps the agreement; Back again returns to step 1.
    Click(dialog, IDC_PICASA_BACK);
    EXPECT_EQ(dialog.m_nStep, 2);
    EXPECT_EQ(dialog.m_nTimer, 0u);
    EXPECT_FALSE(pages.First(L"PicasaSearch.htm")->Visible());
    // Next is still enabled after Back, which shows the agreement was kept.
    EXPECT_TRUE(Enabled(dialog, IDC_PICASA_NEXT));
    Click(dialog, IDC_PICASA_BACK);
    EXPECT_EQ(dialog.m_nStep, 1);
    EXPECT_TRUE(Shown(dialog, IDC_PICASA_ACCOUNT));
  });
  // The run ends with 0 and an empty download list because nothing was ever downloaded.
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(downloaded.empty());
}

TEST_F(PicasaDialogTest, ControlsCallTheVisiblePageAndPageCommandsDriveTheControls) {
  Run([&](PicasaDlg& dialog) {
    ToSearchWithoutAccount(dialog);
    host_sdk::ScriptedPage* search = pages.First(L"PicasaSearch.htm");
    // Dropping the calls made during set-up lets the counts below start from zero.
    search->ClearCalls();

    Type(dialog, IDC_PICASA_SEARCH_TEXT, L"beach");
    // Pressing Enter in the box sends the typed text to SearchTag and then resizes the table once.
    PressEnter(dialog, IDC_PICASA_SEARCH_TEXT);
    ASSERT_EQ(search->CallsOf(L"SearchTag").size(), 1u);
    EXPECT_EQ(search->CallsOf(L"SearchTag")[0].arguments, std::vector<CString>{L"beach"});
    EXPECT_EQ(search->CallsOf(L"updateTableWH").size(), 1u);

    // Each row is a page report, with a total and a current page, plus the enabled states expected
    // for the two arrow buttons; a single page and a total that is not a number both leave the
    // arrows off.
    ExpectPageButtonsFollow(dialog, *search,
                            {IDC_PICASA_PAGE_TOTAL, IDC_PICASA_PAGE, IDC_PICASA_NEXT_PAGE, IDC_PICASA_PREV_PAGE},
                            {
                                {"last of twelve", L"12", L"12", true, false},
                                {"first of twelve", L"12", L"1", false, true},
                                {"one page", L"1", L"1", false, false},
                                {"not a number", L"x", L"1", false, false},
                            });
    Type(dialog, IDC_PICASA_PAGE, L"7");
    PressEnter(dialog, IDC_PICASA_PAGE);
    // An emptied box still reaches the page on Enter, but as "0" rather than as an empty argument.
    Type(dialog, IDC_PICASA_PAGE, L"");
    PressEnter(dialog, IDC_PICASA_PAGE);
    ASSERT_EQ(search->CallsOf(L"GoToPage").size(), 2u);
    EXPECT_EQ(search->CallsOf(L"GoToPage")[0].arguments, std::vector<CString>{L"7"});
    EXPECT_EQ(search->CallsOf(L"GoToPage")[1].arguments, std::vector<CString>{L"0"});
    // The page first reports that select-all may be used; the two clicks then toggle between
    // selecting all and unselecting all.
    search->Send(L"EnableSelectAllButton:1");
    Click(dialog, IDC_PICASA_SELECT_ALL);
    Click(dialog, IDC_PICASA_SELECT_ALL);
    EXPECT_EQ(search->CallsOf(L"SelectedAllPhoto").size(), 1u);
    EXPECT_EQ(search->CallsOf(L"UnSelectedAllPhoto").size(), 1u);

    // A tag link of another page searches with escapes decoded once.
    pages.First(L"National.htm")->Send(L"GoSearch:sea%20view%2525");
    // Decoding once turns %20 into a space and %2525 into %25, not into %. A tag link also passes
    // "1", and the search box shows the decoded text.
    ASSERT_EQ(search->CallsOf(L"SearchTag").size(), 2u);
    EXPECT_EQ(search->CallsOf(L"SearchTag")[1].arguments, (std::vector<CString>{L"sea view%25", L"1"}));
    EXPECT_EQ(TextOf(dialog, IDC_PICASA_SEARCH_TEXT), L"sea view%25");
    // An empty tag starts no search, so the count stays at 2.
    pages.First(L"National.htm")->Send(L"GoSearch:");
    EXPECT_EQ(search->CallsOf(L"SearchTag").size(), 2u);

    // National mode and back: the combo's search source returns to the tag search.
    Click(dialog, IDC_PICASA_TAB_NATIONAL);
    EXPECT_TRUE(pages.First(L"National.htm")->Visible());
    EXPECT_FALSE(search->Visible());
    // Control 11246 is shown in national mode; clicking it asks the national page for its tag list
    // with the argument 4.
    EXPECT_TRUE(Shown(dialog, 11246));
    Click(dialog, 11246);
    EXPECT_EQ(CallsTo(L"National.htm", L"GetNationTagList").back().arguments, std::vector<CString>{L"4"});
    // Choosing source 0 leaves national mode, shows the search page again and checks the search
    // tab again.
    Choose(dialog, IDC_PICASA_SOURCE, 0);
    EXPECT_TRUE(search->Visible());
    EXPECT_FALSE(pages.First(L"National.htm")->Visible());
    EXPECT_EQ(GetCheck(dialog, IDC_PICASA_TAB_SEARCH), 1);

    // Status texts show on one line in step 3.
    search->Send(L"UpdateCurSelectCount:2");
    // A positive count enables Download and fills in the selected text from the resource format; a
    // count that is not a number disables Download again.
    EXPECT_TRUE(Enabled(dialog, IDC_PICASA_DOWNLOAD));
    EXPECT_EQ(TextOf(dialog, IDC_PICASA_SELECTED), FormatResString(IDS_DOWNLOAD_SELECTED_COUNT, 2));
    search->Send(L"UpdateCurSelectCount:none");
    EXPECT_FALSE(Enabled(dialog, IDC_PICASA_DOWNLOAD));
  });
}

TEST_F(PicasaDialogTest, SelectionCountsAddUpOverTheSourcesOfAnAccount) {
  StartAccountService();
  Run([&](PicasaDlg& dialog) {
    ToBrowsingWithAccount(dialog);
    auto* source = dynamic_cast<CGComboBox*>(dialog.GetDlgItem(IDC_PICASA_SOURCE));
    // With an account there are three sources: own albums at 0, friends (picasa_contracts.htm) at
    // 1, and search at 2.
    EXPECT_EQ(source->GetCount(), 3);
    host_sdk::ScriptedPage* own = pages.First(L"Picasa_user.htm");
    EXPECT_TRUE(own->Visible());
    EXPECT_TRUE(Shown(dialog, IDC_PICASA_UP_OWN));
    // The Up control becomes enabled only when the page reports it, and clicking it forwards
    // GoUpLevel to the own page.
    own->Send(L"EnableUpLevelButton:1");
    EXPECT_TRUE(Enabled(dialog, IDC_PICASA_UP_OWN));
    Click(dialog, IDC_PICASA_UP_OWN);
    EXPECT_EQ(own->CallsOf(L"GoUpLevel").size(), 1u);
    own->Send(L"UpdateCurSelectCount:3");
    Choose(dialog, IDC_PICASA_SOURCE, 2);
    EXPECT_FALSE(own->Visible());
    pages.First(L"PicasaSearch.htm")->Send(L"UpdateCurSelectCount:2");
    // Counts are kept per source and added up: 3 from own albums plus 2 from search gives 5, even
    // though the own page is hidden.
    EXPECT_EQ(TextOf(dialog, IDC_PICASA_SELECTED), FormatResString(IDS_DOWNLOAD_SELECTED_COUNT, 5));
    Choose(dialog, IDC_PICASA_SOURCE, 0);
    own->Send(L"UpdateCurSelectCount:0");
    // Setting the own count back to 0 leaves only the search page's 2, so Download stays enabled.
    EXPECT_EQ(dialog.m_nSelectedTotal, 2);
    EXPECT_TRUE(Enabled(dialog, IDC_PICASA_DOWNLOAD));
    Choose(dialog, IDC_PICASA_SOURCE, 1);
    EXPECT_TRUE(pages.First(L"picasa_contracts.htm")->Visible());
    // Each source has its own Up control, and only the one for the visible source is shown.
    EXPECT_TRUE(Shown(dialog, IDC_PICASA_UP_FRIENDS));
    EXPECT_FALSE(Shown(dialog, IDC_PICASA_UP_OWN));
  });
}

TEST_F(PicasaDialogTest, TheNetworkWatchAsksOnceAndStaysOffUntilTheNextSearch) {
  // A single box is queued, answered with Cancel; the test counts the boxes shown through Seen.
  presenter.ExpectMessageBox(IDCANCEL);
  Run([&](PicasaDlg& dialog) {
    ToSearchWithoutAccount(dialog);
    networkUp = false;
    dialog.SendMessage(WM_TIMER, dialog.m_nTimer, 0);
    EXPECT_EQ(presenter.Seen().size(), 1u);
    // A second tick, sent with the kPicasaNetworkTimer id, must not ask again.
    dialog.SendMessage(WM_TIMER, kPicasaNetworkTimer, 0);
    EXPECT_EQ(presenter.Seen().size(), 1u);
    // Without network a search does not reach the page.
    Type(dialog, IDC_PICASA_SEARCH_TEXT, L"beach");
    Click(dialog, IDC_PICASA_SEARCH);
    EXPECT_TRUE(CallsTo(L"PicasaSearch.htm", L"SearchTag").empty());
    // The timer id stays non-zero after a search that was refused.
    EXPECT_NE(dialog.m_nTimer, 0u);
    networkUp = true;
  });
}

}  // namespace
}  // namespace photo_test
