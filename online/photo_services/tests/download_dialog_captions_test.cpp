// The photo download dialogs' captions drawn on their dark skin read there.

#include <gtest/gtest.h>

#include "online/photo_services/flickr_dlg.h"
#include "online/photo_services/picasa_dlg.h"
#include "online/photo_services/tests/photo_test_support.h"
#include "online/photo_services/tests/picasa_test_support.h"
#include "test_support/display/dialog_checks.h"

namespace photo_test {
namespace {

using test_display::ExpectCaptionsReadOnTheSkin;
using test_display::ExpectShownControlsFitAndKeepApart;

// The same shared caption check is applied to the Picasa dialog further down.
TEST_F(FlickrDialogTest, CaptionsReadOnTheDialogsSkin) {
  Run([](FlickrDlg& dialog) { ExpectCaptionsReadOnTheSkin(dialog); });
}

// The sign-in step's two choices and the terms step's check box come with
// the texts that say what they mean.
TEST_F(FlickrDialogTest, SignInAndTermsStepsSayWhatTheirControlsMean) {
  Run([](FlickrDlg& dialog) {
    // The bare numbers are control ids that have no named constant here. They are checked
    // alongside the named terms and agree controls. Each id must name an existing child window
    // whose text is not empty.
    const UINT texts[] = {10962, 10963, 10964, 10965, 10966, 10967, 10968,
                          IDC_FLICKR_TERMS_TITLE, IDC_FLICKR_TERMS_TEXT, IDC_FLICKR_AGREE};
    for (UINT id : texts) {
      CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
      // ASSERT ends the lambda at the first missing control, so the pointer is never used when it
      // is null. The id is streamed into the failure message to show which control it was.
      ASSERT_NE(control, nullptr) << id;
      CString text;
      control->GetWindowTextW(text);
      EXPECT_FALSE(text.IsEmpty()) << id;
    }
  });
}

// The browse step's tabs, search and paging buttons carry no picture of
// their own, so without a text they show as blank boxes.
TEST_F(FlickrDialogTest, BrowseStepButtonsSayWhatTheyDo) {
  Run([](FlickrDlg& dialog) {
    // Nine ids: the three tabs, the search button, both page buttons, select-all and the two up
    // buttons.
    const UINT buttons[] = {IDC_FLICKR_TAB_TAGS,  IDC_FLICKR_TAB_REGIONS, IDC_FLICKR_TAB_SEARCH,
                            IDC_FLICKR_SEARCH,    IDC_FLICKR_PREV_PAGE,   IDC_FLICKR_NEXT_PAGE,
                            IDC_FLICKR_SELECT_ALL, IDC_FLICKR_UP_OWN,     IDC_FLICKR_UP_CONTACTS};
    for (UINT id : buttons) {
      CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
      ASSERT_NE(control, nullptr) << id;
      CString text;
      control->GetWindowTextW(text);
      EXPECT_FALSE(text.IsEmpty()) << id;
    }
    // The three tabs must be told apart.
    CString tags, regions, search;
    dialog.GetDlgItem(static_cast<int>(IDC_FLICKR_TAB_TAGS))->GetWindowTextW(tags);
    dialog.GetDlgItem(static_cast<int>(IDC_FLICKR_TAB_REGIONS))->GetWindowTextW(regions);
    dialog.GetDlgItem(static_cast<int>(IDC_FLICKR_TAB_SEARCH))->GetWindowTextW(search);
    EXPECT_NE(tags, regions);
    EXPECT_NE(regions, search);
    EXPECT_NE(tags, search);
  });
}

TEST_F(PicasaDialogTest, SignInAndTermsStepsSayWhatTheirControlsMean) {
  Run([](PicasaDlg& dialog) {
    // Fifteen ids, mixing bare numbers with the remember and agree constants. The rule is the
    // same: each must be present and captioned.
    const UINT texts[] = {16069, 16073, 16074, 16085, 16076, 16077, IDC_PICASA_REMEMBER, 16079, 16086,
                          16088, 16089, 16070, 16071, 16072, IDC_PICASA_AGREE};
    for (UINT id : texts) {
      CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
      ASSERT_NE(control, nullptr) << id;
      CString text;
      control->GetWindowTextW(text);
      EXPECT_FALSE(text.IsEmpty()) << id;
    }
  });
}

TEST_F(PicasaDialogTest, CaptionsReadOnTheDialogsSkin) {
  Run([](PicasaDlg& dialog) { ExpectCaptionsReadOnTheSkin(dialog); });
}

TEST_F(FlickrDialogTest, EveryStepShowsCaptionedControlsThatKeepApart) {
  // The lambda captures this because Click belongs to the fixture. The checks run in wizard order,
  // each one after the clicks that lead to its step.
  Run([this](FlickrDlg& dialog) {
    // Each call gets a label for its failure messages and the ids expected on that step.
    ExpectShownControlsFitAndKeepApart(
        dialog, "sign-in step", {IDC_FLICKR_LOGIN, IDC_FLICKR_HOME, IDC_FLICKR_NEXT, IDC_FLICKR_CLOSE});
    // Going on without an account and pressing Next leads to the terms step. Agree and then Next
    // lead on to the search.
    Click(dialog, IDC_FLICKR_WITHOUT_ACCOUNT);
    Click(dialog, IDC_FLICKR_NEXT);
    ExpectShownControlsFitAndKeepApart(
        dialog, "terms step", {IDC_FLICKR_AGREE, IDC_FLICKR_BACK, IDC_FLICKR_NEXT, IDC_FLICKR_CLOSE});
    Click(dialog, IDC_FLICKR_AGREE);
    Click(dialog, IDC_FLICKR_NEXT);
    ExpectShownControlsFitAndKeepApart(
        dialog, "search",
        {IDC_FLICKR_TAB_TAGS, IDC_FLICKR_TAB_REGIONS, IDC_FLICKR_TAB_SEARCH, IDC_FLICKR_SEARCH,
         IDC_FLICKR_PREV_PAGE, IDC_FLICKR_NEXT_PAGE, IDC_FLICKR_SELECT_ALL, IDC_FLICKR_BACK,
         IDC_FLICKR_DOWNLOAD, IDC_FLICKR_CLOSE});
    // The popular tags list leaves out the search, page and select-all buttons that the search tab
    // shows.
    Click(dialog, IDC_FLICKR_TAB_TAGS);
    ExpectShownControlsFitAndKeepApart(dialog, "popular tags",
                                       {IDC_FLICKR_TAB_TAGS, IDC_FLICKR_TAB_REGIONS, IDC_FLICKR_TAB_SEARCH,
                                        IDC_FLICKR_BACK, IDC_FLICKR_DOWNLOAD, IDC_FLICKR_CLOSE});
    Click(dialog, IDC_FLICKR_TAB_REGIONS);
    // The region buttons are listed as FIRST to FIRST + 4 and then LAST. That makes six buttons in
    // all when LAST is FIRST + 5.
    ExpectShownControlsFitAndKeepApart(
        dialog, "regions",
        {IDC_FLICKR_TAB_TAGS, IDC_FLICKR_TAB_REGIONS, IDC_FLICKR_TAB_SEARCH, IDC_FLICKR_REGION_FIRST,
         IDC_FLICKR_REGION_FIRST + 1, IDC_FLICKR_REGION_FIRST + 2, IDC_FLICKR_REGION_FIRST + 3,
         IDC_FLICKR_REGION_FIRST + 4, IDC_FLICKR_REGION_LAST, IDC_FLICKR_BACK, IDC_FLICKR_DOWNLOAD,
         IDC_FLICKR_CLOSE});
  });
}

TEST_F(PicasaDialogTest, EveryStepShowsCaptionedControlsThatKeepApart) {
  Run([this](PicasaDlg& dialog) {
    ExpectShownControlsFitAndKeepApart(
        dialog, "sign-in step", {IDC_PICASA_REMEMBER, IDC_PICASA_HOME, IDC_PICASA_NEXT, IDC_PICASA_CANCEL});
    // No separate terms-step check is made for this dialog; the test support helper goes straight
    // on to the search.
    ToSearchWithoutAccount(dialog);
    ExpectShownControlsFitAndKeepApart(dialog, "search",
                                       {IDC_PICASA_TAB_NATIONAL, IDC_PICASA_TAB_SEARCH, IDC_PICASA_SEARCH,
                                        IDC_PICASA_PREV_PAGE, IDC_PICASA_NEXT_PAGE, IDC_PICASA_SELECT_ALL,
                                        IDC_PICASA_BACK, IDC_PICASA_DOWNLOAD, IDC_PICASA_CANCEL});
  });
}

}  // namespace
}  // namespace photo_test
