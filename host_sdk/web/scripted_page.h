#pragma once
// Scripted pages for tests: a factory of page views whose script functions
// are C++ handlers the test registers per page file. A handler may answer the
// way a page does, by sending commands; they reach the view's sink before the
// script call returns, as with a real view. Every call is recorded.
//
//   host_sdk::ScriptedPages pages;   // installs itself as the view factory
//   pages.On(L"search.htm", L"Search", [](ScriptedPage& p, const auto& args) {
//     p.Send(L"UpdateTotalPageInfo:3");
//   });

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "host_sdk/web/page_view.h"

namespace host_sdk {

class ScriptedPages;

class ScriptedPage : public IPageView {
 public:
  struct Call {
    CString function;
    std::vector<CString> arguments;
  };
  using Handler = std::function<void(ScriptedPage& page, const std::vector<CString>& arguments)>;

  ScriptedPage(ScriptedPages* owner, CWnd* holder);
  ~ScriptedPage() override;

  void SetSink(IPageViewSink* sink) override { sink_ = sink; }
  // Asks the sink first, as a real view does, then shows the address and
  // reports the load finished.
  void Navigate(const CString& pathOrAddress) override;
  CString GetAddress() const override { return address_; }
  bool CallScript(const CString& function, const std::vector<CString>& arguments) override;
  void Place(const CRect& screenRect, bool visible) override;
  void SetFileFolder(const CString& folder) override { fileFolder_ = folder; }
  void LimitConnections(const std::vector<CString>& addresses) override { connectionLimit_ = addresses; }

  // What the host set: the folder of the page's local files, and the
  // addresses the page may connect to (none set: no limit), now and as the
  // page was loaded.
  const CString& FileFolder() const { return fileFolder_; }
  const std::optional<std::vector<CString>>& ConnectionLimit() const { return connectionLimit_; }
  const std::optional<std::vector<CString>>& ConnectionLimitAtLoad() const { return limitAtLoad_; }

  // What the page does on its own.
  void Send(const CString& command);
  // The page's main frame goes to an address (a link); false when the sink cancelled it.
  bool Go(const CString& address);
  void OpenWindow(const CString& address);
  void SetStatus(const CString& text);

  // A handler for one function of this page (replaces an earlier one).
  void On(const CString& function, Handler handler);
  const std::vector<Call>& Calls() const { return calls_; }
  // The calls of one function, in order.
  std::vector<Call> CallsOf(const CString& function) const;
  void ClearCalls() { calls_.clear(); }
  // The page file name: the last segment of the address.
  CString FileName() const;
  CWnd* Holder() const { return holder_; }
  bool Visible() const { return visible_; }
  CRect Rect() const { return rect_; }

 private:
  friend class ScriptedPages;
  ScriptedPages* owner_;
  CWnd* holder_;
  IPageViewSink* sink_ = nullptr;
  CString address_;
  std::map<CString, Handler> handlers_;
  std::vector<Call> calls_;
  CRect rect_;
  bool visible_ = false;
  CString fileFolder_;
  std::optional<std::vector<CString>> connectionLimit_;
  std::optional<std::vector<CString>> limitAtLoad_;
};

// Installs itself as the process's view factory for its lifetime; must
// outlive the views it made (they unregister when destroyed).
class ScriptedPages {
 public:
  ScriptedPages();
  ~ScriptedPages();
  ScriptedPages(const ScriptedPages&) = delete;
  ScriptedPages& operator=(const ScriptedPages&) = delete;

  // A handler for a function of every page (made now or later) whose file
  // name is fileName; an empty name means every page.
  void On(const CString& fileName, const CString& function, ScriptedPage::Handler handler);
  // The live pages, in the order they were made.
  const std::vector<ScriptedPage*>& Pages() const { return pages_; }
  // The live pages showing the file, in the order they were made.
  std::vector<ScriptedPage*> Find(const CString& fileName) const;
  // The first of them; null when there is none.
  ScriptedPage* First(const CString& fileName) const;

 private:
  friend class ScriptedPage;
  void Forget(ScriptedPage* page);
  const ScriptedPage::Handler* HandlerFor(const ScriptedPage& page, const CString& function) const;

  std::vector<ScriptedPage*> pages_;
  std::vector<std::pair<std::pair<CString, CString>, ScriptedPage::Handler>> handlers_;
};

}  // namespace host_sdk
