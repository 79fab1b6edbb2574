#pragma once
// The page view: a browser surface that shows one of the host's own HTML
// pages, calls the page's script functions by name with text arguments, and
// hears the commands the page sends back ("add:123") over its channel.
//
// The view itself makes no policy: every navigation of its main frame, every
// command and every request for a new window goes to its sink, which decides.
// The demo host installs a factory that makes real browser views (web/engine/);
// without one a view is blank and every script call does nothing, which is
// what a page that has not loaded does too. Tests install ScriptedPages.

#include <functional>
#include <memory>
#include <vector>

#include "host_sdk/core/types.h"

class CWnd;

namespace host_sdk {

// What a view tells its owner, on the GUI thread.
class IPageViewSink {
 public:
  virtual ~IPageViewSink() = default;
  // The main frame is about to go to the address; true cancels it.
  virtual bool OnBeforeNavigate(const CString& address) = 0;
  // A command the page sent; pageAddress is the address of the page that
  // sent it, so the sink can refuse pages that are not the host's own.
  virtual void OnPageCommand(const CString& command, const CString& pageAddress) = 0;
  // The page asked for a window of its own (window.open, target links).
  virtual void OnNewWindow(const CString& address) = 0;
  virtual void OnStatusText(const CString& text) = 0;
  virtual void OnLoadFinished(bool ok) = 0;
};

class IPageView {
 public:
  virtual ~IPageView() = default;
  // The sink stays the caller's; null detaches it.
  virtual void SetSink(IPageViewSink* sink) = 0;
  // Loads an absolute local file path (turned into a file address) or an address.
  virtual void Navigate(const CString& pathOrAddress) = 0;
  // The address of the page shown now (empty before the first navigation).
  virtual CString GetAddress() const = 0;
  // Calls a global function of the page with text arguments. Returns once
  // the call has run and every command the page sent during it has reached
  // the sink; false when the page has no such function or no page is loaded.
  virtual bool CallScript(const CString& function, const std::vector<CString>& arguments) = 0;
  // Where the view lies on the screen and whether it shows.
  virtual void Place(const CRect& screenRect, bool visible) = 0;
  // Local files (the page itself, its scripts, styles, pictures, fonts) load
  // only from inside folder and below, by their real path after links; an
  // empty folder allows none. Until the host says, the folder is that of the
  // local page it navigates to. A view without a browser loads no file.
  virtual void SetFileFolder(const CString&) {}
  // From now on the page connects (requests of its scripts, sockets, frames,
  // beacons) only to the origins of these addresses; an empty list allows
  // none. Pictures still come from any web address. Without a call there is
  // no limit (a view that shows a service's own site); nothing the page does
  // changes it.
  virtual void LimitConnections(const std::vector<CString>&) {}
  // What no request guard sees: a view the host limits (either call above)
  // or that shows a local page has no workers (dedicated, shared, service),
  // peer connections or transports in the page's own window. The engine
  // gives a script that reaches into a blank frame it made fresh ones.
  // There, by the engine's switches, which hold for every view of the
  // process (the sign-in browser's too): no shared worker, no transport, and
  // a peer connection sends no UDP (no STUN, no TURN over UDP, no ICE checks
  // over UDP). A dedicated worker there loads no script file, as the guard
  // refuses it, and none from a blob while the page's own policy allows no
  // blob: scripts (none of the shipped pages does). What such a frame can
  // still reach: any host the script names over TCP, through a peer
  // connection (a TURN server over TCP, a peer's TCP candidate).
};

// Makes the views of the process; the window is the one that will hold the view.
using PageViewFactory = std::function<std::unique_ptr<IPageView>(CWnd* holder)>;
// An empty factory restores blank views.
void SetPageViewFactory(PageViewFactory factory);
std::unique_ptr<IPageView> CreatePageView(CWnd* holder);

// The file address of an absolute local path ("file:///a/b%20c.htm"), and the
// local path of a file address (empty for any other address).
CString FileAddressOf(const CString& path);
CString LocalPathOf(const CString& address);
// True when the address is a file address of a file inside folder (after
// resolving "." and ".." segments); the folder ends with a separator or not.
bool IsFileAddressInside(const CString& address, const CString& folder);

}  // namespace host_sdk
