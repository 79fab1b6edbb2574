/*
 * Tests the page view layer: file addresses and whether they stay inside a folder, the login
 * browser's navigation reports and new-window routing, ScriptedPages dispatch by file and
 * function, and view placement as windows are hidden, moved and disabled. Tests that make windows
 * run inside a MessageLoop. ScriptedPages is made before the views it should script, and any view
 * made without it stays blank. The launcher installed with SetLauncher is removed before the test
 * ends.
 */
#include "host_sdk/web/page_view.h"

#include <gtest/gtest.h>

#include <functional>

#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/opener.h"
#include "host_sdk/web/page_view_wnd.h"
#include "host_sdk/web/scripted_page.h"

namespace {

TEST(PageViewTest, FileAddressesRoundTripAndStayInsideTheirFolder) {
  // Each pair is a local path and its file address. Spaces, non-ASCII letters and '#' are
  // percent-escaped, and LocalPathOf must undo exactly that.
  const std::pair<const wchar_t*, const wchar_t*> addresses[] = {
      {L"/opt/app/system/pages/a b.htm", L"file:///opt/app/system/pages/a%20b.htm"},
      {L"/p/caf\u00e9#1.htm", L"file:///p/caf%C3%A9%231.htm"},
      {L"/term of use.htm", L"file:///term%20of%20use.htm"},
  };
  for (const auto& [path, address] : addresses) {
    EXPECT_EQ(host_sdk::FileAddressOf(path), address);
    EXPECT_EQ(host_sdk::LocalPathOf(address), path);
  }
  struct InsideCase {
    const char* name;
    const wchar_t* address;
    bool inside;
  };
  // These cases fall outside "/app/pages/": parent steps (escaped or not), a folder that only
  // shares the prefix, the folder itself, a host part, another scheme, and an escaped nul. A query
  // or fragment does not change the result.
  const InsideCase cases[] = {
      {"a page", L"file:///app/pages/user.htm", true},
      {"a page with a query", L"file:///app/pages/user.htm?x=1#top", true},
      {"a sub-folder", L"file:///app/pages/sub/x.htm", true},
      {"climbing out", L"file:///app/pages/../secret.htm", false},
      {"escaped climbing", L"file:///app/pages/%2E%2E/secret.htm", false},
      {"a sibling folder", L"file:///app/pages2/x.htm", false},
      {"the folder itself", L"file:///app/pages/", false},
      {"a remote file", L"file://server/app/pages/x.htm", false},
      {"a web page", L"https://app/pages/x.htm", false},
      {"a nul byte", L"file:///app/pages/x%00.htm", false},
  };
  for (const InsideCase& c : cases) {
    EXPECT_EQ(host_sdk::IsFileAddressInside(c.address, L"/app/pages/"), c.inside) << c.name;
  }
}

class RecordingLauncher : public ILauncher {
 public:
  // The last argument of each launch is taken as the opened address.
  bool Launch(const std::vector<std::string>& argv) override {
    opened.push_back(argv.back());
    return true;
  }
  // Reports a desktop opener so that an opening is attempted at all.
  bool HasDesktopOpener() override { return true; }
  std::vector<std::string> opened;
};

class NavigationParent : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LOGIN_BROWSER_NAVIGATE) {
      // The string is only valid during the send, so it is copied into a CString at once.
      visited.push_back(reinterpret_cast<const wchar_t*>(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<CString> visited;
};

TEST(PageViewTest, LoginBrowserReportsEveryAddressAndSendsNewWindowsToTheDesktop) {
  host_sdk::MessageLoop loop;
  host_sdk::ScriptedPages pages;
  RecordingLauncher launcher;
  SetLauncher(&launcher);
  NavigationParent parent;
  parent.Create(nullptr, L"dialog", WS_VISIBLE, CRect(50, 40, 1074, 808), nullptr, 0);
  {
    CGHtmlCtrl browser;
    ASSERT_TRUE(browser.CreateFromRect(CRect(0, 0, 1039, 753), &parent, 1));
    ASSERT_EQ(pages.Pages().size(), 1u);
    host_sdk::ScriptedPage* page = pages.Pages()[0];
    EXPECT_TRUE(page->Visible());
    // The child rect (0,0,1039,753) shifted by the parent's origin (50,40) gives the screen rect
    // (50,40,1089,793).
    EXPECT_EQ(page->Rect(), CRect(50, 40, 1089, 793));
    // Both the host's Navigate and the page's own Go pass through OnBeforeNavigate, so the parent
    // hears both addresses, in this order.
    browser.Navigate(L"https://site.example/authorize?oauth_token=t");
    EXPECT_TRUE(page->Go(L"https://site.example/callback?oauth_token=t&oauth_verifier=v"));
    EXPECT_EQ(parent.visited, (std::vector<CString>{L"https://site.example/authorize?oauth_token=t",
                                                   L"https://site.example/callback?oauth_token=t&oauth_verifier=v"}));
    page->OpenWindow(L"https://site.example/help");
    // Not http or https, so it is never launched; only the first address is recorded.
    page->OpenWindow(L"file:///etc/passwd");
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"https://site.example/help"});
    // Hiding the holder window itself reaches the view without PlaceAll, unlike the parent changes
    // in the placement test.
    browser.ShowWindow(SW_HIDE);
    EXPECT_FALSE(page->Visible());
  }
  // The view went with its window.
  EXPECT_TRUE(pages.Pages().empty());
  // Removed so that no later test reaches this local launcher after it is gone.
  SetLauncher(nullptr);
}

TEST(PageViewTest, ScriptedPagesAnswerByFileAndFunctionAndViewsAreBlankWithoutThem) {
  host_sdk::MessageLoop loop;
  CWnd holder;
  {
    // No ScriptedPages exists yet, so this view answers no function.
    auto blank = host_sdk::CreatePageView(&holder);
    blank->Navigate(L"/x/user.htm");
    EXPECT_FALSE(blank->CallScript(L"anything", {}));
  }
  host_sdk::ScriptedPages pages;
  std::vector<CString> heard;
  pages.On(L"user.htm", L"Ping", [&](host_sdk::ScriptedPage&, const auto& args) { heard.push_back(args[0]); });
  pages.On(L"", L"Shared", [&](host_sdk::ScriptedPage& p, const auto&) { heard.push_back(p.FileName()); });
  auto user = host_sdk::CreatePageView(&holder);
  auto search = host_sdk::CreatePageView(&holder);
  user->Navigate(L"/x/user.htm");
  search->Navigate(L"/x/search.htm");
  EXPECT_TRUE(user->CallScript(L"Ping", {L"1"}));
  // search.htm has no Ping handler, so the call returns false, but it is still recorded.
  EXPECT_FALSE(search->CallScript(L"Ping", {L"2"}));
  EXPECT_TRUE(search->CallScript(L"Shared", {}));
  EXPECT_EQ(heard, (std::vector<CString>{L"1", L"search.htm"}));
  // Both Ping and Shared were recorded, whether or not they were answered.
  EXPECT_EQ(pages.First(L"search.htm")->Calls().size(), 2u);
  EXPECT_EQ(pages.Find(L"user.htm").size(), 1u);
}

// A view lies over the host's drawing: placed with all the others, it shows
// only while its window and every parent are visible and its top-level
// window takes input (a modal dialog disables it), and it follows a parent
// that moves.
TEST(PageViewTest, PlacedViewsFollowTheirParentsAndModalDialogs) {
  host_sdk::MessageLoop loop;
  host_sdk::ScriptedPages pages;
  CWnd top;
  ASSERT_TRUE(top.Create(nullptr, L"main", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
  CWnd room;
  ASSERT_TRUE(room.Create(nullptr, L"room", WS_CHILD | WS_VISIBLE, CRect(50, 40, 650, 540), &top, 1));
  CGHtmlCtrl browser;
  ASSERT_TRUE(browser.CreateFromRect(CRect(10, 10, 210, 110), &room));
  ASSERT_EQ(pages.Pages().size(), 1u);
  host_sdk::ScriptedPage* page = pages.Pages()[0];
  struct Step {
    const char* name;
    std::function<void()> act;
    bool visible;
    CRect rect;
  };
  // The room sits at (50,40) inside top, so the browser's (10,10,210,110) appears at
  // (60,50,260,150). Moving the room to x=100 gives (110,50,310,150). A hidden view keeps its last
  // rectangle.
  const Step steps[] = {
      {"shown", [] {}, true, CRect(60, 50, 260, 150)},
      {"the room hidden", [&] { room.ShowWindow(SW_HIDE); }, false, CRect(60, 50, 260, 150)},
      {"the room shown again", [&] { room.ShowWindow(SW_SHOW); }, true, CRect(60, 50, 260, 150)},
      {"the room moved", [&] { room.MoveWindow(CRect(100, 40, 700, 540)); }, true, CRect(110, 50, 310, 150)},
      {"a modal dialog over the window", [&] { top.EnableWindow(FALSE); }, false, CRect(110, 50, 310, 150)},
      {"the dialog gone", [&] { top.EnableWindow(TRUE); }, true, CRect(110, 50, 310, 150)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // Changes to a parent or to the top-level window reach the view only through PlaceAll.
    CPageViewWnd::PlaceAll();
    EXPECT_EQ(page->Visible(), step.visible);
    EXPECT_EQ(page->Rect(), step.rect);
  }
}

}  // namespace
