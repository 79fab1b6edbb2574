// The real browser view, once: a local page that uses our bridge, a script
// call whose commands have all arrived when it returns, and a navigation the
// sink turns away. Runs under Xvfb with the browser's sandbox off.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host_sdk/web/engine/web_engine_view.h"

namespace {

class RecordingSink : public host_sdk::IPageViewSink {
 public:
  bool OnBeforeNavigate(const CString& address) override {
    navigations.push_back(address);
    // Only the page's own file may load.
    return address.Find(L"file://") != 0;
  }
  void OnPageCommand(const CString& command, const CString& pageAddress) override {
    commands.push_back(command);
    pages.push_back(pageAddress);
  }
  void OnNewWindow(const CString&) override {}
  void OnStatusText(const CString&) override {}
  void OnLoadFinished(bool ok) override {
    loaded = true;
    loadedOk = ok;
  }

  std::vector<CString> navigations;
  std::vector<CString> commands;
  std::vector<CString> pages;
  bool loaded = false;
  bool loadedOk = false;
};

// Runs Qt's events until the condition holds, for at most a minute.
bool WaitUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(10);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

TEST(WebEngineViewDisplayTest, ScriptCallsReturnAfterThePagesCommandsArrived) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  static int argc = 1;
  static char name[] = "host_sdk_web_display_tests";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  const auto folder = std::filesystem::temp_directory_path() / ("web_view_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string bridge = std::string(QV_SYSTEM_DIR) + "/pages/flickr/host_bridge.js";
  std::ofstream(folder / "page.htm")
      << "<!DOCTYPE html><html><head><meta charset='utf-8'>"
      << "<script src='qrc:///qtwebchannel/qwebchannel.js'></script>"
      << "<script src='file://" << bridge << "'></script><script>"
      << "function ping(a, b) { for (var i = 0; i < 50; ++i) hostSend('add:' + a + i); hostSend('trace:' + b); }"
      << "function leave() { location.href = 'https://example.invalid/away'; }"
      << "</script></head><body>page</body></html>";

  RecordingSink sink;
  {
    auto view = host_sdk::MakeWebEngineView(nullptr);
    view->SetSink(&sink);
    view->Place(CRect(0, 0, 320, 240), true);
    view->Navigate(CString(Utf8ToWide((folder / "page.htm").string())));
    ASSERT_TRUE(WaitUntil([&] { return sink.loaded; }));
    ASSERT_TRUE(sink.loadedOk);
    EXPECT_EQ(view->GetAddress().Find(L"file://"), 0);

    EXPECT_TRUE(view->CallScript(L"ping", {L"p", L"caf\u00e9 \"quoted\""}));
    ASSERT_EQ(sink.commands.size(), 51u);
    EXPECT_EQ(sink.commands.front(), L"add:p0");
    EXPECT_EQ(sink.commands.back(), L"trace:caf\u00e9 \"quoted\"");
    EXPECT_EQ(sink.pages.front(), view->GetAddress());
    EXPECT_FALSE(view->CallScript(L"noSuchFunction", {}));

    // Leaving the page is the sink's decision; turned away, the page stays.
    EXPECT_TRUE(view->CallScript(L"leave", {}));
    ASSERT_TRUE(WaitUntil([&] { return sink.navigations.size() >= 2; }));
    EXPECT_EQ(sink.navigations.back(), L"https://example.invalid/away");
    EXPECT_EQ(view->GetAddress().Find(L"file://"), 0);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
