/*
 * Tests how CFlickrHtmlCtrl turns "Name:payload" commands from its own scripted page into messages
 * to the parent dialog, which navigations it lets through or hands to the desktop launcher, and
 * how it sits and reacts inside its parent. The fixture creates the parent window, sets the page
 * folder, creates the view in a rectangle, loads search.htm, keeps that scripted page and clears
 * the parent's log. Each test then drives the page and reads back parent.received and
 * launcher.launched. The last test checks the network retry prompt loop.
 */
#include "online/photo_services/flickr_html_ctrl.h"

#include <gtest/gtest.h>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "online/photo_services/tests/photo_test_support.h"

namespace photo_test {
namespace {

class FlickrHtmlCtrlTest : public PhotoHostTest {
 protected:
  // The page folder is set before the view is created and navigated, so search.htm is loaded as
  // one of the view's own pages. The log is cleared last because loading already reports status
  // and document-done messages to the parent.
  FlickrHtmlCtrlTest() {
    parent.Create(nullptr, L"dialog", WS_VISIBLE, CRect(100, 100, 700, 600), nullptr, 0);
    view = std::make_unique<CFlickrHtmlCtrl>(0);
    view->SetPageFolder(PageFolder());
    CreateHtmlViewInRect(view.get(), CRect(10, 20, 310, 220), &parent, TRUE);
    view->Navigate(PageFolder() + L"search.htm");
    // Null when no scripted page loaded search.htm; the tests that use page assert it first.
    page = pages.First(L"search.htm");
    parent.received.clear();
  }

  RecordingParent parent;
  std::unique_ptr<CFlickrHtmlCtrl> view;
  host_sdk::ScriptedPage* page = nullptr;
};

// A payload of nullopt means the message carries no text. senderAsLParam means lParam must hold
// the view's pointer rather than 0.
struct CommandCase {
  const wchar_t* command;
  UINT message;
  std::optional<CString> payload;
  bool senderAsLParam;
};

TEST_F(FlickrHtmlCtrlTest, EveryCommandBecomesItsMessageWithItsPayload) {
  ASSERT_NE(page, nullptr);
  // Prefixes match in any case ("add" and "ADD"), but Login succeeds only on "success", so
  // "SUCCESSFUL" maps to the failure message; LogOut likewise fails on anything but "Success".
  // Sign is the only command whose lParam is the view, and download drops its text.
  const CommandCase cases[] = {
      {L"Sign:k@m", WM_HTMLCMD_SIGN, CString(L"k@m"), true},
      {L"Oauth1:oauth_callback_confirmed=true", WM_HTMLCMD_OAUTH1, CString(L"oauth_callback_confirmed=true"), false},
      {L"Oauth3:oauth_token=t", WM_HTMLCMD_OAUTH3, CString(L"oauth_token=t"), false},
      {L"add:123", WM_HTMLCMD_ADD, CString(L"123"), false},
      {L"ADD:123", WM_HTMLCMD_ADD, CString(L"123"), false},
      {L"Frob:f", WM_HTMLCMD_FROB, CString(L"f"), false},
      {L"Token:t", WM_HTMLCMD_TOKEN, CString(L"t"), false},
      {L"Login:success", WM_HTMLCMD_LOGIN_SUCCESS, std::nullopt, false},
      {L"Login:SUCCESSFUL", WM_HTMLCMD_LOGIN_FAILED, std::nullopt, false},
      {L"LogOut:Success", WM_HTMLCMD_LOGOUT_SUCCESS, std::nullopt, false},
      {L"LogOut:no", WM_HTMLCMD_LOGOUT_FAILED, std::nullopt, false},
      {L"download:anything", WM_HTMLCMD_DOWNLOAD, std::nullopt, false},
      {L"UpdateTotalPageInfo:12", WM_HTMLCMD_UPDATE_TOTAL_PAGE_INFO, CString(L"12"), false},
      {L"UpdateCurPageInfo:3", WM_HTMLCMD_UPDATE_CUR_PAGE_INFO, CString(L"3"), false},
      {L"GoSearch:cats", WM_HTMLCMD_GO_SEARCH, CString(L"cats"), false},
      // Escapes arrive as the page sent them; the handlers decode.
      {L"GetTitle:a%20b%C3%A9", WM_HTMLCMD_GET_TITLE, CString(L"a%20b%C3%A9"), false},
      {L"GetPhotoURL:https://x/1.jpg", WM_HTMLCMD_GET_PHOTO_URL, CString(L"https://x/1.jpg"), false},
      {L"GetPhotoUser:bob", WM_HTMLCMD_GET_PHOTO_USER, CString(L"bob"), false},
      {L"SearchTag:sea", WM_HTMLCMD_SEARCH_TAG, CString(L"sea"), false},
      {L"UpdateCurSelectCount:2", WM_HTMLCMD_UPDATE_CUR_SELECT_COUNT, CString(L"2"), false},
      {L"EnableUpLevelButton:1", WM_HTMLCMD_ENABLE_UP_LEVEL_BUTTON, CString(L"1"), false},
      {L"EnableSelectAllButton:0", WM_HTMLCMD_ENABLE_SELECT_ALL_BUTTON, CString(L"0"), false},
      {L"trace:hello", WM_HTMLCMD_TRACE, CString(L"hello"), false},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.command));
    // Each command must produce exactly one message, so the log is emptied before every send.
    parent.received.clear();
    page->Send(c.command);
    ASSERT_EQ(parent.received.size(), 1u);
    EXPECT_EQ(parent.received[0].message, c.message);
    EXPECT_EQ(parent.received[0].payload, c.payload);
    EXPECT_EQ(parent.received[0].lParam, c.senderAsLParam ? reinterpret_cast<LPARAM>(view.get()) : 0);
  }
}

TEST_F(FlickrHtmlCtrlTest, NavigationsThatAreNoCommandProceedOrLeaveForTheBrowser) {
  struct NavCase {
    const char* name;
    CString address;
    bool proceeds;
    bool opened;
  };
  const NavCase cases[] = {
      {"own page", host_sdk::FileAddressOf(PageFolder() + L"popular.htm"), true, false},
      {"prefix without colon", L"add123", false, false},
      {"web link", L"https://example.org/about", false, true},
      {"file outside the pages", host_sdk::FileAddressOf(L"/etc/passwd"), false, false},
      {"climbing out of the pages", host_sdk::FileAddressOf(PageFolder() + L"../../secret.htm"), false, false},
      {"other scheme", L"javascript:alert(1)", false, false},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Reloading search.htm before each case makes the page the view's own again, whatever the
    // previous case did.
    view->Navigate(PageFolder() + L"search.htm");
    launcher.launched.clear();
    parent.received.clear();
    // Go returns whether the navigation proceeds. Only a file address inside the page folder
    // proceeds. An https link is stopped in the view but handed to the launcher, whose last
    // argument is the address. Addresses that leave the folder, other schemes and text without a
    // colon are stopped and produce nothing.
    EXPECT_EQ(page->Go(c.address), c.proceeds);
    EXPECT_TRUE(parent.received.empty());
    ASSERT_EQ(launcher.launched.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(launcher.launched[0].back(), WideToUtf8(c.address.View()));
    }
  }
  // A command as a navigation of our own page is taken, and never shown.
  view->Navigate(PageFolder() + L"search.htm");
  parent.received.clear();
  // The command navigation is cancelled (false) yet still yields one message with payload "9".
  EXPECT_FALSE(page->Go(L"add:9"));
  ASSERT_EQ(parent.received.size(), 1u);
  EXPECT_EQ(parent.received[0].payload, CString(L"9"));
}

TEST_F(FlickrHtmlCtrlTest, PagesThatAreNotOursCannotSendCommands) {
  // A page reached some other way (a redirect the view did not stop) has no say.
  host_sdk::ScriptedPage stranger(nullptr, view.get());
  stranger.SetSink(view.get());
  stranger.Go(L"https://evil.example/");
  stranger.Send(L"add:1");
  stranger.Send(L"Sign:k@m");
  EXPECT_TRUE(parent.received.empty());
}

TEST_F(FlickrHtmlCtrlTest, NewWindowsOpenInTheDesktopBrowserOnlyWhenThereIsOne) {
  page->OpenWindow(L"https://example.org/terms");
  ASSERT_EQ(launcher.launched.size(), 1u);
  EXPECT_EQ(launcher.launched[0].back(), "https://example.org/terms");
  // A file: address is not opened, so the count stays 1. With hasOpener false, even an https
  // address is not opened.
  page->OpenWindow(L"file:///etc/passwd");
  EXPECT_EQ(launcher.launched.size(), 1u);
  launcher.hasOpener = false;
  page->OpenWindow(L"https://example.org/other");
  EXPECT_EQ(launcher.launched.size(), 1u);
}

TEST_F(FlickrHtmlCtrlTest, ViewSitsInItsRectangleWithoutFrameAndSwallowsRightClicks) {
  EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(kHtmlViewId));
  EXPECT_EQ(view->GetParent(), &parent);
  EXPECT_EQ(view->GetStyle() & WS_VISIBLE, 0u);
  EXPECT_EQ(view->GetStyle() & WS_CAPTION, 0u);
  EXPECT_FALSE(page->Visible());
  view->ShowWindow(SW_SHOW);
  EXPECT_TRUE(page->Visible());
  // The page's rectangle is the view's rectangle offset by the parent's origin: 100+10=110,
  // 100+20=120, 100+310=410, 100+220=320.
  EXPECT_EQ(page->Rect(), CRect(110, 120, 410, 320));
  // A right-button press is eaten without activating the view, while a left-button press activates
  // it normally.
  EXPECT_EQ(view->SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(1, WM_RBUTTONDOWN)), MA_NOACTIVATEANDEAT);
  EXPECT_EQ(view->SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(1, WM_LBUTTONDOWN)), MA_ACTIVATE);
  // Status text and a finished load go to the dialog.
  page->SetStatus(L"Loading");
  view->Navigate(PageFolder() + L"search.htm");
  // Status text comes first and document-done second, and only document-done carries the view as
  // lParam.
  ASSERT_EQ(parent.received.size(), 2u);
  EXPECT_EQ(parent.received[0].message, WM_HTMLCMD_STATUS_TEXT);
  EXPECT_EQ(parent.received[0].payload, CString(L"Loading"));
  EXPECT_EQ(parent.received[1].message, WM_HTMLCMD_DOCUMENT_DONE);
  EXPECT_EQ(parent.received[1].lParam, reinterpret_cast<LPARAM>(view.get()));
}

TEST_F(FlickrHtmlCtrlTest, NetworkPromptRepeatsUntilTheNetworkIsBackOrCancelled) {
  networkUp = false;
  presenter.ExpectMessageBox(IDRETRY);
  presenter.ExpectMessageBox(IDCANCEL);
  // With the network down, a retry answer shows the prompt again; the cancel that follows ends the
  // loop with 1.
  EXPECT_EQ(PromptNetworkRetry(), 1);
  ASSERT_EQ(presenter.Seen().size(), 2u);
  EXPECT_EQ(presenter.Seen()[0].text, LoadResString(IDS_NETWORK_LOST_RETRY));
  presenter.Reset();
  presenter.ExpectMessageBox(IDRETRY);
  networkUp = true;
  // With the network back, the loop returns 0 after the queued retry answer.
  EXPECT_EQ(PromptNetworkRetry(), 0);
}

}  // namespace
}  // namespace photo_test
