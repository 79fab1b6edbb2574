/*
 * Implements test page views that record every script call and answer it with C++ handlers. A call
 * is answered first from the page's own handler map, then from the handlers its ScriptedPages
 * owner keeps by file name. Whatever the page does by itself (commands, navigations, new windows,
 * status text) goes to its sink. The ScriptedPages constructor installs a factory that lists each
 * new page in pages_. A page unlists itself through Forget when it is destroyed, and the owner's
 * destructor clears the factory and nulls owner_ in the pages still alive.
 */
#include "host_sdk/web/scripted_page.h"

#include <algorithm>

namespace host_sdk {

ScriptedPage::ScriptedPage(ScriptedPages* owner, CWnd* holder) : owner_(owner), holder_(holder) {}

ScriptedPage::~ScriptedPage() {
  // owner_ is null once ScriptedPages has been destroyed first, so a late page skips unlisting
  // itself.
  if (owner_) owner_->Forget(this);
}

void ScriptedPage::Navigate(const CString& pathOrAddress) {
  // A path starting with '/' becomes a file address through FileAddressOf; anything else,
  // including an empty string, is used as given.
  const CString address =
      !pathOrAddress.IsEmpty() && pathOrAddress[0] == L'/' ? FileAddressOf(pathOrAddress) : pathOrAddress;
  // When the sink cancels, the address, the load-time limit and the load report all stay as they
  // were.
  if (!Go(address)) return;
  // Snapshot of the limit for this load: a later LimitConnections shows in ConnectionLimit but not
  // in ConnectionLimitAtLoad.
  limitAtLoad_ = connectionLimit_;
  if (sink_) sink_->OnLoadFinished(true);
}

bool ScriptedPage::Go(const CString& address) {
  // The sink returns true to cancel; a page without a sink always goes.
  if (sink_ && sink_->OnBeforeNavigate(address)) return false;
  address_ = address;
  return true;
}

bool ScriptedPage::CallScript(const CString& function, const std::vector<CString>& arguments) {
  // The call is recorded before dispatch, so calls with no handler count too.
  calls_.push_back({function, arguments});
  if (auto it = handlers_.find(function); it != handlers_.end()) {
    // The handler is copied before it runs, so it stays alive even if it replaces its own map
    // entry through On.
    const Handler handler = it->second;
    handler(*this, arguments);
    return true;
  }
  // The page's own handler takes precedence over the owner's shared ones.
  if (owner_) {
    if (const Handler* shared = owner_->HandlerFor(*this, function)) {
      // This copy is needed because the handler may call ScriptedPages::On, whose push_back can
      // reallocate handlers_ and leave the pointer dangling.
      const Handler handler = *shared;
      handler(*this, arguments);
      return true;
    }
  }
  return false;
}

void ScriptedPage::Place(const CRect& screenRect, bool visible) {
  rect_ = screenRect;
  visible_ = visible;
}

void ScriptedPage::Send(const CString& command) {
  if (sink_) sink_->OnPageCommand(command, address_);
}

void ScriptedPage::OpenWindow(const CString& address) {
  if (sink_) sink_->OnNewWindow(address);
}

void ScriptedPage::SetStatus(const CString& text) {
  if (sink_) sink_->OnStatusText(text);
}

void ScriptedPage::On(const CString& function, Handler handler) { handlers_[function] = std::move(handler); }

std::vector<ScriptedPage::Call> ScriptedPage::CallsOf(const CString& function) const {
  std::vector<Call> out;
  for (const Call& c : calls_) {
    if (c.function == function) out.push_back(c);
  }
  return out;
}

CString ScriptedPage::FileName() const {
  const CString path = LocalPathOf(address_);
  const CString& source = path.IsEmpty() ? address_ : path;
  const int slash = source.ReverseFind(L'/');
  return slash < 0 ? source : source.Mid(slash + 1);
}

ScriptedPages::ScriptedPages() {
  SetPageViewFactory([this](CWnd* holder) -> std::unique_ptr<IPageView> {
    auto page = std::make_unique<ScriptedPage>(this, holder);
    pages_.push_back(page.get());
    return page;
  });
}

ScriptedPages::~ScriptedPages() {
  // The factory is cleared before pages are released, so no view made afterwards can point at this
  // dying owner.
  SetPageViewFactory({});
  for (ScriptedPage* page : pages_) page->owner_ = nullptr;
}

void ScriptedPages::On(const CString& fileName, const CString& function, ScriptedPage::Handler handler) {
  handlers_.push_back({{fileName, function}, std::move(handler)});
}

std::vector<ScriptedPage*> ScriptedPages::Find(const CString& fileName) const {
  std::vector<ScriptedPage*> out;
  for (ScriptedPage* page : pages_) {
    if (page->FileName() == fileName) out.push_back(page);
  }
  return out;
}

ScriptedPage* ScriptedPages::First(const CString& fileName) const {
  const auto found = Find(fileName);
  return found.empty() ? nullptr : found.front();
}

void ScriptedPages::Forget(ScriptedPage* page) { std::erase(pages_, page); }

const ScriptedPage::Handler* ScriptedPages::HandlerFor(const ScriptedPage& page, const CString& function) const {
  const CString file = page.FileName();
  // The latest registration wins, as with a page's own On.
  for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
    const auto& [key, handler] = *it;
    // An empty file name matches every page. For example, On(L"", L"Shared") answers the call made
    // on search.htm.
    if (key.second == function && (key.first.IsEmpty() || key.first == file)) return &handler;
  }
  return nullptr;
}

}  // namespace host_sdk
