/*
 * Drives the Flickr wizard dialog through the scripted page host. Each test runs the dialog,
 * clicks and types into its controls, and sends commands from the fake pages. It then checks the
 * dialog's step, the states of its controls and the calls it made into each page. The pages
 * registry records which page files were loaded and every script call with its arguments. The
 * presenter answers message boxes and records them, and networkUp with host.Advance drives the
 * network watch timer.
 */
#include "online/photo_services/flickr_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "online/photo_services/tests/photo_test_support.h"

namespace photo_test {
namespace {

TEST_F(FlickrDialogTest, WithoutAccountTheWizardGoesToTheSearchAndBackAgain) {
  const INT_PTR result = Run([&](FlickrDlg& dialog) {
    // Step 1.
    CString caption;
    dialog.GetWindowTextW(caption);
    EXPECT_EQ(caption, LoadResString(IDS_FLICKR_CAPTION));
    EXPECT_TRUE(Shown(dialog, IDC_FLICKR_LOGIN));
    EXPECT_TRUE(Shown(dialog, IDC_FLICKR_NEXT));
    EXPECT_FALSE(Shown(dialog, IDC_FLICKR_BACK));
    EXPECT_FALSE(Shown(dialog, IDC_FLICKR_DOWNLOAD));
    // Seven page views are created up front, two of them over user.htm, and search.htm gets
    // exactly one updateTableWH call.
    EXPECT_EQ(pages.Pages().size(), 7u);
    EXPECT_EQ(pages.Find(L"user.htm").size(), 2u);
    EXPECT_EQ(CallsTo(L"search.htm", L"updateTableWH").size(), 1u);
    // Each page reads its files from the dialog's folder and loaded unable
    // to connect anywhere: the dialog has not named the service yet.
    for (host_sdk::ScriptedPage* page : pages.Pages()) {
      SCOPED_TRACE(WideToUtf8(page->FileName().View()));
      EXPECT_EQ(WideToUtf8(page->FileFolder().View()), WideToUtf8(PageFolder().View()));
      // An engaged optional holding an empty list means the page could reach no address at load.
      // If the page had no limit at all, the value would be nullopt and this check would fail.
      EXPECT_EQ(page->ConnectionLimitAtLoad(), std::optional(std::vector<CString>{}));
    }

    // Step 2: the terms, and Next only once they are accepted.
    Click(dialog, IDC_FLICKR_WITHOUT_ACCOUNT);
    Click(dialog, IDC_FLICKR_NEXT);
    EXPECT_EQ(dialog.m_nStep, 2);
    EXPECT_TRUE(pages.First(L"term of use Flickr.htm")->Visible());
    ExpectAgreeGates(dialog, IDC_FLICKR_AGREE, IDC_FLICKR_NEXT);
    EXPECT_TRUE(Shown(dialog, IDC_FLICKR_BACK));
    // The API key from the settings file reaches search.htm once and never reaches user.htm.
    const auto keys = CallsTo(L"search.htm", L"SetAPIKey");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].arguments, std::vector<CString>{L"0123456789abcdef0123456789abcdef"});
    EXPECT_TRUE(CallsTo(L"user.htm", L"SetAPIKey").empty());
    // The pages reach the API and the site, each at its own address, and nothing else.
    std::vector<std::string> limit;
    // value_or turns a missing limit into an empty list, so a page with no limit fails the
    // comparison. Sorting both lists makes the check ignore order.
    for (const CString& address : pages.First(L"search.htm")->ConnectionLimit().value_or(std::vector<CString>{}))
      limit.push_back(WideToUtf8(address.View()));
    std::sort(limit.begin(), limit.end());
    std::vector<std::string> service = {apiPeer.Origin(), sitePeer.Origin()};
    std::sort(service.begin(), service.end());
    EXPECT_EQ(limit, service);
    // The hidden first user.htm copy still has an empty limit even after the service is named.
    EXPECT_EQ(pages.Find(L"user.htm")[0]->ConnectionLimit(), std::optional(std::vector<CString>{}));
    Click(dialog, IDC_FLICKR_AGREE);
    EXPECT_TRUE(Enabled(dialog, IDC_FLICKR_NEXT));

    // Step 3: the search is the one source.
    Click(dialog, IDC_FLICKR_NEXT);
    EXPECT_EQ(dialog.m_nStep, 3);
    // dynamic_cast gives null when the control is not the skinned combo, and the ASSERT catches
    // that before GetCount is called.
    auto* source = dynamic_cast<CGComboBox*>(dialog.GetDlgItem(IDC_FLICKR_SOURCE));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetCount(), 1);
    // The combo holds one entry, yet SourceIndex reports 2. That is the index the search has in
    // the three-entry account list, so an index means the same source in both modes.
    EXPECT_EQ(dialog.SourceIndex(), 2);
    EXPECT_TRUE(pages.First(L"search.htm")->Visible());
    EXPECT_FALSE(pages.First(L"term of use Flickr.htm")->Visible());
    EXPECT_FALSE(pages.Find(L"user.htm")[0]->Visible());
    EXPECT_TRUE(Shown(dialog, IDC_FLICKR_SEARCH_TEXT));
    EXPECT_FALSE(Shown(dialog, IDC_FLICKR_NEXT));
    // Entering step 3 loads region list "0" and asks search.htm for license info once. A non-zero
    // m_nTimer means the network watch runs.
    EXPECT_EQ(CallsTo(L"National.htm", L"GetNationTagList").back().arguments, std::vector<CString>{L"0"});
    EXPECT_EQ(CallsTo(L"search.htm", L"GetLicenseInfo").size(), 1u);
    EXPECT_NE(dialog.m_nTimer, 0u);

    // Back stops the network watch; Next starts it again and repeats the page calls.
    Click(dialog, IDC_FLICKR_BACK);
    EXPECT_EQ(dialog.m_nStep, 2);
    EXPECT_EQ(dialog.m_nTimer, 0u);
    EXPECT_FALSE(pages.First(L"search.htm")->Visible());
    Click(dialog, IDC_FLICKR_NEXT);
    EXPECT_EQ(dialog.m_nStep, 3);
    EXPECT_NE(dialog.m_nTimer, 0u);
    EXPECT_EQ(CallsTo(L"search.htm", L"GetLicenseInfo").size(), 2u);
    EXPECT_TRUE(pages.First(L"search.htm")->Visible());
  });
  // Run returns the dialog's result: closing without a download gives 0 and leaves no files.
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(downloaded.empty());
}

TEST_F(FlickrDialogTest, AccountModeWaitsForTheSignInAndThenSetsUpEveryPage) {
  // Queues IDOK as the answer to the one message box this test expects. It is queued before Run
  // because the box appears during the first Next.
  presenter.ExpectMessageBox(IDOK);
  Run([&](FlickrDlg& dialog) {
    // Without a sign-in, Next stays on step 1 and shows the sign-in-first text.
    Click(dialog, IDC_FLICKR_NEXT);
    EXPECT_EQ(dialog.m_nStep, 1);
    ASSERT_EQ(presenter.Seen().size(), 1u);
    EXPECT_EQ(presenter.Seen()[0].text, LoadResString(IDS_FLICKR_SIGN_IN_FIRST));

    ToBrowsingWithAccount(dialog);
    // After the sign-in, user.htm receives the not-in-set text, setIsLogin "TRUE" and one photo
    // set request. contracts.htm receives one contact list request.
    EXPECT_EQ(CallsTo(L"user.htm", L"SetNotInSetText")[0].arguments,
              std::vector<CString>{LoadResString(IDS_FLICKR_NOT_IN_SET)});
    EXPECT_EQ(CallsTo(L"user.htm", L"setIsLogin")[0].arguments, std::vector<CString>{L"TRUE"});
    EXPECT_EQ(CallsTo(L"contracts.htm", L"GetContactListEx").size(), 1u);
    EXPECT_EQ(CallsTo(L"user.htm", L"GetPhotoSetList").size(), 1u);
    auto* source = dynamic_cast<CGComboBox*>(dialog.GetDlgItem(IDC_FLICKR_SOURCE));
    // Account mode gives three sources: own photos at 0, contacts at 1 and the search at 2.
    EXPECT_EQ(source->GetCount(), 3);
    // The own photos show first; the contacts and the search follow the combo.
    EXPECT_TRUE(pages.First(L"user.htm")->Visible());
    EXPECT_TRUE(Shown(dialog, IDC_FLICKR_UP_OWN));
    Choose(dialog, IDC_FLICKR_SOURCE, 1);
    EXPECT_FALSE(pages.First(L"user.htm")->Visible());
    EXPECT_TRUE(pages.First(L"contracts.htm")->Visible());
    EXPECT_TRUE(Shown(dialog, IDC_FLICKR_UP_CONTACTS));
    EXPECT_FALSE(Shown(dialog, IDC_FLICKR_UP_OWN));
    Choose(dialog, IDC_FLICKR_SOURCE, 2);
    EXPECT_TRUE(pages.First(L"search.htm")->Visible());
    EXPECT_FALSE(pages.First(L"contracts.htm")->Visible());
  });
}

TEST_F(FlickrDialogTest, SelectionCountsArePerSourceAndPageButtonsFollowThePages) {
  Run([&](FlickrDlg& dialog) {
    ToBrowsingWithAccount(dialog);
    host_sdk::ScriptedPage* own = pages.First(L"user.htm");
    // Pages report their selection as "UpdateCurSelectCount:n". The dialog keeps one count per
    // source, and m_nSelectedTotal is their sum.
    own->Send(L"UpdateCurSelectCount:3");
    EXPECT_EQ(dialog.m_nSelectedTotal, 3);
    Choose(dialog, IDC_FLICKR_SOURCE, 2);
    host_sdk::ScriptedPage* search = pages.First(L"search.htm");
    EXPECT_FALSE(Enabled(dialog, IDC_FLICKR_DOWNLOAD) && dialog.m_nSelectedTotal == 0);
    search->Send(L"UpdateCurSelectCount:2");
    // The own photos' 3 plus the search's 2 gives 5, and the selected-count text is formatted with
    // that total.
    EXPECT_EQ(dialog.m_nSelectedTotal, 5);
    EXPECT_TRUE(Enabled(dialog, IDC_FLICKR_DOWNLOAD));
    EXPECT_EQ(TextOf(dialog, IDC_FLICKR_SELECTED), FormatResString(IDS_DOWNLOAD_SELECTED_COUNT, 5));
    search->Send(L"UpdateCurSelectCount:0");
    // A count is stored for the source shown, not for the page that sent it. The search is already
    // at 0, and this 0 from user.htm overwrites the search's count again. The own photos keep 3,
    // so the total is 3.
    own->Send(L"UpdateCurSelectCount:0");  // the search is shown: it counts for the search
    EXPECT_EQ(dialog.m_nSelectedTotal, 3);

    // Each row gives a label, the texts for the total and the current page, and the two expected
    // button states. The rows cover one page, a middle page, the last page, page 0 and an empty
    // box.
    ExpectPageButtonsFollow(dialog, *search,
                            {IDC_FLICKR_PAGE_TOTAL, IDC_FLICKR_PAGE, IDC_FLICKR_NEXT_PAGE, IDC_FLICKR_PREV_PAGE},
                            {
                                {"one page", L"1", L"1", false, false},
                                {"middle page", L"5", L"3", true, true},
                                {"last page", L"5", L"5", true, false},
                                {"page box 0", L"5", L"0", false, true},
                                {"empty page box", L"5", L"", false, true},
                            });

    // The page box takes three digits; Enter goes there on the visible page.
    Type(dialog, IDC_FLICKR_PAGE, L"1234");
    EXPECT_EQ(TextOf(dialog, IDC_FLICKR_PAGE), L"123");
    Type(dialog, IDC_FLICKR_PAGE, L"12");
    PressEnter(dialog, IDC_FLICKR_PAGE);
    // ASSERT comes first so that indexing [0] below never reads an empty list.
    ASSERT_EQ(search->CallsOf(L"GoToPage").size(), 1u);
    EXPECT_EQ(search->CallsOf(L"GoToPage")[0].arguments, std::vector<CString>{L"12"});
    // Next page goes only to the search page that is shown, never to user.htm.
    Click(dialog, IDC_FLICKR_NEXT_PAGE);
    EXPECT_EQ(search->CallsOf(L"OnButtonNext").size(), 1u);
    EXPECT_TRUE(own->CallsOf(L"OnButtonNext").empty());
    // The page must first enable select-all. The button then toggles: the first click selects
    // every photo and the second clears them.
    search->Send(L"EnableSelectAllButton:1");
    Click(dialog, IDC_FLICKR_SELECT_ALL);
    EXPECT_EQ(search->CallsOf(L"SelectedAllPhoto").size(), 1u);
    Click(dialog, IDC_FLICKR_SELECT_ALL);
    EXPECT_EQ(search->CallsOf(L"UnSelectedAllPhoto").size(), 1u);
  });
}

TEST_F(FlickrDialogTest, TabsRegionsAndTagSearchesDriveTheirPages) {
  Run([&](FlickrDlg& dialog) {
    ToSearchWithoutAccount(dialog);
    host_sdk::ScriptedPage* regions = pages.First(L"National.htm");
    Click(dialog, IDC_FLICKR_TAB_REGIONS);
    EXPECT_TRUE(regions->Visible());
    EXPECT_FALSE(pages.First(L"search.htm")->Visible());
    EXPECT_FALSE(Shown(dialog, IDC_FLICKR_NEXT_PAGE));
    // These pairs map each region button id to its list argument. The last two are crossed, 11245
    // asking for list 5 and 11246 for list 4, so the argument is not simply the id minus 11241.
    const std::pair<UINT, const wchar_t*> buttons[] = {{11241, L"0"}, {11242, L"1"}, {11243, L"2"},
                                                       {11244, L"3"}, {11245, L"5"}, {11246, L"4"}};
    for (const auto& [id, list] : buttons) {
      SCOPED_TRACE(id);
      Click(dialog, id);
      EXPECT_EQ(regions->CallsOf(L"GetNationTagList").back().arguments, std::vector<CString>{list});
      // After each click only the clicked region button is checked, so the six act as one group.
      for (UINT other = IDC_FLICKR_REGION_FIRST; other <= IDC_FLICKR_REGION_LAST; ++other)
        EXPECT_EQ(dynamic_cast<CGButton*>(dialog.GetDlgItem(other))->GetCheck(), other == id ? 1 : 0);
    }

    Click(dialog, IDC_FLICKR_TAB_TAGS);
    host_sdk::ScriptedPage* tags = pages.First(L"popular.htm");
    EXPECT_TRUE(tags->Visible());
    EXPECT_FALSE(regions->Visible());
    // Opening the tags tab asks for list 0, and the week button asks for list 1.
    EXPECT_EQ(tags->CallsOf(L"GetHotTagList").back().arguments, std::vector<CString>{L"0"});
    Click(dialog, IDC_FLICKR_TAGS_WEEK);
    EXPECT_EQ(tags->CallsOf(L"GetHotTagList").back().arguments, std::vector<CString>{L"1"});

    // A tag chosen on the tag page searches for it, decoded, on the search tab.
    tags->Send(L"SearchTag:sea%20gull%C3%A9");
    // The SearchTag command hides the tag page, shows and checks the search tab, and fills the
    // search box. It then calls Search with the decoded text and "1".
    host_sdk::ScriptedPage* search = pages.First(L"search.htm");
    EXPECT_FALSE(tags->Visible());
    EXPECT_TRUE(search->Visible());
    ASSERT_FALSE(search->CallsOf(L"Search").empty());
    EXPECT_EQ(search->CallsOf(L"Search").back().arguments, (std::vector<CString>{L"sea gull\u00e9", L"1"}));
    EXPECT_EQ(TextOf(dialog, IDC_FLICKR_SEARCH_TEXT), L"sea gull\u00e9");
    EXPECT_EQ(dynamic_cast<CGButton*>(dialog.GetDlgItem(IDC_FLICKR_TAB_SEARCH))->GetCheck(), 1);
  });
}

TEST_F(FlickrDialogTest, SearchesWaitForTheNetworkAndTheWatchAsksToRetry) {
  Run([&](FlickrDlg& dialog) {
    ToSearchWithoutAccount(dialog);
    host_sdk::ScriptedPage* search = pages.First(L"search.htm");
    Click(dialog, IDC_FLICKR_SEARCH);
    // An empty box makes the search button do nothing. Enter in the filled box searches once.
    EXPECT_TRUE(search->CallsOf(L"Search").empty());  // nothing typed
    Type(dialog, IDC_FLICKR_SEARCH_TEXT, L"lamps");
    PressEnter(dialog, IDC_FLICKR_SEARCH_TEXT);
    ASSERT_EQ(search->CallsOf(L"Search").size(), 1u);
    // Choosing sort 2 calls SetSortMethod and runs the search again, which is the second Search
    // call.
    Choose(dialog, IDC_FLICKR_SORT, 2);
    EXPECT_EQ(search->CallsOf(L"SetSortMethod").back().arguments, std::vector<CString>{L"2"});
    EXPECT_EQ(search->CallsOf(L"Search").size(), 2u);

    // With networkUp false, the search button makes no page call, and Search stays at two calls.
    networkUp = false;
    Click(dialog, IDC_FLICKR_SEARCH);
    EXPECT_EQ(search->CallsOf(L"Search").size(), 2u);
    // The watch notices on its next tick and asks; Cancel stops it.
    presenter.ExpectMessageBox(IDCANCEL);
    // Advancing the fake clock by one timer period gives one tick. Pending 0 shows the queued
    // Cancel answer was used, and a zero m_nTimer shows that Cancel stopped the watch.
    host.Advance(kFlickrNetworkTimerMs);
    EXPECT_EQ(presenter.Pending(), 0u);
    EXPECT_EQ(dialog.m_nTimer, 0u);
  });
}

TEST_F(FlickrDialogTest, SignRequestsAreAnsweredOnTheViewThatAsked) {
  Run([&](FlickrDlg& dialog) {
    (void)dialog;
    const auto users = pages.Find(L"user.htm");
    // user.htm is loaded twice. The reply must go to the copy that sent Sign, at index 1, and not
    // to the first copy.
    ASSERT_EQ(users.size(), 2u);
    // The payload is split at '@', and the expected setSign text is fixed for this input.
    users[1]->Send(L"Sign:Jefe@what do ya want for nothing?");
    EXPECT_TRUE(users[0]->CallsOf(L"setSign").empty());
    ASSERT_EQ(users[1]->CallsOf(L"setSign").size(), 1u);
    EXPECT_EQ(users[1]->CallsOf(L"setSign")[0].arguments, std::vector<CString>{L"7/zfauXrL6LSdBbV8YTfnCWafHk="});
    // A payload without '@' gets no reply, so setSign stays at one call.
    users[1]->Send(L"Sign:no separator");
    EXPECT_EQ(users[1]->CallsOf(L"setSign").size(), 1u);
  });
}

}  // namespace
}  // namespace photo_test
