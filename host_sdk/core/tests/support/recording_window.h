#pragma once
// A window for the window-core tests: logs what it receives into a journal
// shared by several windows, so the order across windows is visible, and lets
// a test react inside the handler.

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/core/window.h"

namespace host_sdk_test {

struct Received {
  std::string window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::thread::id thread;
};

using Journal = std::vector<Received>;

class RecordingWindow : public CWnd {
 public:
  RecordingWindow(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
  ~RecordingWindow() override { DestroyWindow(); }

  // Returning a value handles the message; nullopt passes it on to CWnd.
  std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> react;

  BOOL CreateChild(CWnd& parent, int id, const RECT& rect = CRect(0, 0, 10, 10), DWORD style = WS_VISIBLE) {
    return Create(L"", L"", WS_CHILD | style, rect, &parent, static_cast<UINT>(id));
  }
  BOOL CreateTop(const RECT& rect = CRect(0, 0, 100, 100), DWORD style = WS_VISIBLE) {
    return Create(L"", L"", style, rect, nullptr, 0);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    journal_.push_back({name_, message, wParam, lParam, std::this_thread::get_id()});
    if (react) {
      if (auto handled = react(message, wParam, lParam)) return *handled;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  std::string name_;
  Journal& journal_;
};

// The messages of the journal, optionally only those in keep.
inline std::vector<std::string> Names(const Journal& journal, const std::vector<UINT>& keep) {
  std::vector<std::string> out;
  for (const Received& r : journal) {
    if (!keep.empty() && std::find(keep.begin(), keep.end(), r.message) == keep.end()) continue;
    out.push_back(r.window + ":" + std::to_string(r.message));
  }
  return out;
}

inline std::string Tag(const std::string& window, UINT message) {
  return window + ":" + std::to_string(message);
}

}  // namespace host_sdk_test
