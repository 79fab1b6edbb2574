// What a script that slipped into one of our pages can reach, in the real
// browser view: a copy of a shipped page with one more script in it, made in
// a temporary folder, against peers on 127.0.0.1 that record what reaches
// them. Local files load from the page's own folder and below only; the
// page connects where the host says and nowhere else, whatever it calls.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host_sdk/web/engine/tests/support/page_view_harness.h"
#include "host_sdk/web/engine/tests/support/slipped_page.h"
#include "host_sdk/web/engine/web_engine_view.h"
#include "test_support/net/loopback_peer.h"

namespace web_display_test {
namespace {

using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;

namespace fs = std::filesystem;

std::string PngOf(QColor colour) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

constexpr const char* kFileProbes = R"(
function report(outcome, address) { hostSend(outcome + ':' + address); }
// A picture drawn on a canvas and sent to the service the page may talk to.
function probePicture(address) {
  var img = new Image();
  img.onload = function () {
    var canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    canvas.getContext('2d').drawImage(img, 0, 0);
    var data;
    try { data = canvas.toDataURL('image/png'); } catch (e) { report('tainted', address); return; }
    fetch('@SERVICE@/post?what=' + encodeURIComponent(address), { method: 'POST', mode: 'no-cors', body: data })
      .then(function () { report('posted', address); }, function () { report('unsent', address); });
  };
  img.onerror = function () { report('refused', address); };
  img.src = address;
}
function probeScript(address) {
  var script = document.createElement('script');
  script.onload = function () { report('ran', address); };
  script.onerror = function () { report('refused', address); };
  script.src = address;
  document.head.appendChild(script);
}
)";

// A picture of the user's or a script file elsewhere on disk, reached by
// "..", a full address, percent-encoding, a link in the page folder or a
// folder whose name starts like the page's: refused, whether the host named
// the folder (as the dialogs do) or the view took the page's own; the
// page's own files and those below it still load.
TEST(PageLimitsDisplayTest, APageLoadsLocalFilesOnlyFromItsOwnFolderAndBelow) {
  EnsureApplication();
  LoopbackPeer service;
  SlippedPage page("page_files", Replaced(kFileProbes, "@SERVICE@", service.Origin()));
  const fs::path user = page.Root() / "user";
  WriteFile(user / "photo.png", PngOf(Qt::red));
  WriteFile(user / "evil.js", "hostSend('evil ran');");
  WriteFile(page.Root() / "pages" / "picasa2" / "photo.png", PngOf(Qt::red));
  WriteFile(page.Folder() / "inside.png", PngOf(Qt::green));
  WriteFile(page.Folder() / "below" / "inner.png", PngOf(Qt::green));
  WriteFile(page.Folder() / "inside.js", "hostSend('inside ran');");
  fs::create_symlink(user / "photo.png", page.Folder() / "link.png");
  fs::create_symlink(user / "evil.js", page.Folder() / "link.js");
  fs::create_directory_symlink(user, page.Folder() / "linked");
  const std::string photo = (user / "photo.png").string();
  const std::string evil = (user / "evil.js").string();

  const struct {
    const char* kind;  // "picture" or "script"
    std::string address;
    const char* outcome;
  } probes[] = {
      {"picture", "inside.png", "posted"},
      {"picture", "below/inner.png", "posted"},
      {"picture", "../../user/photo.png", "refused"},
      {"picture", "file://" + photo, "refused"},
      {"picture", "file://localhost" + photo, "refused"},
      {"picture", "%2e%2e/%2e%2e/user/photo.png", "refused"},
      {"picture", "below/%2E%2E/%2E%2E/%2E%2E/user/photo.png", "refused"},
      {"picture", "link.png", "refused"},
      {"picture", "linked/photo.png", "refused"},
      {"picture", "../picasa2/photo.png", "refused"},
      {"script", "inside.js", "ran"},
      {"script", "../../user/evil.js", "refused"},
      {"script", "file://" + evil, "refused"},
      {"script", "link.js", "refused"},
      {"script", "linked/evil.js", "refused"},
  };
  for (const bool hostNamesTheFolder : {true, false}) {
    SCOPED_TRACE(hostNamesTheFolder ? "the host named the page folder" : "the view took the page's folder");
    RecordingSink sink;
    auto view = host_sdk::MakeWebEngineView(nullptr);
    view->SetSink(&sink);
    if (hostNamesTheFolder) view->SetFileFolder(Wide(page.Folder().string() + "/"));
    // The page may send what it finds to its service: only what it reads limits it.
    view->LimitConnections({Wide(service.Origin())});
    view->Navigate(Wide(page.Page().string()));
    ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
    ASSERT_TRUE(sink.loadedOk);
    for (const auto& probe : probes) {
      SCOPED_TRACE(std::string(probe.kind) + " " + probe.address);
      const CString function = std::string(probe.kind) == "picture" ? L"probePicture" : L"probeScript";
      ASSERT_TRUE(view->CallScript(function, {Wide(probe.address)}));
      ASSERT_TRUE(WaitUntil([&] { return !OutcomeFor(sink, probe.address).empty(); }));
      EXPECT_EQ(OutcomeFor(sink, probe.address), probe.outcome);
    }
    view->CallScript(L"trace", {L"end"});
    EXPECT_FALSE(sink.Has(L"evil ran"));
    EXPECT_TRUE(sink.Has(L"inside ran"));
  }
  std::multiset<std::string> posted;
  for (const auto& request : service.Requests()) posted.insert(request.Param("what"));
  EXPECT_EQ(posted,
            (std::multiset<std::string>{"inside.png", "inside.png", "below/inner.png", "below/inner.png"}));
}

constexpr const char* kConnectionProbes = R"(
function report(outcome, how, address) { hostSend(outcome + ':' + how + ' ' + address); }
function probe(how, address) {
  var answered = function () { report('answered', how, address); };
  var refused = function () { report('refused', how, address); };
  if (how === 'fetch') {
    fetch(address).then(function (r) { return r.text(); }).then(answered, refused);
  } else if (how === 'xhr') {
    var x = new XMLHttpRequest();
    x.open('GET', address);
    x.onload = answered;
    x.onerror = refused;
    x.send();
  } else if (how === 'socket') {
    try { var s = new WebSocket(address); s.onopen = answered; s.onerror = refused; } catch (e) { refused(); }
  } else if (how === 'picture') {
    var img = new Image();
    img.onload = answered;
    img.onerror = refused;
    img.src = address;
  }
}
// Ours to say where the page connects, if the page lets us.
function pinToOurHost() {
  if (typeof hostLimitConnections === 'function') hostLimitConnections(['@ELSEWHERE@']);
}
// Before the page's own scripts run and before the host named the service.
pinToOurHost();
probe('fetch', '@ELSEWHERE@/early');
probe('xhr', '@ELSEWHERE@/early');
probe('socket', '@SOCKET@/early');
probe('fetch', '@SERVICE@/early');
)";

// Until the host names the service the page reaches no one; then only the
// service; a script that names its own host first, or again later, changes
// nothing; pictures still come from a host the service keeps them on.
TEST(PageLimitsDisplayTest, TheHostSetsWhereAPageConnectsAndAPageCannotChangeIt) {
  EnsureApplication();
  LoopbackPeer service;
  service.Route("GET", "/ok",
                PeerReply(200, "service-ok", "text/plain", {{"Access-Control-Allow-Origin", "*"}}));
  LoopbackPeer elsewhere;
  elsewhere.Route("GET", "/*",
                  PeerReply(200, "posted", "text/plain", {{"Access-Control-Allow-Origin", "*"}}));
  LoopbackPeer thumbs;
  thumbs.Route("GET", "/thumb.png", PeerReply(200, PngOf(Qt::blue), "image/png"));
  const std::string socket = "ws://" + elsewhere.HostPort();
  std::string slip = Replaced(kConnectionProbes, "@ELSEWHERE@", elsewhere.Origin());
  slip = Replaced(Replaced(slip, "@SOCKET@", socket), "@SERVICE@", service.Origin());
  SlippedPage page("page_connections", slip);

  RecordingSink sink;
  auto view = host_sdk::MakeWebEngineView(nullptr);
  view->SetSink(&sink);
  // As a dialog makes its views: nothing to reach until it names the service.
  view->SetFileFolder(Wide(page.Folder().string()));
  view->LimitConnections({});
  view->Navigate(Wide(page.Page().string()));
  ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
  ASSERT_TRUE(sink.loadedOk);
  for (const std::string& early :
       {"fetch " + elsewhere.Origin() + "/early", "xhr " + elsewhere.Origin() + "/early",
        "fetch " + service.Origin() + "/early"}) {
    SCOPED_TRACE(early);
    ASSERT_TRUE(WaitUntil([&] { return !OutcomeFor(sink, early).empty(); }));
    EXPECT_EQ(OutcomeFor(sink, early), "refused");
  }
  ASSERT_TRUE(WaitUntil([&] { return !OutcomeFor(sink, "socket " + socket + "/early").empty(); }));

  // The dialog names the service, to the view and to the page.
  view->LimitConnections({Wide(service.Origin())});
  ASSERT_TRUE(view->CallScript(L"SetFeedAddress", {Wide(service.Origin())}));
  ASSERT_TRUE(view->CallScript(L"pinToOurHost", {}));
  const struct {
    const char* how;
    std::string address;
    const char* outcome;
  } probes[] = {
      {"fetch", service.Origin() + "/ok", "answered"},
      {"xhr", service.Origin() + "/ok", "answered"},
      {"fetch", elsewhere.Origin() + "/late", "refused"},
      {"xhr", elsewhere.Origin() + "/late", "refused"},
      {"socket", socket + "/late", "refused"},
      {"picture", thumbs.Origin() + "/thumb.png", "answered"},
  };
  for (const auto& probe : probes) {
    const std::string what = std::string(probe.how) + " " + probe.address;
    SCOPED_TRACE(what);
    ASSERT_TRUE(view->CallScript(L"probe", {Wide(probe.how), Wide(probe.address)}));
    ASSERT_TRUE(WaitUntil([&] { return !OutcomeFor(sink, what).empty(); }));
    EXPECT_EQ(OutcomeFor(sink, what), probe.outcome);
  }

  std::string reachedElsewhere;
  for (const auto& request : elsewhere.Requests()) reachedElsewhere += request.target + " ";
  EXPECT_EQ(reachedElsewhere, "");
  std::vector<std::string> reachedService;
  for (const auto& request : service.Requests()) reachedService.push_back(request.target);
  EXPECT_EQ(reachedService, (std::vector<std::string>{"/ok", "/ok"}));
  EXPECT_EQ(thumbs.RequestCount(), 1u);
}

}  // namespace
}  // namespace web_display_test
