#pragma once
// What the real-browser view tests share: one application for the program,
// a sink that records what the page tells its host, a wait that runs Qt's
// events until a condition holds, and a service stand-in on 127.0.0.1.

#include <httplib.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/web/engine/web_engine_view.h"

namespace web_display_test {

// Only pages from files may load; every other address is the sink's to turn away.
class RecordingSink : public host_sdk::IPageViewSink {
 public:
  bool OnBeforeNavigate(const CString& address) override {
    navigations.push_back(address);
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
  bool Has(const CString& command) const {
    for (const CString& c : commands)
      if (c == command) return true;
    return false;
  }

  std::vector<CString> navigations;
  std::vector<CString> commands;
  std::vector<CString> pages;
  bool loaded = false;
  bool loadedOk = false;
};

// Runs Qt's events until the condition holds, for at most a minute.
inline bool WaitUntil(const std::function<bool()>& done) {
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

// One application for the program: the browser engine starts once.
inline void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  static int argc = 1;
  static char name[] = "host_sdk_web_display_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// An HTTP server on 127.0.0.1 serving on its own thread until destroyed.
class LoopbackServer {
 public:
  LoopbackServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& Routes() { return server_; }
  int Port() const { return port_; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace web_display_test
